// The queue between the audio thread and a device: whole buffers or nothing, messages that come
// out whole wherever they lie in the ring, and the sending thread's order (immediate at once,
// timed at their time, equal times as sent, past times at once) under a clock the test moves.
#include "midi/MidiSendRing.h"
#include "midi/MidiSendSchedule.h"
#include "midi/QueuedMidiOutput.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

using namespace talvek;

namespace
{
// A buffer of note-ons whose note numbers say which message is which, at the given positions.
juce::MidiBuffer notes(std::initializer_list<std::pair<int, int>> noteAtPosition)
{
    juce::MidiBuffer b;
    for (auto [note, position] : noteAtPosition)
        b.addEvent(juce::MidiMessage::noteOn(1, note, juce::uint8(100)), position);
    return b;
}

std::vector<std::vector<juce::uint8>> takeAll(MidiSendRing& ring, std::vector<double>* due = nullptr)
{
    std::vector<std::vector<juce::uint8>> out;
    while (const auto* m = ring.front())
    {
        out.emplace_back(m->data, m->data + m->size);
        if (due != nullptr)
            due->push_back(m->timed ? m->dueMs : -1.0);
        ring.pop();
    }
    return out;
}
} // namespace

TEST(MidiSendRing, TakesWholeBuffersOrNothingAndReportsTheRefusal)
{
    MidiSendRing ring;
    static_assert(MidiSendRing::capacity >= 8192);
    // Ten note-ons a buffer; push until the ring refuses one.
    juce::MidiBuffer ten;
    for (int i = 0; i < 10; ++i)
        ten.addEvent(juce::MidiMessage::noteOn(1, i, juce::uint8(1)), i);
    int accepted = 0;
    while (ring.push(ten, false, 0.0, 0.0))
        ++accepted;
    // It refuses only a buffer that does not fit in 8192 bytes with its headers (16 bytes each).
    EXPECT_GT((accepted + 1) * 10 * (16 + 3), 8192) << "the ring holds less than it should";
    EXPECT_EQ(ring.dropped(), 1u);
    EXPECT_EQ(takeAll(ring).size(), size_t(accepted * 10)) << "a refused buffer left some of its messages";
    // Emptied, it takes again; a buffer larger than the whole ring never fits.
    EXPECT_TRUE(ring.push(ten, false, 0.0, 0.0));
    juce::MidiBuffer huge;
    std::vector<juce::uint8> sysex(MidiSendRing::capacity, 0x11);
    sysex.front() = 0xF0;
    sysex.back() = 0xF7;
    huge.addEvent(sysex.data(), int(sysex.size()), 0);
    EXPECT_FALSE(ring.push(huge, false, 0.0, 0.0));
    EXPECT_EQ(takeAll(ring).size(), 10u);
}

TEST(MidiSendRing, AMessageAcrossTheRingsEndComesOutWhole)
{
    MidiSendRing ring;
    // Move the positions to just before the end, for every offset a message header can take.
    std::vector<juce::uint8> sysex { 0xF0 };
    for (int i = 0; i < 100; ++i)
        sysex.push_back(juce::uint8(i));
    sysex.push_back(0xF7);
    juce::MidiBuffer one;
    one.addEvent(sysex.data(), int(sysex.size()), 7);
    const auto filler = notes({ { 1, 0 } }); // 19 bytes with its header: coprime to the capacity
    for (int round = 0; round < 500; ++round)
    {
        ASSERT_TRUE(ring.push(filler, false, 0.0, 0.0));
        ASSERT_TRUE(ring.push(one, true, 10.0, 1000.0));
        const auto got = takeAll(ring);
        ASSERT_EQ(got.size(), 2u);
        ASSERT_EQ(got[1], sysex) << "round " << round;
    }
}

TEST(MidiSendRing, ATimedMessageIsDueAtTheStartPlusItsPosition)
{
    MidiSendRing ring;
    ring.push(notes({ { 1, 0 }, { 2, 480 } }), true, 100.0, 48000.0);
    ring.push(notes({ { 3, 480 } }), false, 100.0, 48000.0);
    ring.push(notes({ { 4, 0 } }), true, std::numeric_limits<double>::quiet_NaN(), 48000.0);
    std::vector<double> due;
    takeAll(ring, &due);
    ASSERT_EQ(due.size(), 4u);
    EXPECT_DOUBLE_EQ(due[0], 100.0);
    EXPECT_DOUBLE_EQ(due[1], 110.0);
    EXPECT_EQ(due[2], -1.0); // immediate
    EXPECT_EQ(due[3], 0.0) << "a time that is no number must go at once, not never";
}

