// The MIDI output of a block: the note-out queue's rules, the host output with the voice
// channel mapping, the controllers at 100 Hz, the MIDI clock output and the LFO timeline.
#include "processor/ClockOut.h"
#include "processor/MidiOutput.h"
#include "support/BlockHarness.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using talvek::NoteOutEvent;
using talvek::NoteOutQueue;
using talvek::test::BlockHarness;
using talvek::test::MidiEvent;

namespace
{
constexpr double sr = 48000.0;

// A velocity of 0 marks a note-off, here and in q.note(). The last field is the controller flag,
// which both helpers leave at 0.
NoteOutEvent off(juce::int64 t, int ch, int n) { return { t, juce::uint8(ch), juce::uint8(n), 0, 0 }; }
NoteOutEvent on(juce::int64 t, int ch, int n, int v = 100) { return { t, juce::uint8(ch), juce::uint8(n), juce::uint8(v), 0 }; }

// Reads the times in storage order without sorting, so a comparison also shows that the queue
// changed its events in place.
std::vector<juce::int64> times(const NoteOutQueue& q)
{
    std::vector<juce::int64> r;
    for (int i = 0; i < q.count; ++i)
        r.push_back(q.items[size_t(i)].time);
    return r;
}

// A stopped processor whose queue the test fills by hand.
struct Output
{
    // The harness is built from proc, so proc has to be declared first: members are initialised in
    // the order of declaration.
    TalvekProcessor proc;
    BlockHarness h { proc, sr };

    Output()
    {
        // The stop is only a request, so one block runs to let the processor act on it. Clearing
        // what that block sent lets the tests index h.out from 0. Event times are absolute
        // samples, which is why the tests count from o.h.now.
        proc.sequencer.requestPlay(false);
        h.runFor(512, 512);
        h.out.clear();
    }
};
} // namespace

TEST(NoteOutQueue, PullingNoteOffsMovesOnlyTheSoundingNotesLaterOffs)
{
    NoteOutQueue q;
    q.push(off(900, 10, 36));  // the sounding hit's off: pulled
    q.push(off(900, 10, 38));  // another note: stays
    q.push(off(900, 9, 36));   // another channel: stays
    q.push(off(300, 10, 36));  // already earlier: stays
    q.push(on(2000, 10, 36));  // a later hit already queued ...
    q.push(off(2500, 10, 36)); // ... keeps its own off
    // Channel, note and time all have to match: the off at 900 for 10/36 becomes 500, while the
    // one at 2500 belongs to the hit at 2000, which starts after the pull.
    q.pullNoteOffs(10, 36, 500);
    EXPECT_EQ(times(q), std::vector<juce::int64>({ 500, 900, 900, 300, 2000, 2500 }));
}

TEST(NoteOutQueue, ReleasingDropsWhatHasNotStartedWithItsOffAndMovesTheRest)
{
    NoteOutQueue q;
    q.push(off(900, 1, 60));                 // a sounding note's off: moved
    q.push(on(1200, 2, 64));                 // not started: dropped ...
    q.push(off(3000, 2, 64));                // ... with its off
    q.controller(1200, 1, 74, 127);          // a controller still to switch on: dropped
    q.controller(1300, 1, 74, 0);            // its switching off: moved
    q.push(off(5000, 5, 67));                // a pad note's off without its on in the queue: moved
    q.releaseAt(100);
    // Six events went in and three were dropped. The survivors close up in their old order, so
    // they can be checked by position.
    ASSERT_EQ(q.count, 3);
    for (int i = 0; i < q.count; ++i)
        EXPECT_EQ(q.items[size_t(i)].time, 100);
    EXPECT_EQ(q.items[0].number, 60);
    // The controller's return to 0 has to survive the release, or a controller switched on earlier
    // would stay on at the receiver.
    EXPECT_EQ(q.items[1].isCC, 1);
    EXPECT_EQ(q.items[2].number, 67);
}

