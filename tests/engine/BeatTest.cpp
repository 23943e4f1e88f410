/*
 * Drives the drum module one sixteenth at a time and compares the notes it sends, its trigger list
 * and its lane state with values worked out here. Each call to `step` gets a start time, a step
 * length and a global step number, from which the module finds the step and the cycle within every
 * lane. A lane's seed gives its thresholds, which decide with the preset, the edits and the
 * density what a cell plays; drift later changes those thresholds. The module keeps one random
 * state across calls, so a test that follows it must take the same draws in the same order.
 * Adding, dropping or moving a draw in the module breaks those tests.
 */
#include "engine/Beat.h"
#include "engine/PatternDna.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

using namespace talvek;
using namespace talvek::mod;

namespace
{
// The defaulted comparison covers all four fields, so whole vectors can be compared at once.
struct Note
{
    int64_t time;
    int channel, note, velocity;
    bool operator==(const Note&) const = default;
};

// Keeps the notes in the order they were sent, which need not be the order of their times: a
// note's end arrives directly after its start.
struct RecordingSink : NoteSink
{
    std::vector<Note> notes;
    void note(int64_t time, int channel, int n, int velocity) override
    {
        notes.push_back({ time, channel, n, velocity });
    }
    // Leaves out velocity 0, which marks the end of a note.
    std::vector<Note> onsOf(int midiNote) const
    {
        std::vector<Note> out;
        for (const auto& n : notes)
            if (n.note == midiNote && n.velocity > 0)
                out.push_back(n);
        return out;
    }
};

// 120 BPM at 44.1 kHz: one sixteenth.
constexpr double spsAt120 = 5512.5;

// Independent xorshift32 (13, 17, 5) to follow the module's draws.
struct RefXorshift
{
    // Has to equal the module's own start state, since tests compare `s` with `rngState` after
    // running both.
    uint32_t s = 0x6C8E9CF5u;
    // The state is divided by 2^32, so a draw is always below 1. It is also never 0, because this
    // generator cannot reach a zero state from another one.
    double next()
    {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return double(s) / 4294967296.0;
    }
};

// A new module has its drums off, so `on` has to be set before any step sounds.
std::unique_ptr<Beat> makeBeat()
{
    auto b = std::make_unique<Beat>();
    b->settings.on = true;
    return b;
}

// Only the given lane sounds (others muted), at full level.
void soloLane(Beat& b, int lane)
{
    // Bit k silences lane k. For lane 0 the mask is 0xFE, for lane 2 it is 0xFB.
    b.mute = 0xFF & ~(1 << lane);
    // Needed because some lanes are silent by default: the shaker's preset has a ghost on step 0,
    // yet it is absent from the default bar.
    b.settings.level[std::size_t(lane)] = 1.0;
}

// Steps of a run of global steps [from, to) on which the lane's note started.
std::vector<int64_t> hitSteps(Beat& b, int lane, int64_t from, int64_t to, BeatStepInput in = {})
{
    // Runs on the module it is given, so cycles, draws and drift carry over from earlier calls.
    // `from` may be negative, and a step with several ratchets is listed once.
    std::vector<int64_t> out;
    for (int64_t g = from; g < to; ++g)
    {
        // A new sink for each step ties every hit to its step number, whatever its time.
        RecordingSink sink;
        b.step(g * 1000, 1000.0, g, in, sink);
        if (!sink.onsOf(Beat::notes[lane]).empty())
            out.push_back(g);
    }
    return out;
}
} // namespace

TEST(BeatModule, NewModuleHoldsHomeThresholdsAndNoEdits)
{
    auto b = makeBeat();
    for (int k = 0; k < numBeatLanes; ++k)
    {
        // Multiplied in 64 bits and cut to the low 32: lane 1 gets 0x13C6EF372, which becomes
        // 0x3C6EF372.
        EXPECT_EQ(b->seeds[std::size_t(k)].load(), uint32_t(0x9E3779B9ull * uint64_t(k + 1)));
        EXPECT_EQ(b->len[std::size_t(k)].load(), 16);
        // A lane's thresholds are the first draws from its seed, in step order and narrowed to
        // float. `homeThreshold` has to find the draw at index s without any stored state.
        Mulberry32 g { b->seeds[std::size_t(k)].load() };
        for (int s = 0; s < beatLaneSteps; ++s)
        {
            const float draw = float(g.next());
            EXPECT_EQ(b->lat[std::size_t(k)][std::size_t(s)].load(), draw);
            EXPECT_EQ(Beat::homeThreshold(b->seeds[std::size_t(k)].load(), s), draw);
            // -1 means no edit and leaves the cell to the preset; 0 is an edit too, and silences
            // it.
            EXPECT_EQ(b->edits[std::size_t(k)][std::size_t(s)].load(), -1);
            EXPECT_EQ(b->cond[std::size_t(k)][std::size_t(s)].load(), 0);
            EXPECT_EQ(b->rat[std::size_t(k)][std::size_t(s)].load(), 1);
        }
    }
    // The OR is 0 only when all four are 0.
    EXPECT_EQ(b->mute.load() | b->hold.load() | b->drift.load() | b->moved.load(), 0);
}

