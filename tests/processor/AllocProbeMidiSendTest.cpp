// The device layer's calls that the audio thread makes (both sends and "alive") allocate, free
// and block nothing, on the system's queued output and on the tests' stand-in alike; under
// RealtimeSanitizer they run as non-blocking code.
#include "midi/QueuedMidiOutput.h"
#include "support/AllocProbe.h"
#include "support/FakeDeviceLayer.h"

#include <gtest/gtest.h>

using namespace talvek;
using namespace talvek::test;

namespace
{
// A frame of LEDs and a clock tick, built before the probe: building a buffer allocates.
juce::MidiBuffer frame()
{
    juce::MidiBuffer b;
    for (int i = 0; i < 40; ++i)
        b.addEvent(juce::MidiMessage::noteOn(1, 11 + i, juce::uint8(i)), i);
    const juce::uint8 sysex[] = { 0xF0, 0x00, 0x20, 0x29, 0x02, 0x0E, 0x0E, 0x01, 0xF7 };
    b.addEvent(sysex, int(sizeof(sysex)), 0);
    return b;
}

void expectQuiet(MidiOutPort& out)
{
    const auto b = frame();
    int refused = 0;
    bool alive = false;
    const auto counts = probeDuring([&] {
        // More than the queue holds: the refused sends are on the real-time path too.
        for (int i = 0; i < 100; ++i)
        {
            refused += out.sendNow(b) ? 0 : 1;
            refused += out.sendTimed(b, 1000.0 + i, 48000.0) ? 0 : 1;
            alive = out.alive();
        }
    });
    EXPECT_TRUE(alive);
    EXPECT_GT(refused, 0);
    if (probeAvailable())
    {
        EXPECT_EQ(counts.allocations, 0);
        EXPECT_EQ(counts.frees, 0);
        EXPECT_EQ(counts.locks, 0);
    }
}
} // namespace

TEST(AllocProbeMidiSend, TheQueuedOutputsSendsAreWaitFree)
{
    // A clock that never lets the timed messages fall due, so the queue fills.
    QueuedMidiOutput out({ "probe", "1" }, [](const juce::uint8*, int) {}, [] { return 0.0; });
    expectQuiet(out);
}

TEST(AllocProbeMidiSend, TheStandInsSendsAreWaitFree)
{
    FakeDeviceLayer fake;
    auto out = fake.openOutput(fake.add({ "LP" }));
    ASSERT_NE(out, nullptr);
    expectQuiet(*out);
    out.reset();
}
