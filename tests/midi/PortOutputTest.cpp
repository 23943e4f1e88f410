// The standalone app's hardware ports as the devices see them, through the stand-in: MIDI clock
// on the main port (tick grid, Start and Stop, forwarding, due times, blocks that find the port
// lock busy), the all-notes-off, and the voices' notes routed to their ports and channels.
#include "support/PortRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace talvek::test;

namespace
{
constexpr const char* mainPort = PortRig::mainName;

// A transport running on the internal clock with clock out to the main port; no notes to the
// ports, so the main port carries only the clock.
struct ClockRig : PortRig
{
    explicit ClockRig(double sampleRate = 48000.0, float bpm = 127.0f) : PortRig(sampleRate)
    {
        proc.internalBpm = bpm;
        h.set("clockMode", 2.0f);
        install({}, { -2, -2, -2, -2 });
        proc.sequencer.requestPlay(true);
    }
};

// Tick k at floor(k x rate x 60 / bpm / 24), in whole numbers: the product in doubles would put
// 127 x 944.88... at 119999.99.. where the tick belongs on sample 120000.
std::vector<juce::int64> expectedTicks(double sampleRate, double bpm, juce::int64 first, juce::int64 until)
{
    const auto rate = juce::int64(sampleRate), beats = juce::int64(bpm);
    std::vector<juce::int64> r;
    for (juce::int64 k = 0;; ++k)
    {
        const auto t = first + k * rate * 60 / (beats * 24);
        if (t >= until)
            return r;
        r.push_back(t);
    }
}

std::vector<std::vector<juce::uint8>> bytesOf(const std::vector<PortSend>& sends, size_t from, size_t count)
{
    std::vector<std::vector<juce::uint8>> r;
    for (size_t i = from; i < from + count && i < sends.size(); ++i)
        r.push_back(sends[i].bytes);
    return r;
}
} // namespace