TEST(BeatModule, ResetUndoesEverything)
{
    auto b = makeBeat();
    // Everything from here on is moved off its default, so a field that `reset` leaves out shows
    // up below. A field added to the module needs a line here and a check further down.
    b->mute = 3;
    b->hold = 4;
    b->drift = 5;
    b->moved = 9;
    b->len[2] = 3;
    b->setSeed(4, 77);
    b->edits[1][1] = 2;
    b->cond[3][3] = 5;
    b->rat[7][15] = 4;
    b->settings.pattern = 5;
    b->locked = true;
    // Moves the random state on, so that the later comparison with `initialRandom` means
    // something.
    b->nextRandom();
    b->triggers.push({ 1, 1.0, 10.0, 0 });

    b->reset();
    Beat fresh;
    EXPECT_EQ(b->mute.load() | b->hold.load() | b->drift.load() | b->moved.load(), 0);
    for (int k = 0; k < numBeatLanes; ++k)
    {
        const auto lane = std::size_t(k);
        EXPECT_EQ(b->len[lane].load(), 16);
        EXPECT_EQ(b->seeds[lane].load(), fresh.seeds[lane].load());
        for (std::size_t s = 0; s < beatLaneSteps; ++s)
        {
            EXPECT_EQ(b->lat[lane][s].load(), fresh.lat[lane][s].load());
            EXPECT_EQ(b->edits[lane][s].load(), -1);
            EXPECT_EQ(b->cond[lane][s].load(), 0);
            EXPECT_EQ(b->rat[lane][s].load(), 1);
        }
    }
    // Off, as in a newly built module; only `makeBeat` turns it on.
    EXPECT_FALSE(b->settings.on);
    EXPECT_EQ(b->settings.pattern, 0);
    EXPECT_FALSE(b->locked);
    EXPECT_EQ(b->rngState, Beat::initialRandom);
    EXPECT_EQ(b->triggers.count, 0);
}

