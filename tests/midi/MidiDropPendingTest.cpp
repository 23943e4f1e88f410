// Dropping what a port still holds before it closes: messages sent and not yet delivered
// (timed ones due later, immediate ones the sending thread has not looked at) never reach the
// device, and what is sent afterwards does, on the queued output and on the stand-in alike.
#include "midi/MidiSendSchedule.h"
#include "midi/QueuedMidiOutput.h"
#include "support/FakeDeviceLayer.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

using namespace talvek;
using talvek::test::FakeDeviceLayer;

namespace
{
juce::MidiBuffer note(int n)
{
    juce::MidiBuffer b;
    b.addEvent(juce::MidiMessage::noteOn(1, n, juce::uint8(100)), 0);
    return b;
}
} // namespace

TEST(MidiDropPending, TheScheduleDiscardsWhatWaitsInItAndInTheRing)
{
    MidiSendRing ring;
    std::vector<int> got;
    MidiSendSchedule schedule(ring, [&](const juce::uint8* d, int) { got.push_back(d[1]); });
    ring.push(note(1), true, 50.0, 1000.0);
    schedule.pump(0.0); // note 1 now waits in the schedule
    ring.push(note(2), false, 0.0, 0.0); // note 2 still in the ring
    schedule.discard();
    ring.push(note(3), true, 10.0, 1000.0);
    EXPECT_EQ(schedule.pump(100.0), MidiSendSchedule::never);
    schedule.flush();
    EXPECT_EQ(got, (std::vector<int> { 3 }));
}

TEST(MidiDropPending, AQueuedOutputDeliversOnlyWhatComesAfterTheDrop)
{
    std::mutex m;
    std::vector<int> got;
    {
        // The clock stands at 0: the timed notes wait; the close would send them all.
        QueuedMidiOutput out({ "x", "1" }, [&](const juce::uint8* d, int) {
            const std::lock_guard g(m);
            got.push_back(d[1]);
        }, [] { return 0.0; });
        for (int n = 1; n <= 40; ++n)
            ASSERT_TRUE(out.sendTimed(note(n), 1000.0 + n, 1000.0));
        out.dropPending();
        out.dropPending(); // twice in a row is one more look, nothing else
        EXPECT_TRUE(out.sendNow(note(100)));
        EXPECT_TRUE(out.sendTimed(note(101), 5000.0, 1000.0));
    }
    EXPECT_EQ(got, (std::vector<int> { 100, 101 }));
}

TEST(MidiDropPending, TheStandInDropsWhatItsLogHasNotTaken)
{
    FakeDeviceLayer fake;
    const auto id = fake.add({ "Synth" });
    auto port = fake.openOutput(id);
    ASSERT_NE(port, nullptr);
    port->sendTimed(note(1), 500.0, 1000.0);
    port->dropPending();
    port->sendNow(note(2));
    port.reset();
    std::vector<int> sent;
    for (const auto& e : fake.takeLog())
        if (e.kind == FakeDeviceLayer::Entry::now || e.kind == FakeDeviceLayer::Entry::timed)
            sent.push_back(e.bytes[1]);
    EXPECT_EQ(sent, (std::vector<int> { 2 }));
}