TEST(PortClock, TicksFollowTheTempoAndRateOnTheSampleGridWithOneStartFirst)
{
    struct Case
    {
        double rate;
        float bpm;
    };
    // 127 BPM at 48 kHz: a tick every 944.88... samples, crossing a whole number at tick 127.
    const Case cases[] = { { 48000.0, 127.0f }, { 48000.0, 120.0f }, { 44100.0, 126.0f }, { 96000.0, 90.0f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz at " << c.bpm << " BPM");
        ClockRig r(c.rate, c.bpm);
        const auto total = juce::int64(3.0 * c.rate);
        r.runFor(total, 512);
        const auto ticks = r.timesOf(mainPort, 0xF8);
        ASSERT_FALSE(ticks.empty());
        EXPECT_EQ(ticks, expectedTicks(c.rate, c.bpm, ticks.front(), total));
        const auto all = r.on(mainPort);
        ASSERT_GE(all.size(), 2u);
        EXPECT_EQ(all[0].status(), 0xFA) << "Start before the first tick";
        EXPECT_EQ(all[0].time, ticks.front());
        EXPECT_EQ(r.on(mainPort, 0xFA).size(), 1u);
        EXPECT_TRUE(r.on(mainPort, 0xFC).empty());
    }
}

TEST(PortClock, TheSameTicksAtEveryBlockSize)
{
    std::vector<juce::int64> reference;
    for (int block : { 512, 1, 7, 64, 8192 })
    {
        ClockRig r;
        r.runFor(48000 * 2, block);
        const auto ticks = r.timesOf(mainPort, 0xF8);
        if (reference.empty())
            reference = ticks;
        EXPECT_EQ(ticks, reference) << "block " << block;
        EXPECT_EQ(r.on(mainPort, 0xFA).size(), 1u) << "block " << block;
    }
    EXPECT_GT(reference.size(), 90u);
}

TEST(PortClock, OneStopWhenTheTransportStopsOrTheModeSwitchesAway)
{
    struct Case
    {
        const char* what;
        bool stopTransport; // else the clock mode goes to internal
    };
    for (const Case c : { Case { "transport stops", true }, Case { "mode switch", false } })
    {
        SCOPED_TRACE(c.what);
        ClockRig r;
        r.runFor(24000, 512);
        if (c.stopTransport)
            r.proc.sequencer.requestPlay(false);
        else
            r.h.set("clockMode", 0.0f);
        const juce::int64 switched = r.h.now;
        r.runFor(24000, 512);
        const auto stops = r.on(mainPort, 0xFC);
        ASSERT_EQ(stops.size(), 1u);
        EXPECT_GE(stops[0].time, switched);
        for (const auto& s : r.on(mainPort, 0xF8))
            EXPECT_LT(s.time, stops[0].time) << "no tick after the Stop";
    }
}

TEST(PortClock, ClockInAndOutForwardsTheIncomingClockOnly)
{
    PortRig r;
    r.h.set("clockMode", 3.0f);
    r.install({}, { -2, -2, -2, -2 });
    std::vector<std::pair<juce::int64, std::vector<juce::uint8>>> played { { 100, { 0xFA } } };
    for (int k = 0; k < 40; ++k)
        played.push_back({ 300 + 1000 * k, { 0xF8 } });
    played.push_back({ 41000, { 0xFC } });
    for (const auto& [t, b] : played)
        r.h.inputRaw(t, b);
    r.runFor(48000, 256);
    std::vector<std::pair<juce::int64, std::vector<juce::uint8>>> got;
    for (const auto& s : r.on(mainPort))
        got.push_back({ s.time, s.bytes });
    EXPECT_EQ(got, played);
}

TEST(PortClock, TheSendsAreDueOneBlockAheadMovedByTheClockOffset)
{
    struct Case
    {
        float offsetIndex;
        double offsetMs;
    };
    for (const Case c : { Case { 0.0f, -40.0 }, Case { 8.0f, 0.0 }, Case { 16.0f, 40.0 } })
    {
        SCOPED_TRACE(c.offsetMs);
        ClockRig r;
        r.h.set("clockOffset", c.offsetIndex);
        const int n = 480; // 10 ms
        r.runFor(48000, n);
        ASSERT_FALSE(r.sent.empty());
        for (const auto& s : r.sent)
        {
            // The block starts at its sample time on the stand-in's clock, one block is 10 ms.
            const double blockStartMs = double(s.time - s.position) / 48.0;
            EXPECT_NEAR(s.dueMs, blockStartMs + 10.0 + c.offsetMs + s.position / 48.0, 1e-6);
        }
    }
}

TEST(PortClock, ABlockWithoutThePortKeepsTheGridAndSendsItsStartLater)
{
    struct Case
    {
        const char* what;
        bool busy; // else the main port is gone for those blocks
    };
    for (const Case c : { Case { "lock busy", true }, Case { "no main port", false } })
    {
        SCOPED_TRACE(c.what);
        ClockRig r;
        const int n = 512;
        // The first two blocks (the Start among them) and blocks 20 to 24 miss the port.
        auto missing = [](juce::int64 b) { return b < 2 || (b >= 20 && b < 25); };
        while (r.h.now < 96000)
        {
            const bool miss = missing(r.blocks);
            if (!c.busy && miss != (r.proc.ports.mainPort == nullptr))
                r.install({}, { -2, -2, -2, -2 }, !miss);
            r.block(n, c.busy && miss);
        }
        const auto ticks = r.timesOf(mainPort, 0xF8);
        auto want = expectedTicks(48000.0, 127.0, 0, 96000);
        std::erase_if(want, [&](juce::int64 t) { return missing(t / n); });
        EXPECT_EQ(ticks, want);
        const auto starts = r.on(mainPort, 0xFA);
        ASSERT_EQ(starts.size(), 1u);
        EXPECT_EQ(starts[0].time, 2 * n) << "the Start goes with the first block that reaches the port";
        EXPECT_EQ(r.on(mainPort).front().status(), 0xFA);
    }
}

// The all-notes-off: first in its block, at position 0, on the main port and every extra port a
// voice uses, once per request.
TEST(PortPanic, FirstAtPositionZeroOnTheMainAndEveryUsedPortOncePerRequest)
{
    struct Case
    {
        const char* what;
        std::function<void(PortRig&)> trigger;
        bool notesAfter; // the ports still get notes afterwards
    };
    const Case cases[] = {
        { "a voice channel changes", [](PortRig& r) { r.proc.setVoiceChannel(0, 9); }, true },
        { "notes to the ports switched off", [](PortRig& r) { r.h.set("portNotes", 0.0f); }, false },
        { "the routing changes", [](PortRig& r) { r.reroute({ 0, -1, -1, -2 }); }, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        PortRig r;
        r.h.set("portNotes", 1.0f);
        // Acid on extra port 0, chords on the main port, bass on no port, acid 2 on extra port 1;
        // extra port 2 is open but no voice uses it.
        r.install({ "Synth A", "Synth B", "Spare" }, { 0, -1, -2, 1 });
        for (int i = 0; i < 4; ++i)
        {
            r.queue(r.h.now, 1, 60, 100);
            r.queue(r.h.now, 6, 62, 100);
            r.block(512);
        }
        r.sent.clear();
        c.trigger(r);
        // A note at position 0 of the panic block: the panic must not cut it.
        r.queue(r.h.now, 1, 64, 100);
        r.queue(r.h.now, 2, 67, 100);
        r.block(512);
        for (int i = 0; i < 4; ++i)
        {
            r.queue(r.h.now + 10, 1, 65, 90);
            r.block(512);
        }
        for (const char* port : { mainPort, "Synth A", "Synth B" })
        {
            SCOPED_TRACE(port);
            const auto sends = r.on(port);
            ASSERT_GE(sends.size(), 16u);
            EXPECT_EQ(bytesOf(sends, 0, 16), panicBytes());
            for (size_t i = 0; i < 16; ++i)
            {
                EXPECT_EQ(sends[i].block, r.blocks - 5);
                EXPECT_EQ(sends[i].position, 0);
            }
            int panics = 0;
            for (const auto& s : sends)
                panics += s.bytes == std::vector<juce::uint8> { 0xB0, 123, 0 } ? 1 : 0;
            EXPECT_EQ(panics, 1) << "once per request";
            if (!c.notesAfter)
            {
                EXPECT_EQ(sends.size(), 16u) << "nothing after the notes are switched off";
            }
        }
        EXPECT_TRUE(r.on("Spare").empty()) << "an extra port no voice uses gets no panic";
        if (c.notesAfter)
        {
            // The note at position 0 follows the panic on its new place.
            const auto after = r.on("Synth A"); // the acid voice's place before and after

            ASSERT_GT(after.size(), 16u);
            EXPECT_EQ(after[16].position, 0);
            EXPECT_EQ(after[16].status() & 0xF0, 0x90);
        }
        EXPECT_FALSE(r.proc.panicRequest.load());
    }
}

TEST(PortPanic, ARequestStaysRaisedUntilABlockGetsThePorts)
{
    PortRig r;
    r.h.set("portNotes", 1.0f);
    r.install({ "Synth A" }, { 0, -1, -1, -1 });
    r.proc.setVoiceChannel(1, 5);
    for (int i = 0; i < 3; ++i)
        r.block(256, true);
    EXPECT_TRUE(r.proc.panicRequest.load()) << "not served while the lock is busy";
    EXPECT_TRUE(r.sent.empty());
    r.block(256);
    EXPECT_FALSE(r.proc.panicRequest.load());
    EXPECT_EQ(bytesOf(r.on(mainPort), 0, 16), panicBytes());
    EXPECT_EQ(bytesOf(r.on("Synth A"), 0, 16), panicBytes());
}

// The voices' notes on their ports and channels: 4, 2, 3, 6 chosen, drums and pad notes unchanged
// on the main port, a voice on "-" on no port but still on the host's output.
TEST(PortRouting, VoicesGoToTheirPortsOnTheirChannelsAndTheRestToTheMainPort)
{
    PortRig r;
    r.h.set("portNotes", 1.0f);
    r.proc.setVoiceChannel(0, 4);
    // Acid on extra port 0, chords on "-", bass on the main port, acid 2 on extra port 1.
    r.install({ "Synth A", "Synth B" }, { 0, -2, -1, 1 });
    r.block(256); // the panic the channel change asked for
    r.sent.clear();
    const auto sentBefore = r.proc.portSentNotes.load();

    struct Case
    {
        int channel;     // the line's own
        int note;
        const char* port; // nullptr: no port
        int leaves;       // channel on the port and on the host
    };
    const Case cases[] = {
        { 1, 60, "Synth A", 4 },    { 2, 62, nullptr, 2 },   { 3, 36, mainPort, 3 },
        { 5, 67, mainPort, 5 },     { 6, 72, "Synth B", 6 }, { 10, 38, mainPort, 10 },
    };
    const juce::int64 t0 = r.h.now;
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        r.queue(t0 + 10 + juce::int64(i), cases[i].channel, cases[i].note, 100);
        r.queue(t0 + 100 + juce::int64(i), cases[i].channel, cases[i].note, 0);
    }
    r.h.out.clear();
    r.block(256);
    int routedOns = 0;
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const auto& c = cases[i];
        SCOPED_TRACE(testing::Message() << "channel " << c.channel);
        std::vector<std::pair<juce::String, std::vector<juce::uint8>>> got;
        for (const auto& s : r.sent)
            if (s.bytes.size() == 3 && s.bytes[1] == c.note)
                got.push_back({ s.port, s.bytes });
        std::vector<std::pair<juce::String, std::vector<juce::uint8>>> want;
        const auto ch = juce::uint8(c.leaves - 1);
        if (c.port != nullptr)
        {
            want = { { c.port, { juce::uint8(0x90 + ch), juce::uint8(c.note), 100 } },
                     { c.port, { juce::uint8(0x80 + ch), juce::uint8(c.note), 0 } } };
            ++routedOns;
        }
        EXPECT_EQ(got, want);
        int onHost = 0;
        for (const auto& e : r.h.out)
            onHost += e.number() == c.note && e.channel() == c.leaves ? 1 : 0;
        EXPECT_EQ(onHost, 2) << "the host's output has every note";
    }
    EXPECT_EQ(r.proc.portSentNotes.load() - sentBefore, routedOns);
}