TEST(NoteOutQueue, FullQueueDropsNewEvents)
{
    NoteOutQueue q;
    // These offs differ only in time, yet each takes a slot: the queue does not merge them. Once
    // it is full, note() returns false and count stays at capacity, so a caller can tell that its
    // event was not taken.
    for (int i = 0; i < NoteOutQueue::capacity; ++i)
        EXPECT_TRUE(q.note(i, 1, 60, 0));
    EXPECT_FALSE(q.note(9999, 1, 61, 100));
    EXPECT_EQ(q.count, NoteOutQueue::capacity);
}

TEST(MidiOutput, ARetriggeredHitEndsItsPreviousNoteAtTheSameSampleFirst)
{
    Output o;
    const juce::int64 t0 = o.h.now;
    NoteOutQueue& q = o.proc.midiOut.noteQueue();
    q.note(t0 + 10, 10, 36, 100);
    q.note(t0 + 400, 10, 36, 0);
    // Pulling comes before the new pair is queued: the old off moves from +400 to +200, and the
    // new note's off at +600 is not there yet to be moved with it.
    q.pullNoteOffs(10, 36, t0 + 200);
    q.note(t0 + 200, 10, 36, 90);
    q.note(t0 + 600, 10, 36, 0);
    // One block covers everything up to +600, so the off and the on at +200 leave together. If the
    // on went first, the old note's off would cut the new note short.
    o.h.runFor(1024, 1024);
    ASSERT_EQ(o.h.out.size(), 4u);
    EXPECT_TRUE(o.h.out[0].isNoteOn());
    EXPECT_EQ(o.h.out[0].time, t0 + 10);
    EXPECT_TRUE(o.h.out[1].isNoteOff());
    EXPECT_EQ(o.h.out[1].time, t0 + 200);
    EXPECT_TRUE(o.h.out[2].isNoteOn());
    EXPECT_EQ(o.h.out[2].time, t0 + 200);
    EXPECT_EQ(o.h.out[3].time, t0 + 600);
}

TEST(MidiOutput, ALateEventGoesOutAtTheStartOfTheNextBlock)
{
    Output o;
    const juce::int64 t0 = o.h.now;
    NoteOutQueue& q = o.proc.midiOut.noteQueue();
    // This time lies 300 samples before the block, which would be a negative position in its
    // buffer. The event is moved to position 0 rather than dropped.
    q.note(t0 - 300, 3, 40, 100);
    o.h.runFor(256, 256);
    ASSERT_EQ(o.h.out.size(), 1u);
    EXPECT_EQ(o.h.out[0].time, t0);
}

TEST(MidiOutput, NotesLeaveInPairsEvenWhenTheQueueHoldsThemOutOfOrder)
{
    Output o;
    const juce::int64 t0 = o.h.now;
    NoteOutQueue& q = o.proc.midiOut.noteQueue();
    // A swung note queued ahead, then an earlier start of the same note with a long off.
    q.note(t0 + 300, 1, 45, 80);
    q.note(t0 + 900, 1, 45, 0);
    // The off at +900 follows the on at +300 in the queue and belongs to it, so this pull to +100
    // leaves it alone.
    q.pullNoteOffs(1, 45, t0 + 100);
    q.note(t0 + 100, 1, 45, 80);
    q.note(t0 + 1500, 1, 45, 0);
    q.note(t0 + 50, 1, 46, 0); // an off for a note that never sounded
    // With blocks of 512 the offs at +900 and +1500 fall into later blocks than the ons, so the
    // record of which notes sound has to outlast a block.
    o.h.runFor(2048, 512);
    std::vector<std::pair<juce::int64, bool>> seen;
    for (const auto& e : o.h.out)
        seen.emplace_back(e.time - t0, e.isNoteOn());
    // At +300 the note from +100 still sounds, so an off goes in front of the new on. The off at
    // +900 ends that one, which leaves the off at +1500 nothing to end: it is dropped, like the
    // one for note 46.
    const std::vector<std::pair<juce::int64, bool>> want {
        { 100, true }, { 300, false }, { 300, true }, { 900, false },
    };
    EXPECT_EQ(seen, want);
}