TEST(MidiSendSchedule, OrderUnderATestClock)
{
    // One sample is one millisecond. Steps: 'n' immediate, 't' timed at ms, 'p' pump at ms; after
    // the last step the notes delivered so far, in order.
    struct Step
    {
        char op;
        double ms;
        std::vector<std::pair<int, int>> msgs;
    };
    struct Case
    {
        const char* what;
        std::vector<Step> steps;
        std::vector<int> delivered;
    };
    const Case cases[] = {
        { "an immediate message goes at once", { { 'n', 0, { { 1, 0 } } }, { 'p', 0, {} } }, { 1 } },
        { "a timed one waits for its time", { { 't', 10, { { 2, 0 } } }, { 'p', 9.999, {} } }, {} },
        { "and goes at it", { { 't', 10, { { 2, 0 } } }, { 'p', 10, {} } }, { 2 } },
        { "equal times go in the order sent", { { 't', 5, { { 3, 0 }, { 4, 0 } } }, { 't', 5, { { 5, 0 } } }, { 'p', 5, {} } }, { 3, 4, 5 } },
        { "positions add to the start", { { 't', 0, { { 6, 20 }, { 7, 10 } } }, { 'p', 15, {} } }, { 7 } },
        { "a time already past goes at once", { { 'p', 100, {} }, { 't', 50, { { 8, 0 } } }, { 'p', 100, {} } }, { 8 } },
        { "an immediate message passes a timed one not yet due", { { 't', 50, { { 9, 0 } } }, { 'n', 0, { { 10, 0 } } }, { 'p', 0, {} } }, { 10 } },
        { "then the timed one follows", { { 't', 50, { { 9, 0 } } }, { 'n', 0, { { 10, 0 } } }, { 'p', 0, {} }, { 'p', 50, {} } }, { 10, 9 } },
        { "a due timed message sent before an immediate one goes first", { { 't', 0, { { 11, 0 } } }, { 'n', 0, { { 12, 0 } } }, { 'p', 5, {} } }, { 11, 12 } },
        { "a later send due sooner goes sooner", { { 't', 20, { { 13, 0 } } }, { 't', 10, { { 14, 0 } } }, { 'p', 30, {} } }, { 14, 13 } },
        { "the clock going back delivers nothing twice", { { 't', 0, { { 15, 0 } } }, { 'p', 5, {} }, { 'p', 1, {} } }, { 15 } },
    };
    for (const auto& c : cases)
    {
        MidiSendRing ring;
        std::vector<int> got;
        MidiSendSchedule schedule(ring, [&](const juce::uint8* d, int size) {
            ASSERT_EQ(size, 3);
            got.push_back(d[1]);
        });
        for (const auto& s : c.steps)
        {
            juce::MidiBuffer b;
            for (auto [note, position] : s.msgs)
                b.addEvent(juce::MidiMessage::noteOn(1, note, juce::uint8(100)), position);
            if (s.op == 'p')
                schedule.pump(s.ms);
            else
                ASSERT_TRUE(ring.push(b, s.op == 't', s.ms, 1000.0));
        }
        EXPECT_EQ(got, c.delivered) << c.what;
    }
}

TEST(MidiSendSchedule, TellsWhenTheNextMessageIsDueAndFlushesInOrder)
{
    MidiSendRing ring;
    std::vector<int> got;
    MidiSendSchedule schedule(ring, [&](const juce::uint8* d, int) { got.push_back(d[1]); });
    EXPECT_EQ(schedule.pump(0.0), MidiSendSchedule::never);
    ring.push(notes({ { 1, 30 }, { 2, 10 } }), true, 100.0, 1000.0);
    EXPECT_DOUBLE_EQ(schedule.pump(0.0), 110.0);
    EXPECT_DOUBLE_EQ(schedule.pump(110.0), 130.0);
    ring.push(notes({ { 3, 0 } }), true, 1.0e9, 1000.0);
    schedule.flush();
    EXPECT_EQ(got, (std::vector<int> { 2, 1, 3 }));
    EXPECT_EQ(schedule.pump(1.0e12), MidiSendSchedule::never);
}

