// The LED frames on one side and the device's ports on the other: an audio thread renders blocks
// (each ending with a frame to the device or into the host's output) while the message thread
// ticks the timer, switches the surface off and on so the ports close (darkening the device
// through the output lock) and open again, pulls the device out and plugs it back, and takes
// what the device received. Under ThreadSanitizer (scripts/sanitize.sh) a frame built outside
// the output lock while a close darkens the device fails the run; in every build the device sees
// set-ups and darkening frames, and a destruction with the device set up leaves it dark.
#include "midi/LaunchpadProtocol.h"
#include "processor/TalvekProcessor.h"
#include "support/FakeDeviceLayer.h"
#include "support/LaunchpadDevice.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace talvek;
using talvek::test::FakeDeviceLayer;

namespace
{
const juce::String& mainPort = talvek::test::launchpadMainPort;

struct Counts
{
    int setUps = 0, darkenings = 0;
    bool lastWasDarkening = false;

    void add(const std::vector<FakeDeviceLayer::Entry>& log)
    {
        const std::vector<juce::uint8> setUp(lp::programmerMode.begin(), lp::programmerMode.end());
        const std::vector<juce::uint8> live(lp::liveMode.begin(), lp::liveMode.end());
        for (const auto& e : log)
        {
            if (e.bytes == setUp)
            {
                ++setUps;
                lastWasDarkening = false;
            }
            if (e.bytes == live)
            {
                ++darkenings;
                lastWasDarkening = true;
            }
        }
    }
};
} // namespace

TEST(LaunchpadLedConcurrency, FramesAndClosesTakeTurnsUnderTheOutputLock)
{
    FakeDeviceLayer fake;
    const ScopedDeviceLayer installed(fake);
    fake.add({ mainPort, "", true, true });
    auto proc = std::make_unique<TalvekProcessor>();
    proc->stopTimer();
    proc->prepareToPlay(48000.0, 64);
    talvek::test::setLaunchpadSwitch(*proc, true);

    std::atomic<bool> quit { false };
    std::atomic<int> blocks { 0 };
    std::thread audio([&] {
        juce::AudioBuffer<float> buffer(2, 64);
        juce::MidiBuffer midi;
        midi.ensureSize(4096);
        while (!quit.load())
        {
            midi.clear();
            proc->processBlock(buffer, midi);
            ++blocks;
            std::this_thread::yield();
        }
    });

    Counts counts;
    for (int round = 0; round < 12; ++round)
    {
        // On: the device is opened and set up, the frames follow.
        for (int t = 0; t < 20; ++t)
        {
            proc->timerCallback();
            counts.add(fake.takeLog());
            const int until = blocks.load() + 4;
            while (blocks.load() < until)
                std::this_thread::yield();
        }
        // Off long enough for the ports to close; every other round the device is pulled out
        // and plugged back while it is open.
        talvek::test::setLaunchpadSwitch(*proc, false);
        if (round % 2 == 1)
        {
            fake.remove(mainPort);
            proc->timerCallback();
            fake.add({ mainPort, "", true, true });
        }
        for (int t = 0; t < 32; ++t)
        {
            proc->timerCallback();
            counts.add(fake.takeLog());
        }
        talvek::test::setLaunchpadSwitch(*proc, true);
        proc->timerCallback();
    }
    // Left on and set up: the destruction darkens the device.
    for (int t = 0; t < 5; ++t)
    {
        const int until = blocks.load() + 4;
        while (blocks.load() < until)
            std::this_thread::yield();
        proc->timerCallback();
    }
    quit = true;
    audio.join();
    counts.add(fake.takeLog());
    const bool setUp = proc->lpFrame.initialised();
    proc.reset();
    counts.add(fake.takeLog());
    EXPECT_GT(counts.setUps, 1);
    EXPECT_GT(counts.darkenings, 1);
    if (setUp)
    {
        EXPECT_TRUE(counts.lastWasDarkening) << "destroyed, the device is left dark";
    }
}