TEST(MidiOutput, VoiceChannelsMapTheLinesAndLeaveTheDrumsOnTen)
{
    TalvekProcessor proc;
    BlockHarness h(proc, sr);
    // The first entry is the acid line's channel. With 4 in its place, a note that still came out
    // on channel 1 would have missed the mapping.
    proc.portSettings.voiceChannels = { 4, 2, 3, 6 };
    h.set("beatOn", 1.0f);
    h.fixPattern(3, true);
    h.runFor(48000, 512);
    std::set<int> channels;
    for (const auto& e : h.out)
        if (e.isNoteOn())
            channels.insert(e.channel());
    EXPECT_TRUE(channels.count(4)) << "acid on channel 4";
    EXPECT_FALSE(channels.count(1));
    EXPECT_TRUE(channels.count(10)) << "drums stay on 10";
}

TEST(MidiOutput, ControllersGoOutAt100HzOnlyWhenTheyChange)
{
    Output o;
    o.h.set("ccOut", 1.0f);
    // 4800 samples hold ten evaluations, 480 samples apart. The nine after the first find the same
    // values and send nothing.
    o.h.runFor(4800, 512);
    ASSERT_EQ(o.h.out.size(), 6u) << "one of each at the first evaluation";
    const int numbers[] = { 20, 21, 22, 23, 74, 71 };
    for (size_t i = 0; i < 6; ++i)
    {
        EXPECT_TRUE(o.h.out[i].isController());
        EXPECT_EQ(o.h.out[i].number(), numbers[i]);
        EXPECT_EQ(o.h.out[i].channel(), 4) << "the default channel setting";
    }
    EXPECT_EQ(o.h.out[0].value(), 64) << "an idle LFO sits in the middle";

    o.h.out.clear();
    o.h.runFor(9600, 512);
    EXPECT_TRUE(o.h.out.empty()) << "nothing moved";

    // The parameter counts channels from 0, so 8 goes out as channel 9. No value has changed, but
    // the new channel has not received them yet.
    o.h.set("ccCh", 8.0f);
    o.h.runFor(960, 512);
    ASSERT_EQ(o.h.out.size(), 6u) << "a new channel re-sends all six";
    EXPECT_EQ(o.h.out[0].channel(), 9);

    o.h.out.clear();
    o.h.set("cutoff", 0.25f);
    o.h.runFor(960, 512);
    ASSERT_EQ(o.h.out.size(), 1u);
    EXPECT_EQ(o.h.out[0].number(), 74);
    // 0.25 * 127 = 31.75, rounded to 32.
    EXPECT_EQ(o.h.out[0].value(), 32);
}

TEST(MidiOutput, TheLfoControllersFollowThePatternOnTheGridOf100Hz)
{
    TalvekProcessor proc;
    BlockHarness h(proc, sr);
    h.set("ccOut", 1.0f);
    h.set("lfo1Depth", 1.0f);
    h.set("lfo1Rate", 0.0f); // four cycles a loop
    proc.internalBpm = 120.0f;
    // 333 does not divide 480, so evaluations fall at changing places inside the blocks. The grid
    // has to be kept in absolute samples to pass the check below.
    h.runFor(96000, 333);
    int lfoEvents = 0;
    for (const auto& e : h.out)
        if (e.isController())
        {
            EXPECT_EQ(e.time % 480, 0) << "100 Hz from the first evaluation";
            lfoEvents += e.number() == 20 ? 1 : 0;
        }
    // Two seconds hold 200 slots of 480 samples, so one event per slot is the ceiling. The lower
    // bound shows that the LFO moves, and leaves room for slots where the rounded value stays the
    // same.
    EXPECT_GT(lfoEvents, 50);
    EXPECT_LE(lfoEvents, 200);
}

