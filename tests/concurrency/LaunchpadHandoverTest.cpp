// Two instances passing the Launchpad back and forth while each one's audio side keeps using it:
// the message thread ticks both timers, switching one off and on so the device changes hands,
// pulling the device out and plugging it back; each audio side drains its input ring and sends
// through its output under a try of the output lock; the stand-in's input thread plays pad
// presses into whichever input is open. Under ThreadSanitizer (scripts/sanitize.sh) a port
// replaced or destroyed outside the lock, or a ring record read before it is whole, fails the
// run; in every build no two instances ever hold ports at once.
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

// What the audio thread does with the connection: take what the device sent, send it a frame
// when the output is free, skip it when the timer holds the lock.
struct AudioSide
{
    LaunchpadConnection& ports;
    std::atomic<bool>& quit;
    std::atomic<int> received { 0 }, sent { 0 };
    std::thread thread { [this] { run(); } };

    void run()
    {
        juce::MidiBuffer frame;
        const juce::uint8 led[] { 0xB0, 20, 9 };
        frame.addEvent(led, 3, 0);
        lp::LpInMessage m;
        while (!quit.load())
        {
            while (ports.inputRing().pop(m))
                if (m.length == 3 && m.bytes[0] == 0x90)
                    ++received;
            const juce::SpinLock::ScopedTryLockType lock(ports.outputLock());
            if (lock.isLocked() && ports.outputOpen() && ports.output() != nullptr && ports.output()->sendNow(frame))
                ++sent;
            std::this_thread::yield();
        }
    }
};
} // namespace

TEST(LaunchpadHandover, TwoInstancesHandThePortsOverWhileTheirAudioSidesUseThem)
{
    FakeDeviceLayer fake;
    const ScopedDeviceLayer installed(fake);
    fake.add({ mainPort, "", true, true });
    {
        TalvekProcessor a, b;
        a.stopTimer();
        b.stopTimer();
        talvek::test::setLaunchpadSwitch(a, true);
        talvek::test::setLaunchpadSwitch(b, true);
        std::atomic<bool> quit { false };
        AudioSide audioA { a.lpPorts, quit }, audioB { b.lpPorts, quit };
        std::thread input([&] {
            while (!quit.load())
                if (!fake.play(mainPort, { 0x90, 11, 100 }))
                    std::this_thread::yield();
        });

        int handovers = 0;
        TalvekProcessor* lastOwner = nullptr;
        for (int round = 0; round < 24; ++round)
        {
            // The owner steps back for 31 ticks (the other takes the device), then comes back on.
            TalvekProcessor& owner = TalvekProcessor::lpOwner.load() == &b ? b : a;
            talvek::test::setLaunchpadSwitch(owner, false);
            for (int t = 0; t < 40; ++t)
            {
                a.timerCallback();
                b.timerCallback();
                const bool aHolds = a.lpPorts.outputOpen() || a.lpPorts.inputOpen();
                const bool bHolds = b.lpPorts.outputOpen() || b.lpPorts.inputOpen();
                ASSERT_FALSE(aHolds && bHolds) << "round " << round << " tick " << t;
                if (round % 6 == 5 && t == 35)
                {
                    fake.remove(mainPort); // unplugged while in use; back under a fresh port
                    fake.add({ mainPort, "", true, true });
                }
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            talvek::test::setLaunchpadSwitch(owner, true);
            fake.takeLog();
            if (auto* now = TalvekProcessor::lpOwner.load(); now != nullptr && now != lastOwner)
            {
                ++handovers;
                lastOwner = now;
            }
        }
        quit = true;
        input.join();
        audioA.thread.join();
        audioB.thread.join();

        EXPECT_GE(handovers, 20);
        EXPECT_GT(audioA.received.load(), 0);
        EXPECT_GT(audioB.received.load(), 0);
        EXPECT_GT(audioA.sent.load() + audioB.sent.load(), 0);
    }
    EXPECT_EQ(TalvekProcessor::lpOwner.load(), nullptr);
    EXPECT_EQ(fake.openPorts(), 0);
}