// An edit decides first: 0 is silent, 1 is full, 2 is a ghost of 0.45. Without one the preset's x
// or g counts, and only an empty cell looks at density times weight against the threshold.
TEST(BeatGrid, ValueFromEditPresetAndWeight)
{
    struct Case
    {
        const char* what;
        int pattern, lane, step, edit;
        double threshold, density, expected;
    };
    // The comparison is strict: kick step 15 with threshold 0.5 and density 0.5 stays empty. The
    // level of an added hit depends on the lane, and for the hat on the weight as well. Pattern
    // numbers are clamped, so 9 reads as 6 and -3 as 0, while a lane or step out of range gives 0
    // even with an edit of 1.
    const Case cases[] = {
        { "preset x", 0, laneKick, 0, -1, 0.9, 0.0, 1.0 },
        { "preset g", 0, laneShaker, 0, -1, 0.9, 0.0, 0.45 },
        { "edit 0 silences an x", 0, laneKick, 4, 0, 0.0, 1.0, 0.0 },
        { "edit 1 sounds a dot at density 0", 0, laneKick, 1, 1, 0.99, 0.0, 1.0 },
        { "edit 2 is a ghost over an x", 0, laneKick, 8, 2, 0.99, 0.0, 0.45 },
        { "empty at density 0", 0, laneKick, 15, -1, 0.0, 0.0, 0.0 },
        { "kick extra by table", 0, laneKick, 15, -1, 0.5, 1.0, 0.45 },
        { "weight 0 never adds", 0, laneKick, 1, -1, 0.0, 1.0, 0.0 },
        { "density times weight must exceed", 0, laneKick, 15, -1, 0.5, 0.5, 0.0 },
        { "density scaled by weight", 0, laneKick, 3, -1, 0.5, 0.9, 0.45 }, // 0.54 > 0.5
        { "density scaled by weight, below", 0, laneKick, 3, -1, 0.5, 0.8, 0.0 }, // 0.48
        { "open extra is full", 0, laneOpen, 2, -1, 0.1, 1.0, 1.0 },
        { "rim extra 0.8", 0, laneRim, 3, -1, 0.1, 1.0, 0.8 },
        { "snare extra 0.45", 0, laneSnare, 4, -1, 0.1, 1.0, 0.45 },
        { "hat weight 1 gives full", 6, laneHat, 2, -1, 0.1, 1.0, 1.0 },
        { "hat weight 0.3 gives ghost", 0, laneHat, 0, -1, 0.1, 1.0, 0.45 },
        { "tom weight 0.8 gives full", 0, laneTom, 6, -1, 0.1, 1.0, 1.0 },
        { "shaker weight 0.8 gives full", 6, laneShaker, 1, -1, 0.1, 1.0, 1.0 },
        { "zap weight 0.5 gives ghost", 6, laneZap, 0, -1, 0.1, 1.0, 0.45 },
        { "pattern above 6 is Psy", 9, laneOpen, 2, -1, 0.9, 0.0, 1.0 },
        { "pattern below 0 is Four", -3, laneShaker, 1, -1, 0.9, 0.0, 1.0 },
        { "Half snare on 8", 2, laneSnare, 8, -1, 0.9, 0.0, 1.0 },
        { "lane out of range", 0, 8, 0, 1, 0.0, 1.0, 0.0 },
        { "step out of range", 0, 0, 16, 1, 0.0, 1.0, 0.0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(beatGridValue(c.lane, c.step, c.edit, c.threshold, c.pattern, c.density), c.expected)
            << c.what;
}

TEST(BeatGrid, LiveValueFollowsSeedAndEdits)
{
    auto b = makeBeat();
    // At full density the lane's empty cells can sound, so the seed's draws affect the result.
    b->settings.dens[laneRim] = 1.0;
    b->setSeed(laneRim, 0xDEADBEEFu);
    Mulberry32 g { 0xDEADBEEFu };
    for (int s = 0; s < beatLaneSteps; ++s)
    {
        // Narrowed to float and widened again, as the stored threshold is. The unrounded draw
        // could fall on the other side of a comparison.
        const double x = double(float(g.next()));
        EXPECT_EQ(b->lat[laneRim][std::size_t(s)].load(), float(x));
        EXPECT_EQ(b->gridValue(laneRim, s), beatGridValue(laneRim, s, -1, x, 0, 1.0)) << s;
    }
    b->edits[laneRim][0] = 1;
    EXPECT_EQ(b->gridValue(laneRim, 0), 1.0);
    EXPECT_EQ(b->gridValue(laneRim, 0, 0, 0.0), 1.0);

    // Out-of-range lanes leave everything alone.
    b->setSeed(8, 1);
    b->setSeed(-1, 1);
    Beat fresh;
    for (std::size_t k = 0; k < numBeatLanes; ++k)
    {
        // The rim is left out because it was given a new seed above.
        if (k != laneRim)
        {
            EXPECT_EQ(b->seeds[k].load(), fresh.seeds[k].load());
        }
    }
}

TEST(BeatModule, ClearEditsByLane)
{
    struct Case
    {
        int lane;
        int clearedMask; // lanes expected back to defaults
    };
    // -1 stands for all lanes. Any other number outside 0 to 7 clears nothing, where clamping
    // would wrongly wipe the last lane.
    const Case cases[] = { { 2, 1 << 2 }, { -1, 0xFF }, { 9, 0 }, { 8, 0 } };
    for (const auto& c : cases)
    {
        auto b = makeBeat();
        for (std::size_t k = 0; k < numBeatLanes; ++k)
            for (std::size_t s = 0; s < beatLaneSteps; ++s)
            {
                // None of the three values is a default, so an untouched cell can be told from a
                // cleared one.
                b->edits[k][s] = 1;
                b->cond[k][s] = 3;
                b->rat[k][s] = 2;
            }
        b->clearEdits(c.lane);
        for (int k = 0; k < numBeatLanes; ++k)
        {
            const bool cleared = (c.clearedMask >> k) & 1;
            for (std::size_t s = 0; s < beatLaneSteps; ++s)
            {
                EXPECT_EQ(b->edits[std::size_t(k)][s].load(), cleared ? -1 : 1) << c.lane;
                EXPECT_EQ(b->cond[std::size_t(k)][s].load(), cleared ? 0 : 3) << c.lane;
                EXPECT_EQ(b->rat[std::size_t(k)][s].load(), cleared ? 1 : 2) << c.lane;
            }
        }
    }
}

TEST(BeatStep, FourOnTheFloorBarAtRealTimes)
{
    auto b = makeBeat(); // defaults: Four, kick and hat (level 0.4) and rim (0.5) audible
    RecordingSink sink;
    // The step's start is cut to a whole sample, while its length keeps the half sample.
    for (int64_t g = 0; g < 16; ++g)
        b->step(int64_t(double(g) * spsAt120), spsAt120, g, {}, sink);

    std::vector<Note> expected;
    for (int64_t g = 0; g < 16; ++g)
    {
        const int64_t t = int64_t(double(g) * spsAt120);
        // The note ends after half a step: 5512.5 × 0.5 = 2756.25, cut to 2756. A full hit has
        // velocity 1 × 70 + 40 = 110.
        if (g % 4 == 0)
            expected.push_back({ t, 10, 36, 110 }), expected.push_back({ t + 2756, 10, 36, 0 });
        if (g % 4 == 2)
            expected.push_back({ t, 10, 42, 110 }), expected.push_back({ t + 2756, 10, 42, 0 });
    }
    EXPECT_EQ(sink.notes, expected);
    // Four kicks and four hats. Only starts make a trigger; the ends appear in the notes alone.
    ASSERT_EQ(b->triggers.count, 8);
    EXPECT_EQ(b->triggers.items[0].lane, laneKick);
    EXPECT_EQ(b->triggers.items[0].length, spsAt120);
    EXPECT_EQ(b->triggers.items[1].lane, laneHat);
    EXPECT_EQ(b->triggers.items[1].time, int64_t(2 * spsAt120));
}

TEST(BeatStep, SilencedLanes)
{
    struct Case
    {
        const char* what;
        int lane;
        // A plain function pointer, which is why the lambdas in the table capture nothing.
        void (*setup)(Beat&);
        bool sounds;
    };
    // The level has to be greater than 0.001, so exactly 0.001 is silent. The kick skips this
    // check and plays even at level 0.
    const Case cases[] = {
        { "kick ignores its level", laneKick, [](Beat& b) { b.settings.level[0] = 0; }, true },
        { "kick muted", laneKick, [](Beat& b) { b.mute = 1; }, false },
        { "kick held", laneKick, [](Beat& b) { b.hold = 1; }, false },
        { "hat at level 0.001", laneHat, [](Beat& b) { b.settings.level[1] = 0.001; }, false },
        { "hat just above 0.001", laneHat, [](Beat& b) { b.settings.level[1] = 0.0011; }, true },
        { "hat muted, kick not", laneHat, [](Beat& b) { b.mute = 2; }, false },
        { "drums off", laneKick, [](Beat& b) { b.settings.on = false; }, false },
        { "edit 1 on an empty cell", laneSnare,
          [](Beat& b) { b.settings.level[4] = 0.5; b.edits[4][2] = 1; }, true },
        { "edit 0 on the hat's x", laneHat, [](Beat& b) { b.edits[1][2] = 0; }, false },
    };
    for (const auto& c : cases)
    {
        auto b = makeBeat();
        c.setup(*b);
        RecordingSink sink;
        // Both steps run for every row, and `onsOf` then picks the lane in question. That lets the
        // two muting rows show that one lane's mute bit leaves the other alone.
        b->step(0, 1000.0, 0, {}, sink); // kick's x
        b->step(2000, 1000.0, 2, {}, sink); // hat's x
        EXPECT_EQ(!sink.onsOf(Beat::notes[c.lane]).empty(), c.sounds) << c.what;
    }
}

TEST(BeatStep, BreakSilencesButStillDrifts)
{
    auto b = makeBeat();
    b->drift = 1;
    b->settings.every = 1;
    RecordingSink sink;
    // Step 16 is the first bar start at which drift may run. The input holds fill, break and
    // energy, in that order.
    b->step(16000, 1000.0, 16, { false, true, 0.0 }, sink);
    EXPECT_TRUE(sink.notes.empty());
    EXPECT_EQ(b->triggers.count, 0);
    EXPECT_EQ(b->moved.load(), 1);
}

TEST(BeatStep, RatchetSplitsTheStep)
{
    struct Case
    {
        int rat;
        int hits;
    };
    // The count is kept within 1 to 4, so 0 plays once and 7 plays four times.
    const Case cases[] = { { 4, 4 }, { 2, 2 }, { 1, 1 }, { 0, 1 }, { 7, 4 } };
    for (const auto& c : cases)
    {
        auto b = makeBeat();
        soloLane(*b, laneKick);
        b->rat[0][0] = c.rat;
        RecordingSink sink;
        // Starts away from 0, so that a hit placed relative to the step instead of the timeline
        // would fail.
        const int64_t t0 = 441000;
        b->step(t0, spsAt120, 0, {}, sink);
        const double sub = spsAt120 / c.hits;
        ASSERT_EQ(int(sink.notes.size()), 2 * c.hits) << c.rat;
        ASSERT_EQ(b->triggers.count, c.hits);
        for (int j = 0; j < c.hits; ++j)
        {
            // Each offset is cut from its exact product, not added up from cut parts. With four
            // hits the part is 1378.125, giving 0, 1378, 2756 and 4134.
            const int64_t t = t0 + int64_t(j * sub);
            // Hits after the first have three quarters of the level: 0.75 × 70 + 40 = 92.5,
            // rounded to 93.
            EXPECT_EQ(sink.notes[std::size_t(2 * j)], (Note { t, 10, 36, j == 0 ? 110 : 93 })) << c.rat;
            // Half a part, so a hit has ended before the next one starts: with four hits, 689
            // samples out of 1378.
            EXPECT_EQ(sink.notes[std::size_t(2 * j + 1)], (Note { t + int64_t(sub * 0.5), 10, 36, 0 }));
            const auto& tr = b->triggers.items[std::size_t(j)];
            EXPECT_EQ(tr.time, t);
            EXPECT_EQ(tr.velocity, j == 0 ? 1.0 : 0.75);
            EXPECT_EQ(tr.length, sub);
        }
    }
    // Four equal parts of the 120 BPM step: 1378 samples apart, so the hits sit at 1/4 steps.
    auto b = makeBeat();
    soloLane(*b, laneKick);
    b->rat[0][0] = 4;
    RecordingSink sink;
    b->step(0, spsAt120, 0, {}, sink);
    const auto ons = sink.onsOf(36);
    ASSERT_EQ(ons.size(), 4u);
    for (std::size_t j = 1; j < 4; ++j)
        EXPECT_NEAR(double(ons[j].time - ons[j - 1].time), spsAt120 / 4, 1.0);
}

TEST(BeatStep, FullTriggerListDropsButNotesStillGo)
{
    auto b = makeBeat();
    for (std::size_t k = 0; k < numBeatLanes; ++k)
    {
        b->settings.level[k] = 1.0;
        // Every cell of every lane sounds four times, which makes 8 × 4 = 32 triggers a step. The
        // first four steps fill the 128 places and the fifth finds no room.
        for (std::size_t s = 0; s < beatLaneSteps; ++s)
            b->edits[k][s] = 1, b->rat[k][s] = 4;
    }
    RecordingSink sink;
    for (int64_t g = 0; g < 5; ++g)
        b->step(g * 1000, 1000.0, g, {}, sink);
    EXPECT_EQ(b->triggers.count, BeatTriggers::capacity);
    // Five steps, eight lanes, four hits, and a start and an end for each: 320 notes, none lost.
    EXPECT_EQ(sink.notes.size(), 5u * 8u * 4u * 2u);
    // Step 3 starts at 3000 and its last ratchet comes 3 × 250 later. The entry shows that a full
    // list keeps its old items and does not overwrite them.
    EXPECT_EQ(b->triggers.items[127].time, 3000 + 750); // the fourth step's last kept hit
}

TEST(BeatStep, VelocityOfGhostsAndTheirRatchets)
{
    auto b = makeBeat();
    soloLane(*b, laneShaker);
    b->rat[laneShaker][0] = 2; // Four shaker step 0 is a ghost
    RecordingSink sink;
    b->step(0, 1000.0, 0, {}, sink);
    const auto ons = sink.onsOf(70);
    ASSERT_EQ(ons.size(), 2u);
    EXPECT_EQ(ons[0].velocity, 72); // round(0.45 × 70 + 40)
    EXPECT_EQ(ons[1].velocity, 64); // 0.3375
}

TEST(BeatStep, PolymeterAndCycleConditions)
{
    // Kick of length 3: step 0 is its preset x and falls on global steps 0, 3, 6, ... (cycles
    // 0..7 over 24 steps); steps 1 and 2 are empty.
    struct Case
    {
        int cond;
        bool fill;
        std::vector<int64_t> hits;
    };
    // Global step 9 is lane step 0 of cycle 3, the fourth of four, so it plays under
    // `beatFourthOfFour` and under `beatSecondOfTwo`. The unknown number 12 acts as no condition
    // at all.
    const Case cases[] = {
        { beatAlways, false, { 0, 3, 6, 9, 12, 15, 18, 21 } },
        { beatFirstOfTwo, false, { 0, 6, 12, 18 } },
        { beatSecondOfTwo, false, { 3, 9, 15, 21 } },
        { beatFirstOfFour, false, { 0, 12 } },
        { beatFourthOfFour, false, { 9, 21 } },
        { beatOnFill, false, {} },
        { beatOnFill, true, { 0, 3, 6, 9, 12, 15, 18, 21 } },
        { beatNotFill, false, { 0, 3, 6, 9, 12, 15, 18, 21 } },
        { beatNotFill, true, {} },
        { 12, false, { 0, 3, 6, 9, 12, 15, 18, 21 } },
    };
    for (const auto& c : cases)
    {
        auto b = makeBeat();
        soloLane(*b, laneKick);
        // Also keeps lane steps 13 to 15 out of reach, so the kick's fill roll cannot add hits to
        // the rows with a fill.
        b->len[0] = 3;
        b->cond[0][0] = c.cond;
        EXPECT_EQ(hitSteps(*b, laneKick, 0, 24, { c.fill, false, 0.0 }), c.hits) << c.cond;
    }
}

TEST(BeatStep, NegativeGlobalStepContinuesTheCycle)
{
    // Needs division that rounds down. Step -1 must become lane step 2 of cycle -1, where C++'s
    // own `%` would give -1. Step -6 falls in cycle -2, which is even, and stays silent.
    auto b = makeBeat();
    soloLane(*b, laneKick);
    b->len[0] = 3;
    b->cond[0][0] = beatSecondOfTwo;
    // Step -3 is step 0 of cycle -1, which is odd.
    EXPECT_EQ(hitSteps(*b, laneKick, -6, 0), (std::vector<int64_t> { -3 }));
}

TEST(BeatStep, ChanceConditionDrawsOncePerConditionedHit)
{
    // Kick plays every step (length 1) under "1:2"; the hat plays every step by edit under
    // "50%". Both take a draw, kick first, so the hat's decisions follow every second draw.
    auto b = makeBeat();
    // 0xFC leaves only lanes 0 and 1, so no other lane can sound.
    b->mute = 0xFF & ~3;
    b->settings.level[laneHat] = 1.0;
    b->len[laneKick] = 1;
    b->cond[laneKick][0] = beatFirstOfTwo;
    b->len[laneHat] = 1;
    b->edits[laneHat][0] = 1;
    b->cond[laneHat][0] = beatHalfChance;

    RefXorshift ref;
    int hatHits = 0;
    for (int64_t g = 0; g < 2000; ++g)
    {
        RecordingSink sink;
        b->step(g * 100, 100.0, g, {}, sink);
        // Taken although "1:2" does not depend on chance, and also on the steps where the kick
        // stays silent. If the module saved this draw, the hat's pattern would shift.
        ref.next(); // the kick's
        const bool hat = ref.next() < 0.5;
        ASSERT_EQ(!sink.onsOf(42).empty(), hat) << g;
        ASSERT_EQ(!sink.onsOf(36).empty(), g % 2 == 0) << g;
        hatHits += hat;
    }
    // Equal states after 2000 steps mean exactly 4000 draws. No lane drifts here, so the bar
    // starts add none.
    EXPECT_EQ(b->rngState, ref.s);
    EXPECT_NEAR(hatHits, 1000, 100);
}

TEST(BeatStep, FillAndEnergyExtras)
{
    struct Case
    {
        const char* what;
        int lane;
        bool fill;
        double energy;
        int autoFill;
        int64_t from;
        // All rows start on a bar line, so with a lane length of 16 the distance from `from` is
        // the lane step.
        std::vector<std::pair<int, int>> hits; // (lane step, MIDI velocity) over one bar
    };
    // Velocities are round(level × 70 + 40): 72 comes from a ghost of 0.45 and 89 from 0.7. The
    // kick's pickup needs an energy above 0.5, while the hat's off-beats already sound at 0.4.
    // With `autoFill` 4 the last bar of each four fills: step 48 starts bar 3, step 64 starts bar
    // 4.
    const Case cases[] = {
        { "kick fill roll", laneKick, true, 0.0, 0, 0,
          { { 0, 110 }, { 4, 110 }, { 8, 110 }, { 12, 110 }, { 13, 89 }, { 14, 100 }, { 15, 110 } } },
        { "kick energy pickup", laneKick, false, 0.6, 0, 0,
          { { 0, 110 }, { 4, 110 }, { 8, 110 }, { 12, 110 }, { 15, 68 } } },
        { "kick energy at 0.5 adds nothing", laneKick, false, 0.5, 0, 0,
          { { 0, 110 }, { 4, 110 }, { 8, 110 }, { 12, 110 } } },
        { "fill wins at the last step", laneKick, true, 0.9, 0, 0,
          { { 0, 110 }, { 4, 110 }, { 8, 110 }, { 12, 110 }, { 13, 89 }, { 14, 100 }, { 15, 110 } } },
        { "hat energy off-beats", laneHat, false, 0.4, 0, 0,
          { { 1, 72 }, { 2, 110 }, { 3, 72 }, { 5, 72 }, { 6, 110 }, { 7, 72 }, { 9, 72 },
            { 10, 110 }, { 11, 72 }, { 13, 72 }, { 14, 110 }, { 15, 72 } } },
        { "hat fill", laneHat, true, 0.0, 0, 0,
          { { 2, 110 }, { 6, 110 }, { 10, 110 }, { 13, 72 }, { 14, 110 }, { 15, 72 } } },
        { "auto fill every 4 bars: bar 3 fills", laneKick, false, 0.0, 4, 48,
          { { 0, 110 }, { 4, 110 }, { 8, 110 }, { 12, 110 }, { 13, 89 }, { 14, 100 }, { 15, 110 } } },
        { "auto fill every 4 bars: bar 4 does not", laneKick, false, 0.0, 4, 64,
          { { 0, 110 }, { 4, 110 }, { 8, 110 }, { 12, 110 } } },
    };
    for (const auto& c : cases)
    {
        auto b = makeBeat();
        soloLane(*b, c.lane);
        b->settings.autoFill = c.autoFill;
        std::vector<std::pair<int, int>> got;
        for (int64_t g = c.from; g < c.from + 16; ++g)
        {
            RecordingSink sink;
            b->step(g * 100, 100.0, g, { c.fill, false, c.energy }, sink);
            // A step without a hit adds nothing, so the list also proves which steps are silent.
            for (const auto& n : sink.onsOf(Beat::notes[c.lane]))
                got.push_back({ int(g - c.from), n.velocity });
        }
        EXPECT_EQ(got, c.hits) << c.what;
    }

    // An edit of 0 on a fill step keeps it silent: extras only fill cells without an edit.
    auto b = makeBeat();
    soloLane(*b, laneKick);
    // Step 13 would otherwise be the first hit of the roll, with velocity 89.
    b->edits[0][13] = 0;
    EXPECT_EQ(hitSteps(*b, laneKick, 12, 16, { true, false, 0.0 }), (std::vector<int64_t> { 12, 14, 15 }));
}

TEST(BeatDrift, RunsOnlyAtItsBarStarts)
{
    struct Case
    {
        const char* what;
        int every, mask;
        bool locked;
        double amount;
        int expectedMoves; // over global steps 0..128
    };
    const Case cases[] = {
        { "every bar, not at step 0", 1, 1, false, 0.5, 8 },
        { "every 2 bars", 2, 1, false, 0.5, 4 },
        { "every 8 bars", 8, 1, false, 0.5, 1 },
        { "every 0 acts as 1", 0, 1, false, 0.5, 8 },
        { "no drifting lane", 1, 0, false, 0.5, 0 },
        { "locked pattern", 1, 1, true, 0.5, 0 },
        { "amount 0", 1, 1, false, 0.0, 0 },
    };
    for (const auto& c : cases)
    {
        auto b = makeBeat();
        b->drift = c.mask;
        b->locked = c.locked;
        b->settings.every = c.every;
        b->settings.drift = c.amount;
        RecordingSink sink;
        // Runs through 128 itself, so the bar starts 16, 32 and so on up to 128 make eight chances
        // to drift. Stopping at 127 would leave the "every 8 bars" row with none.
        for (int64_t g = 0; g <= 128; ++g)
            b->step(g * 100, 100.0, g, {}, sink);
        EXPECT_EQ(b->moved.load(), c.expectedMoves) << c.what;
    }
}

TEST(BeatDrift, DrawProtocolAndGravity)
{
    // One lane of length 1 with amount 1/3: each bar moves step 0 exactly once
    // (floor(1 + u) = 1). Draws: count, step, then gravity only when away from home, then a new
    // value only when not pulled home.
    struct Case
    {
        double gravity;
        bool returnsHome; // every second move lands exactly on the home threshold
    };
    // A draw is always below 1, so gravity 1 pulls back every time, and never below 0, so gravity
    // 0 never does.
    for (const Case c : { Case { 1.0, true }, Case { 0.0, false } })
    {
        auto b = makeBeat();
        // Drift goes on in muted lanes, and with no hits no condition takes a draw.
        b->mute = 0xFF; // only drift matters here
        b->drift = 1 << laneTom;
        b->len[laneTom] = 1;
        b->settings.every = 1;
        b->settings.drift = 1.0 / 3.0;
        b->settings.gravity = c.gravity;
        const float home = Beat::homeThreshold(b->seeds[laneTom].load(), 0);
        RefXorshift ref;
        RecordingSink sink;
        for (int bar = 1; bar <= 6; ++bar)
        {
            const bool wasHome = b->lat[laneTom][0].load() == home;
            b->step(bar * 1600, 100.0, bar * 16, {}, sink);
            // These two are the count and the step. Both are taken even though with these settings
            // each has only one possible result.
            ref.next();
            ref.next();
            float expected = 0;
            // The order of the test matters: `&&` skips the gravity draw when the threshold was at
            // home. A bar takes three draws from home, three when pulled back, and four when it
            // was away and stays away.
            if (!wasHome && ref.next() < c.gravity)
                expected = home;
            else
                expected = float(ref.next());
            ASSERT_EQ(b->lat[laneTom][0].load(), expected) << bar;
            // Catches a wrong number of draws in the bar where it happens, even if the threshold
            // came out right.
            ASSERT_EQ(b->rngState, ref.s) << bar;
            // Bar 1 leaves home and bar 2 returns, so with gravity 1 the odd bars are away and the
            // even ones at home.
            if (c.returnsHome)
                EXPECT_EQ(expected == home, bar % 2 == 0) << bar;
            else
                EXPECT_NE(expected, home) << bar;
            for (std::size_t s = 1; s < beatLaneSteps; ++s) // beyond the lane's length
                ASSERT_EQ(b->lat[laneTom][s].load(), Beat::homeThreshold(b->seeds[laneTom].load(), int(s)));
        }
        EXPECT_EQ(b->moved.load(), 6);
    }
}

TEST(BeatDrift, MovesOnlyDriftingLanesWithinTheirLength)
{
    auto b = makeBeat();
    b->drift = (1 << laneHat) | (1 << laneZap);
    // Only steps 0 to 4 of this lane may move; 5 to 15 have to keep the thresholds from the seed.
    b->len[laneZap] = 5;
    b->settings.every = 1;
    b->settings.drift = 1.0;
    b->settings.gravity = 0.5;
    RecordingSink sink;
    for (int64_t g = 0; g <= 16 * 40; ++g)
        b->step(g * 100, 100.0, g, {}, sink);
    Beat fresh;
    int movedHat = 0;
    for (std::size_t k = 0; k < numBeatLanes; ++k)
        for (std::size_t s = 0; s < beatLaneSteps; ++s)
        {
            const float x = b->lat[k][s].load();
            EXPECT_GE(x, 0.0f);
            // 1 itself is allowed, because narrowing a draw just below 1 to float can round it up.
            EXPECT_LE(x, 1.0f);
            const bool same = x == fresh.lat[k][s].load();
            if (k == laneHat)
                movedHat += !same;
            else if (k == laneZap && s < 5)
                continue;
            else
                EXPECT_TRUE(same) << k << " " << s;
        }
    EXPECT_GT(movedHat, 8); // 3 moves a bar for 40 bars reach most of the 16 steps
    // Rebuilding from the seed undoes the drift.
    b->setSeed(laneHat, b->seeds[laneHat].load());
    for (std::size_t s = 0; s < beatLaneSteps; ++s)
        EXPECT_EQ(b->lat[laneHat][s].load(), fresh.lat[laneHat][s].load());
}

TEST(BeatSlots, SaveAndLoadLanesWithClamping)
{
    auto b = makeBeat();
    b->setSeed(3, 1234);
    b->len[3] = 7;
    // The live value can lie outside the range; `saveLanes` brings it to 16, and brings the 9
    // ratchets set below to 4.
    b->len[5] = 40; // stored clamped
    b->edits[3][4] = 2;
    b->cond[6][1] = beatOnFill;
    b->rat[7][15] = 9;
    b->lat[0][0] = 0.25f;
    BeatSlot slot;
    b->saveLanes(slot);
    EXPECT_EQ(slot.seeds[3], 1234u);
    EXPECT_EQ(slot.len[3], 7);
    EXPECT_EQ(slot.len[5], 16);
    // A slot keeps its cells in one row, at lane × 16 + step: lane 3, step 4 is index 52.
    EXPECT_EQ(slot.edits[3 * 16 + 4], 2);
    EXPECT_EQ(slot.cond[6 * 16 + 1], beatOnFill);
    EXPECT_EQ(slot.rat[7 * 16 + 15], 4);
    EXPECT_EQ(slot.rat[0], 1);
    // The threshold itself is saved, not only the seed, so a lane that has drifted comes back as
    // it was.
    EXPECT_EQ(slot.lat[0], 0.25f);
    EXPECT_EQ(slot.lat[3 * 16 + 2], Beat::homeThreshold(1234, 2));

    auto c = makeBeat();
    c->loadLanes(slot);
    BeatSlot again;
    c->saveLanes(again);
    // Saving, loading and saving again must change nothing. A field that is left out of either
    // direction shows up here.
    EXPECT_EQ(again, slot);

    // Values from outside come in clamped.
    BeatSlot odd;
    // Ranges checked from here on: length 1 to 16, edit -1 to 2, condition 0 to 7, ratchets 1 to
    // 4. Here the condition 11 becomes 7, whereas `step` plays an unknown number as if there were
    // no condition.
    odd.len[0] = 0;
    odd.edits[0] = 5;
    odd.edits[1] = -4;
    odd.cond[2] = 11;
    odd.cond[3] = -1;
    odd.rat[4] = 0; // an unused record's zero ratchets play once
    c->loadLanes(odd);
    EXPECT_EQ(c->len[0].load(), 1);
    EXPECT_EQ(c->len[1].load(), 16);
    EXPECT_EQ(c->edits[0][0].load(), 2);
    EXPECT_EQ(c->edits[0][1].load(), -1);
    EXPECT_EQ(c->cond[0][2].load(), 7);
    EXPECT_EQ(c->cond[0][3].load(), 0);
    EXPECT_EQ(c->rat[0][4].load(), 1);
}

TEST(BeatStep, NonsenseStepLengthPlaysNothing)
{
    // The three fail in different ways. NaN makes every comparison false, so a test for "0 or
    // less" would let it pass; infinity is greater than 0 and has to be caught separately.
    for (double sps : { std::nan(""), -1.0, std::numeric_limits<double>::infinity() })
    {
        auto b = makeBeat();
        RecordingSink sink;
        // Step 0 holds the kick's x and would sound with a usable length.
        b->step(0, sps, 0, {}, sink);
        EXPECT_TRUE(sink.notes.empty()) << sps;
        EXPECT_EQ(b->triggers.count, 0);
    }
}