TEST(MidiOutput, TheLfoTimelineIsEmptiedOnceEachBlockAndCarriesItsLastStep)
{
    TalvekProcessor proc;
    BlockHarness h(proc, sr);
    proc.internalBpm = 120.0f;
    // At 120 BPM a sixteenth lasts 6000 samples, so this run passes the steps at 0, 6000, 12000
    // and 18000. The last one stays in carried although the list itself is emptied.
    h.runFor(6000 * 3 + 100, 1000);
    EXPECT_EQ(proc.lfoTimeline.count, 0);
    EXPECT_EQ(proc.lfoTimeline.carried.time, 18000);
    EXPECT_EQ(proc.lfoTimeline.carried.stepsPerBar, 16);
    proc.sequencer.requestPlay(false);
    h.runFor(512, 512);
    EXPECT_EQ(proc.lfoTimeline.carried.stepsPerBar, 0);
}

namespace
{
// The MIDI output part alone, fed one controller frame per block of 10 ms at 48 kHz.
struct ControllerRun
{
    talvek::MidiOutput out;
    talvek::LfoTimeline timeline;
    juce::MidiBuffer buffer;
    juce::int64 now = 0;

    ControllerRun() { out.prepare(480); }

    // Starts from the default knobs so that the ones not passed in have known values. Density goes
    // out as controller 22 and color as 23, which the sway test looks up.
    static talvek::ControllerFrame frame(double density, double color, double sway, double loops)
    {
        talvek::ControllerFrame f;
        f.knobs = talvek::defaultKnobs;
        f.knobs[talvek::kDensity] = density;
        f.knobs[talvek::kColor] = color;
        f.sway = sway;
        f.unlockedLoops = loops;
        f.channel = 1;
        f.numbers = { 20, 21, 22, 23, 74, 71 };
        return f;
    }
    // The controllers of one block by number, value.
    std::map<int, int> block(const talvek::ControllerFrame* f)
    {
        // The buffer is reused, so the last block's events have to go first. Passing null for the
        // frame means that the controllers are switched off. The map keeps one value per number,
        // so its size counts different controllers, not messages.
        buffer.clear();
        out.writeBlock(buffer, { now, 480, sr, 120.0, 0, false, false }, { 1, 2, 3, 6 }, f, timeline);
        now += 480;
        std::map<int, int> sent;
        for (const auto meta : buffer)
            if (const auto m = meta.getMessage(); m.isController())
                sent[m.getControllerNumber()] = m.getControllerValue();
        return sent;
    }
};
} // namespace

TEST(MidiOutput, SwayWobblesTheDensityAndColorControllersLikeThePlayedPattern)
{
    struct Case
    {
        double density, color, sway, loops;
        int densityCc, colorCc;
    } cases[] = {
        { 0.5, 0.5, 0.0, 6, 64, 64 },   // no sway: the knobs as they are
        { 0.5, 0.5, 1.0, 6, 86, 88 },   // a quarter of the 24-loop density cycle: its top
        { 0.5, 0.5, 1.0, 0, 64, 94 },   // the color cycle starts 1.3 radians in
        { 0.5, 0.5, 0.5, 30, 75, 59 },  // half the sway, both cycles wrapped
        { 0.95, 0.05, 1.0, 6, 127, 31 } // clamped at the top
    };
    for (const auto& c : cases)
    {
        // A new run per case has nothing remembered as sent, so all six controllers go out even
        // where a value equals that of the case before.
        ControllerRun run;
        const auto f = ControllerRun::frame(c.density, c.color, c.sway, c.loops);
        const auto sent = run.block(&f);
        ASSERT_EQ(sent.size(), 6u);
        // A knob at 0.5 gives 63.5, rounded to 64. Full sway at the top of the density cycle adds
        // about 0.18: 0.68 * 127 = 86. Loop 30 is a cycle and a quarter, so the top again, and
        // half the sway gives 0.59 * 127 = 75.
        EXPECT_EQ(sent.at(22), c.densityCc) << "sway " << c.sway << ", loop " << c.loops;
        EXPECT_EQ(sent.at(23), c.colorCc) << "sway " << c.sway << ", loop " << c.loops;
    }
}