TEST(MidiSendSchedule, TimedMessagesFarAheadFillTheRingInsteadOfGrowingWithoutBound)
{
    MidiSendRing ring;
    int delivered = 0;
    MidiSendSchedule schedule(ring, [&](const juce::uint8*, int) { ++delivered; });
    // A sender running far ahead: the schedule holds a ring's worth, then the ring fills.
    int accepted = 0;
    for (int i = 0; i < 20000; ++i)
    {
        if (ring.push(notes({ { 1, 0 } }), true, 1.0e6 + i, 1000.0))
            ++accepted;
        schedule.pump(0.0);
    }
    EXPECT_EQ(delivered, 0);
    EXPECT_LT(accepted, 20000);
    EXPECT_GT(ring.dropped(), 0u);
    schedule.flush();
    EXPECT_EQ(delivered, accepted);
}

TEST(QueuedMidiOutput, ClosingSendsWhatWaitsInItsOrder)
{
    std::mutex m;
    std::vector<int> got;
    {
        QueuedMidiOutput out({ "x", "1" }, [&](const juce::uint8* d, int) {
            const std::lock_guard g(m);
            got.push_back(d[1]);
        }, [] { return 0.0; });
        EXPECT_TRUE(out.alive());
        // Not yet due on the output's clock: only the close sends them.
        EXPECT_TRUE(out.sendTimed(notes({ { 3, 0 } }), 300.0, 1000.0));
        EXPECT_TRUE(out.sendTimed(notes({ { 1, 0 }, { 2, 100 } }), 100.0, 1000.0));
        out.markGone();
        EXPECT_FALSE(out.alive());
    }
    EXPECT_EQ(got, (std::vector<int> { 1, 2, 3 }));
}

TEST(QueuedMidiOutput, TheSendingThreadDeliversOffTheCallersThread)
{
    std::atomic<int> got { 0 };
    std::atomic<bool> otherThread { false };
    const auto caller = std::this_thread::get_id();
    {
        QueuedMidiOutput out({ "x", "1" }, [&](const juce::uint8*, int) {
            otherThread = std::this_thread::get_id() != caller;
            ++got;
        }, [] { return 0.0; });
        out.sendNow(notes({ { 1, 0 } }));
        // The close waits for the thread, which has sent it by then or sends it as it stops.
    }
    EXPECT_EQ(got.load(), 1);
    EXPECT_TRUE(otherThread.load()) << "the device's send ran on the sender's thread";
}

TEST(QueuedMidiOutput, TheSendingThreadWaitsForTheClockItIsGiven)
{
    // The test moves the output's clock; nothing timed may go before the clock reaches it.
    std::atomic<double> clockMs { 0.0 };
    std::mutex m;
    std::vector<int> got;
    const auto delivered = [&] {
        const std::lock_guard g(m);
        return got;
    };
    // Waits (yielding, never sleeping) until n messages have gone, for at most 10 s.
    const auto waitFor = [&](size_t n) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (delivered().size() < n && std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
    };
    QueuedMidiOutput out({ "x", "1" }, [&](const juce::uint8* d, int) {
        const std::lock_guard g(m);
        got.push_back(d[1]);
    }, [&] { return clockMs.load(); });
    out.sendTimed(notes({ { 2, 0 } }), 20.0, 1000.0);
    out.sendTimed(notes({ { 1, 0 } }), 10.0, 1000.0);
    out.sendNow(notes({ { 3, 0 } }));
    waitFor(1);
    EXPECT_EQ(delivered(), (std::vector<int> { 3 })) << "only the immediate message before the clock moves";
    clockMs = 10.0;
    waitFor(2);
    EXPECT_EQ(delivered(), (std::vector<int> { 3, 1 }));
    clockMs = 25.0;
    waitFor(3);
    EXPECT_EQ(delivered(), (std::vector<int> { 3, 1, 2 }));
}
