// The hardware port manager swapping ports while an audio side keeps sending through them: the
// message thread scans with devices pulled out and plugged back in and the voices moved between
// them; the audio side sends a note to every installed port under a try of the port lock, as
// block processing does. Under ThreadSanitizer (scripts/sanitize.sh) a port replaced or closed
// outside the lock, or a send racing the manager's own all-notes-off, fails the run; in every
// build no message reaches a device after its port closed.
#include "processor/TalvekProcessor.h"
#include "support/FakeDeviceLayer.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <thread>

using namespace talvek;
using talvek::test::FakeDeviceLayer;
using Entry = FakeDeviceLayer::Entry;

TEST(PortSwapConcurrency, PortsSwappedWhileTheAudioSideSends)
{
    FakeDeviceLayer fake;
    const ScopedDeviceLayer installed(fake);
    std::unique_ptr<TalvekProcessor> proc;
    {
        const ScopedWrapperType type(juce::AudioProcessor::wrapperType_Standalone);
        proc = std::make_unique<TalvekProcessor>();
    }
    proc->stopTimer();
    proc->parameters.getParameter("portNotes")->setValueNotifyingHost(1.0f);
    const juce::String names[] { "UM-ONE", "Synth A", "Synth B" };
    for (const auto& n : names)
        fake.add({ n });
    proc->setClockPort(names[0]);
    proc->setVoicePort(1, names[1]);
    proc->setVoicePort(2, names[2]);

    std::atomic<bool> quit { false };
    std::atomic<int> sent { 0 }, passes { 0 };
    HardwarePorts& ports = proc->ports;
    std::thread audio([&] {
        juce::MidiBuffer note;
        note.addEvent(juce::MidiMessage::noteOn(1, 60, juce::uint8(100)), 0);
        while (!quit.load())
        {
            {
                const juce::SpinLock::ScopedTryLockType lock(ports.portLock);
                if (lock.isLocked())
                {
                    if (ports.mainPort != nullptr && ports.mainPort->sendTimed(note, 0.0, 48000.0))
                        ++sent;
                    for (size_t k = 0; k < ports.extraPorts.size(); ++k)
                        if (ports.extraPresent[k] && ports.extraPorts[k] != nullptr && ports.extraPorts[k]->sendNow(note))
                            ++sent;
                }
            }
            ++passes;
            // The time between two blocks: a real audio thread leaves the lock free most of it.
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    });

    // Ports open per device name (a dead port and its replacement overlap): a message needs one.
    std::map<juce::String, int> open;
    auto check = [&] {
        for (const auto& e : fake.takeLog())
        {
            if (e.kind == Entry::open || e.kind == Entry::close)
                open[e.device] += e.kind == Entry::open ? 1 : -1;
            else
                EXPECT_GT(open[e.device], 0) << "a message to " << e.device << " after its port closed";
        }
    };
    juce::Random random(19);
    for (int round = 0; round < 400; ++round)
    {
        const auto& n = names[random.nextInt(3)];
        switch (random.nextInt(5))
        {
        case 0: fake.remove(n); break;
        case 1: if (random.nextBool()) fake.add({ n }); break;
        case 2: proc->setVoicePort(random.nextInt(4), random.nextBool() ? n : juce::String(random.nextBool() ? "" : "-")); break;
        case 3: proc->setClockPort(random.nextBool() ? n : juce::String()); break;
        default: proc->parameters.getParameter("portNotes")->setValueNotifyingHost(random.nextBool() ? 1.0f : 0.0f); break;
        }
        std::atomic_ref<juce::int32>(proc->portReopenCountdown).store(60);
        proc->timerCallback();
        // The audio side gets at least one whole pass over what this scan installed.
        const int seen = passes.load();
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (passes.load() < seen + 2 && std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
        check();
    }
    quit = true;
    audio.join();
    proc.reset();
    check();
    EXPECT_GT(sent.load(), 0);
    EXPECT_EQ(fake.openPorts(), 0);
}