TEST(PortRouting, ControllersGoToTheMainPortAsWell)
{
    PortRig r;
    r.h.set("portNotes", 1.0f);
    r.h.set("ccOut", 1.0f);
    r.install({ "Synth A" }, { 0, 0, 0, 0 });
    r.block(480);
    std::vector<std::vector<juce::uint8>> host, port;
    for (const auto& e : r.h.out)
        if (e.isController())
            host.push_back(e.bytes);
    for (const auto& s : r.on(mainPort))
        if ((s.status() & 0xF0) == 0xB0 && s.bytes[1] != 123)
            port.push_back(s.bytes);
    EXPECT_EQ(host.size(), 6u);
    EXPECT_EQ(port, host);
    for (const auto& s : r.on("Synth A"))
        EXPECT_EQ(s.bytes[1], 123) << "only the panic: controllers stay on the main port";
}

TEST(PortRouting, ABusyBlocksNoteOffsGoFirstInTheNextAndItsNoteOnsAreDropped)
{
    PortRig r;
    r.h.set("portNotes", 1.0f);
    r.install({ "Synth A" }, { 0, -1, -1, -1 });
    r.queue(r.h.now + 5, 1, 60, 100);
    r.queue(r.h.now + 5, 10, 36, 100);
    r.block(256);
    // Busy: the notes end and new ones start.
    r.queue(r.h.now + 10, 1, 60, 0);
    r.queue(r.h.now + 10, 10, 36, 0);
    r.queue(r.h.now + 20, 1, 62, 100);
    r.queue(r.h.now + 30, 1, 2, 0, true); // a slide controller switched off
    r.block(256, true);
    r.queue(r.h.now, 1, 64, 100);
    r.block(256);
    const auto a = r.on("Synth A");
    ASSERT_EQ(a.size(), 4u);
    const std::vector<std::vector<juce::uint8>> wantA { { 0x90, 60, 100 }, { 0x80, 60, 0 }, { 0xB0, 2, 0 }, { 0x90, 64, 100 } };
    EXPECT_EQ(bytesOf(a, 0, 4), wantA);
    EXPECT_EQ(a[1].block, 2);
    EXPECT_EQ(a[1].position, 0);
    const auto m = r.on(mainPort);
    const std::vector<std::vector<juce::uint8>> wantMain { { 0x99, 36, 100 }, { 0x89, 36, 0 } };
    EXPECT_EQ(bytesOf(m, 0, 2), wantMain);
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[1].block, 2);
    for (const auto& s : r.sent)
        EXPECT_NE(s.bytes[1], 62) << "a note-on of a busy block is dropped";
}