TEST(MidiOutput, ControllersSwitchedOffForgetWhatWasSentAndResendAllWhenOn)
{
    ControllerRun run;
    const auto f = ControllerRun::frame(0.5, 0.5, 0.0, 0);
    EXPECT_EQ(run.block(&f).size(), 6u);
    EXPECT_TRUE(run.block(&f).empty()) << "nothing changed";
    EXPECT_TRUE(run.block(nullptr).empty()) << "switched off";
    EXPECT_EQ(run.block(&f).size(), 6u) << "on again: every controller goes out once more";
}

namespace
{
struct ClockRun
{
    talvek::ClockOutput state;
    juce::MidiBuffer buffer, thru;
    std::vector<MidiEvent> sent;
    juce::int64 now = 0;

    void block(int n, int mode, bool running, bool portFree = true)
    {
        const talvek::ClockBlock b { n, sr, 120.0, mode, running };
        // The callback's result says whether the port took the events. On false nothing is
        // recorded here, and state has to keep the Start or Stop as still due.
        talvek::runClockOutput(state, buffer, thru, b, [&](const juce::MidiBuffer& out) {
            if (!portFree)
                return false;
            for (const auto meta : out)
                sent.push_back({ now + meta.samplePosition, { meta.data, meta.data + meta.numBytes } });
            return true;
        });
        now += n;
    }
    int count(int status) const
    {
        int c = 0;
        for (const auto& e : sent)
            c += e.status() == status ? 1 : 0;
        return c;
    }
};
} // namespace

TEST(MidiOutput, ClockOutSendsStartTicksEvery1000SamplesAt120AndOneStop)
{
    ClockRun c;
    // 24 ticks a quarter at 120 BPM make 48 a second, one per 1000 samples. Ten blocks of 777
    // cover 7770 samples, hence eight ticks from 0 to 7000, and the odd block size makes the tick
    // position carry over from block to block.
    for (int i = 0; i < 10; ++i)
        c.block(777, 2, true);
    for (int i = 0; i < 3; ++i)
        c.block(777, 2, false);
    EXPECT_EQ(c.count(0xFA), 1);
    EXPECT_EQ(c.count(0xFC), 1);
    std::vector<juce::int64> ticks;
    for (const auto& e : c.sent)
        if (e.status() == 0xF8)
            ticks.push_back(e.time);
    ASSERT_EQ(ticks.size(), 8u);
    for (size_t i = 0; i < ticks.size(); ++i)
        EXPECT_EQ(ticks[i], juce::int64(1000 * i));
}

TEST(MidiOutput, AStartOrStopThatCouldNotGoOutIsSentWithTheNextBlock)
{
    ClockRun c;
    c.block(512, 2, true, false);
    // running tells what the receiver has been told, not what the transport does, so a refused
    // Start leaves it false.
    EXPECT_FALSE(c.state.running);
    c.block(512, 2, true);
    EXPECT_EQ(c.count(0xFA), 1);
    EXPECT_TRUE(c.state.running);
    c.block(512, 2, false, false);
    EXPECT_TRUE(c.state.running) << "the Stop is still due";
    c.block(512, 2, false);
    EXPECT_EQ(c.count(0xFC), 1);
    EXPECT_FALSE(c.state.running);
    // Switching the mode away while running sends one Stop.
    c.block(512, 2, true);
    c.block(512, 0, true);
    c.block(512, 0, true);
    EXPECT_EQ(c.count(0xFC), 2);
}

TEST(MidiOutput, ClockThruForwardsTheIncomingClockInsteadOfMakingOne)
{
    ClockRun c;
    c.thru.addEvent(juce::MidiMessage::midiStart(), 3);
    c.thru.addEvent(juce::MidiMessage::midiClock(), 100);
    c.thru.addEvent(juce::MidiMessage::midiClock(), 900); // outside the block: not forwarded
    c.block(512, 3, true);
    // The transport runs in this block, so a clock made here would have added a tick at 0. Two
    // events mean that just the incoming ones within the 512 samples went out.
    ASSERT_EQ(c.sent.size(), 2u);
    EXPECT_EQ(c.sent[0].status(), 0xFA);
    EXPECT_EQ(c.sent[1].time, 100);
}
