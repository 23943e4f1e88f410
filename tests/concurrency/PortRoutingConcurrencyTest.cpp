// The standalone app's ports from two threads: the audio thread renders with clock out and the
// notes routed to five ports, asking for an all-notes-off now and then, while the message thread
// swaps the ports under the port lock as a scan does, pulls devices out and plugs them back in,
// changes the voice channels and drains what the stand-in's ports were sent. Under
// ThreadSanitizer (scripts/sanitize.sh) any unsynchronised access fails the run; in every build
// the clock and the notes keep reaching the ports.
#include "support/AllocProbeScenes.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace talvek::test;

TEST(PortRoutingConcurrency, PortsSwappedAndDevicesVanishingWhileTheAudioThreadRoutes)
{
    constexpr int audioBlocks = 3000;
    std::unique_ptr<TalvekProcessor> procPtr;
    {
        const ScopedWrapperType standalone(juce::AudioProcessor::wrapperType_Standalone);
        procPtr = std::make_unique<TalvekProcessor>();
    }
    TalvekProcessor& proc = *procPtr;
    SceneHost host(proc, 48000.0, 64);
    fivePorts(host);
    auto& fake = probePorts(host).fake;

    std::atomic<bool> audioDone { false };
    std::thread audio([&] {
        auto* portNotes = proc.parameters.getParameter("portNotes");
        for (int b = 0; b < audioBlocks; ++b)
        {
            host.midi.clear();
            if (b % 40 == 0)
                proc.panicRequest = true;
            if (b % 300 == 150)
                automate(*portNotes, 0.0f); // switched off for a while: a forced all-notes-off
            if (b % 300 == 200)
                automate(*portNotes, 1.0f);
            proc.processBlock(host.buffer, host.midi);
        }
        audioDone = true;
    });

    const std::vector<juce::String> voices { "Synth A", "Synth B", "Synth C", "Synth D" };
    size_t clockTicks = 0, notes = 0;
    int round = 0;
    auto drain = [&] {
        for (const auto& e : fake.takeLog())
            if (e.kind == FakeDeviceLayer::Entry::timed && !e.bytes.empty())
            {
                clockTicks += e.bytes[0] == 0xF8 ? 1 : 0;
                notes += (e.bytes[0] & 0xF0) == 0x90 ? 1 : 0;
            }
    };
    while (!audioDone.load())
    {
        ++round;
        const int r = round % 4;
        // A scan's swap: new ports opened, installed under the lock, the old ones closed after.
        installPorts(proc, fake, round % 7 == 0 ? juce::String() : juce::String("Main Synth"), voices,
                     { r, (r + 1) % 4, round % 3 == 0 ? -1 : 2, -2 + round % 6 });
        proc.panicRequest = true;
        // A device pulled out while its port is open (its sends go nowhere), then plugged back.
        fake.remove(voices[size_t(round % 4)]);
        proc.setVoiceChannel(round % 4, 1 + round % 16);
        drain();
        std::this_thread::yield();
        fake.add({ voices[size_t(round % 4)] });
    }
    audio.join();
    drain();
    EXPECT_GT(round, 1);
    EXPECT_GT(clockTicks, 0u);
    EXPECT_GT(notes, 0u);
}