TEST(PortRouting, NoteOffsAPortsFullQueueRefusedGoFirstInTheNextBlock)
{
    PortRig r;
    r.h.set("portNotes", 1.0f);
    r.install({ "Synth A" }, { 0, -1, -1, -1 });
    r.queue(r.h.now + 5, 1, 60, 100);
    r.block(256);
    // The device's queue fills up (its sending thread is behind): the next sends are refused.
    r.draining = false;
    juce::MidiBuffer filler; // one message at a time, so the queue is full to the last byte
    filler.addEvent(juce::MidiMessage::controllerEvent(16, 1, 1), 0);
    while (r.proc.ports.extraPorts[0]->sendTimed(filler, 0.0, 48000.0))
    {
    }
    r.queue(r.h.now + 10, 1, 60, 0);
    r.queue(r.h.now + 20, 1, 62, 100);
    r.block(256);
    r.draining = true;
    r.fake.takeLog(); // the queue empties; what it held is not this test's
    r.queue(r.h.now + 30, 1, 64, 100);
    r.block(256);
    const auto a = r.on("Synth A");
    std::vector<std::vector<juce::uint8>> got;
    for (const auto& s : a)
        if (s.block == 2)
            got.push_back(s.bytes);
    const std::vector<std::vector<juce::uint8>> want { { 0x80, 60, 0 }, { 0x90, 64, 100 } };
    EXPECT_EQ(got, want);
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a[1].position, 0);
}
