// The step player as its notes show it: when deferred actions land, the chain, the morph, the
// Repeat and Half pads, the chord rate, ties and slides, step conditions and knobs beyond their
// ranges.
#include "StepPlayerRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <vector>

using talvek::test::OutEvent;
using talvek::test::StepRig;

namespace
{
// Equals the rig's samplesPerStep as an integer (48000 x 60 / 120 / 4), so global step k starts
// exactly at sample k x 6000 and times can be compared with ==.
constexpr int64_t sps = 6000;

enum class Armed
{
    regen,
    recall
};

// As the processor's commands arm them while the transport runs.
void arm(talvek::Engine& e, Armed what, int slot)
{
    // The slot matters for a recall only; a regeneration stores -1 whatever the caller passes. Its
    // seed comes from the engine's own generator, which the rig seeds with a constant, so runs
    // repeat.
    if (what == Armed::regen)
    {
        e.pendingKind = talvek::pendingRegen;
        e.pendingSlot = -1;
        e.pendingLayer = talvek::layerAll;
        e.pendingSeed = e.newSeed();
    }
    else
    {
        e.pendingKind = talvek::pendingRecall;
        e.pendingSlot = slot;
    }
}

// Leaves `seed` as the live pattern as well as in the slot. A test that needs the recall to change
// something must call fixPattern again afterwards.
void saveSlotWith(StepRig& r, int slot, uint32_t seed)
{
    r.fixPattern(seed, true);
    r.engine.saveSlot(slot, r.owner.readKnobs());
}

// The first global step after `from` at which the pending action is gone.
int64_t landingStep(StepRig& r, int64_t from, int64_t last = 80)
{
    // Plays one step per pass, so the step returned is the exact one on which the action went.
    // `from` must already have been played, or the first pass would play several steps at once.
    // The result is -1 when the action is still pending after `last`.
    for (int64_t k = from + 1; k <= last; ++k)
    {
        r.playTo(k);
        if (r.engine.pendingKind == talvek::pendingNone)
            return k;
    }
    return -1;
}
} // namespace

TEST(StepPlayer, LaunchModesDecideWhereADeferredActionLands)
{
    struct Case
    {
        int mode; // Loop, Bar, Beat, Now
        Armed what;
        int morph;
        // With steps 0 to 5 played, 6 is the earliest possible landing. The next multiple of 4 is
        // 8 (Beat), of 16 is 16 (Bar), and the pattern starts again at 32 (Loop).
        int64_t landsAt; // armed after step 5 of a 32-step pattern
    };
    const Case cases[] = {
        { 0, Armed::regen, 0, 32 },  { 1, Armed::regen, 0, 16 },  { 2, Armed::regen, 0, 8 },
        { 3, Armed::regen, 0, 6 },   { 0, Armed::recall, 0, 32 }, { 1, Armed::recall, 0, 16 },
        { 2, Armed::recall, 0, 8 },  { 3, Armed::recall, 0, 6 },
        // A recall that glides waits for the pattern start whatever the mode.
        { 3, Armed::recall, 2, 32 }, { 2, Armed::recall, 1, 32 },
        // Other actions do not wait for a glide.
        { 3, Armed::regen, 2, 6 },
    };
    for (const auto& c : cases)
    {
        StepRig r;
        // At 16 steps the pattern start would fall on the bar line, and Loop and Bar could not be
        // told apart.
        r.owner.knobs[talvek::kSteps] = 32;
        r.set.trigger = c.mode;
        r.set.morph = c.morph;
        saveSlotWith(r, 2, 555);
        // Saving left seed 555 live; going back to 31 gives the recall a different pattern to
        // bring in.
        r.fixPattern(31, true);
        r.playTo(5);
        arm(r.engine, c.what, 2);
        EXPECT_EQ(landingStep(r, 5), c.landsAt) << "mode " << c.mode << " morph " << c.morph
                                                << (c.what == Armed::regen ? " regen" : " recall");
    }
}

TEST(StepPlayer, ArmedValuesLandWithThePatternStartOrWithWhatLandsAtALaunchPoint)
{
    struct Case
    {
        const char* name;
        int mode;
        bool actionPending, rootPending;
        int64_t landsAt; // armed after step 5 of a 16-step pattern
    };
    const Case cases[] = {
        { "nothing else pending: the pattern start", 3, false, false, 16 },
        { "with an action in Now mode", 3, true, false, 6 },
        { "with a root key in Beat mode", 2, false, true, 8 },
        { "Loop mode waits for the pattern start", 0, true, true, 16 },
    };
    for (const auto& c : cases)
    {
        StepRig r;
        r.set.trigger = c.mode;
        r.playTo(5);
        // Raised between steps 5 and 6, as an edit from outside the player would be. The landing
        // itself is seen through the owner's counter, which landArmedValues raises.
        r.armedPending = true;
        if (c.actionPending)
            arm(r.engine, Armed::regen, -1);
        // The rig starts with pendingRoot at -1, meaning no key waits; any key from 0 up counts as
        // pending.
        if (c.rootPending)
            r.pendingRoot = 4;
        int64_t landed = -1;
        // Runs a little past the pattern start at 16, so a late landing shows as 17 to 20 and a
        // missing one as -1.
        for (int64_t k = 6; k <= 20 && landed < 0; ++k)
        {
            r.playTo(k);
            if (r.owner.landings > 0)
                landed = k;
        }
        EXPECT_EQ(landed, c.landsAt) << c.name;
    }
}

TEST(StepPlayer, AGlideRunsForTheLoopsChosenWhenItBeganAndAnActionFinishesIt)
{
    struct Case
    {
        const char* name;
        bool changeMorphMidway;
        bool regenMidway;
        // The recall is armed after step 5 and begins to glide at the pattern start, step 16. Two
        // loops of 16 steps then end it at 16 + 32 = 48.
        int64_t glideEnds; // global step at which morphing stops
    };
    const Case cases[] = {
        { "two loops", false, false, 48 },
        { "the morph setting changed during the glide", true, false, 48 },
        { "a regeneration lands at the next pattern start", false, true, 32 },
    };
    for (const auto& c : cases)
    {
        StepRig r;
        r.set.morph = 2; // two loops
        saveSlotWith(r, 0, 1001);
        // A copy of the slot's pattern, taken before the live one is replaced, to compare with
        // where the glide arrives.
        const auto target = r.engine.slots[0].lat;
        r.fixPattern(31, true);
        r.playTo(5);
        arm(r.engine, Armed::recall, 0);
        r.playTo(16);
        // Needed before the search below: had no glide begun, the first step looked at, 21, would
        // be taken for its end.
        ASSERT_TRUE(r.engine.morphing) << c.name;
        r.playTo(20);
        // The glide is in its first loop here. Its length was fixed when it began, so the new
        // setting must not move the end from 48.
        if (c.changeMorphMidway)
            r.set.morph = 4;
        if (c.regenMidway)
            arm(r.engine, Armed::regen, -1);
        int64_t ended = -1;
        for (int64_t k = 21; k <= 80 && ended < 0; ++k)
        {
            r.playTo(k);
            if (!r.engine.morphing)
                ended = k;
        }
        // A glide that runs out must leave exactly the slot's pattern. One cut short by the
        // regeneration leaves a newly seeded pattern instead, hence the opposite checks below.
        EXPECT_EQ(ended, c.glideEnds) << c.name;
        if (!c.regenMidway)
            EXPECT_EQ(r.engine.lat, target) << c.name;
        else
            EXPECT_NE(r.engine.lat, target) << c.name;
    }
}

TEST(StepPlayer, TheChainSkipsUnusedSlotsAndWritesNoUndoEntries)
{
    StepRig r;
    saveSlotWith(r, 0, 11);
    saveSlotWith(r, 5, 55);
    r.engine.chain = {};
    r.engine.chain[0] = 0;
    // Slot 3 was never saved, so the chain has to pass over it without spending a loop there: 0,
    // 5, 0, 5, 0.
    r.engine.chain[1] = 3;
    r.engine.chain[2] = 5;
    r.engine.chainLen = 3;
    r.set.chainOn = true;
    r.set.chainEvery = 0; // every loop
    // Read after the slots are saved and the chain is set, so the comparison covers the chain's
    // own switches and nothing earlier.
    const auto undoBefore = r.engine.undoCount;
    std::vector<int> active;
    for (int loop = 0; loop < 5; ++loop)
    {
        // Plays up to and including the first step of each loop, the step on which the chain moves
        // on.
        r.playTo(loop * 16);
        active.push_back(r.engine.active);
    }
    EXPECT_EQ(active, std::vector<int>({ 0, 5, 0, 5, 0 }));
    EXPECT_EQ(r.engine.undoCount, undoBefore);
}

TEST(StepPlayer, TheRootSequenceMovesEveryChosenNumberOfLoops)
{
    StepRig r;
    r.rootSeq[0] = 3;
    r.rootSeq[2] = 7; // empty entries are skipped
    r.set.rootSeqOn = true;
    r.set.rootSeqEvery = 1; // every two loops
    std::vector<double> roots;
    for (int loop = 0; loop < 5; ++loop)
    {
        r.playTo(loop * 16);
        roots.push_back(r.owner.readKnobs()[talvek::kRoot]);
    }
    // Key 3 holds for loops 0 and 1, the empty entry is passed over, 7 holds for loops 2 and 3,
    // and loop 4 wraps round to 3.
    EXPECT_EQ(roots, std::vector<double>({ 3, 3, 7, 7, 3 }));
}

TEST(StepPlayer, RepeatAndHalfChangeThePlayedPosition)
{
    struct Case
    {
        int pad; // index into the momentary pads
        int64_t pressedAt;
        std::vector<int> published; // after steps pressedAt, pressedAt + 1, ...
        std::vector<bool> sounds;
    };
    // Repeat pressed at 6 stays within the four steps 4 to 7 around it, going 6, 7 and then back
    // to 4. Half pressed at 4 holds each position for two steps, 4 + (k - 4) / 2, and sounds on
    // the first of the two.
    const Case cases[] = {
        { 2, 6, { 6, 7, 4, 5, 6, 7, 4 }, { true, true, true, true, true, true, true } },
        { 3, 4, { 4, 4, 5, 5, 6, 6 }, { true, false, true, false, true, false } },
    };
    for (const auto& c : cases)
    {
        StepRig r;
        // Stops one step short, so pressedAt is the first step played with the pad down.
        r.playTo(c.pressedAt - 1);
        r.set.pads[size_t(c.pad)] = true;
        std::vector<int> published;
        std::vector<bool> sounds;
        for (size_t i = 0; i < c.published.size(); ++i)
        {
            const int64_t k = c.pressedAt + int64_t(i);
            // playTo hands over whatever falls before the next step, so a growing count means that
            // step k itself started a note.
            const size_t before = r.ons(talvek::chanAcid).size();
            r.playTo(k);
            published.push_back(r.publishedStep.load());
            sounds.push_back(r.ons(talvek::chanAcid).size() > before);
            EXPECT_EQ(r.publishedBeatStep.load(), k % 16) << "the drums keep running";
        }
        EXPECT_EQ(published, c.published) << "pad " << c.pad;
        EXPECT_EQ(sounds, c.sounds) << "pad " << c.pad;
    }
}

TEST(StepPlayer, HalfDoublesTheNoteLength)
{
    StepRig r;
    r.playTo(3);
    r.set.pads[3] = true;
    r.playTo(6);
    bool found = false;
    // Step 4 starts at 24000 and its note should end 6600 samples later, at 30600; without the pad
    // it would end at 27300.
    for (const auto& e : r.out)
        found = found || (e.channel == talvek::chanAcid && e.isNoteOff() && e.time == 4 * sps + int64_t(0.55 * 2 * sps));
    EXPECT_TRUE(found) << "gate 0.55 of two steps";
}

TEST(StepPlayer, ChordRateSpacesTheChordStepsAndTheirIndex)
{
    struct Case { int rate; int64_t every; };
    for (const Case c : { Case { 0, 1 }, Case { 1, 2 }, Case { 2, 4 } })
    {
        StepRig r;
        r.set.dubOn = true;
        r.set.bassOn = true;
        r.set.dubRate = c.rate;
        // Every chord step is switched on, so a gap between chords can come only from the rate.
        r.engine.ovr.dub.fill(1);
        std::vector<int> dubSteps;
        for (int64_t k = 0; k < 16; ++k)
        {
            r.playTo(k);
            dubSteps.push_back(r.publishedDubStep.load());
        }
        // A set, because the notes of one chord share a start time and should count once.
        std::set<int64_t> chordTimes;
        for (auto t : r.onTimes(talvek::chanChords))
            chordTimes.insert(t);
        std::set<int64_t> want;
        for (int64_t k = 0; k < 16; k += c.every)
            want.insert(k * sps);
        EXPECT_EQ(chordTimes, want) << "rate " << c.rate;
        for (auto t : r.onTimes(talvek::chanSub))
            EXPECT_EQ(t % (c.every * sps), 0) << "the sub follows the chord steps, rate " << c.rate;
        // The index moves on once per chord step: at rate 2, global steps 4 to 7 all give 1. Both
        // sides are taken modulo 16, so only the place within 16 chord steps is compared.
        for (int64_t k = 0; k < 16; ++k)
            EXPECT_EQ(dubSteps[size_t(k)] % 16, int(k / c.every) % 16) << "rate " << c.rate << " step " << k;
    }
}

TEST(StepPlayer, SlidesTieNotesAndOverlapANewNoteBy4ms)
{
    // A pattern in which every step slides, with a repeated note somewhere.
    for (uint32_t seed = 1; seed < 400; ++seed)
    {
        StepRig r;
        // Set before fixPattern, because both the regeneration and the computed pattern read the
        // knobs.
        r.owner.knobs[talvek::kSlide] = 1.0;
        r.fixPattern(seed, true);
        const talvek::Pattern pat = r.pattern();
        int same = -1, differ = -1;
        // Looks for a sliding step i whose follower is on: `same` repeats its note and octave,
        // `differ` changes the note within one octave. Stopping at 14 keeps i + 1 inside the first
        // 16 steps.
        for (int i = 1; i < 15; ++i)
        {
            const auto &a = pat.acid[size_t(i)], &b = pat.acid[size_t(i + 1)];
            if (!a.slide || !b.on)
                continue;
            const bool inScale = a.note >= 0 && a.note < pat.scaleCount && b.note >= 0 && b.note < pat.scaleCount;
            if (a.note == b.note && a.oct == b.oct && same < 0)
                same = i;
            if (inScale && a.note != b.note && a.oct == b.oct && differ < 0)
                differ = i;
        }
        if (same < 0 || differ < 0)
            continue;

        r.playTo(16);
        auto onsAt = [&](int64_t t) {
            std::vector<OutEvent> found;
            for (const auto& e : r.ons(talvek::chanAcid))
                if (e.time == t)
                    found.push_back(e);
            return found;
        };
        // A slide into the same note is a tie, so no new note-on may appear at the second step.
        EXPECT_TRUE(onsAt((same + 1) * sps).empty()) << "seed " << seed << ": the held note continues";
        const auto next = onsAt((differ + 1) * sps);
        ASSERT_EQ(next.size(), 1u) << "seed " << seed;
        // The note that was held before the new one ends 4 ms (192 samples) after it starts.
        int previous = -1;
        // The last note-on before the new note. It may lie several steps back, since ties add no
        // note-ons of their own.
        for (const auto& e : r.ons(talvek::chanAcid))
            if (e.time < next[0].time)
                previous = e.number;
        bool overlap = false;
        for (const auto& e : r.out)
            overlap = overlap
                      || (e.channel == talvek::chanAcid && e.isNoteOff() && e.number == previous
                          && e.time == next[0].time + 192);
        EXPECT_TRUE(overlap) << "seed " << seed;
        // One suitable seed is enough; the failure below is reached only when none of the 399 has
        // both kinds of slide.
        return;
    }
    FAIL() << "no seed gave both a repeated and a changing slide";
}

TEST(StepPlayer, StepConditionsFollowTheLoopCount)
{
    struct Case { int cond; std::vector<bool> loops; };
    const Case cases[] = {
        { 1, { true, false, true, false } },   // "1:2"
        { 2, { false, true, false, true } },   // "2:2"
        { 3, { true, false, false, false } },  // "1:4"
        { 4, { false, false, false, false } }, // "fill", pad up
    };
    for (const auto& c : cases)
    {
        StepRig r;
        r.owner.knobs[talvek::kSteps] = 4;
        // Every step gets the same condition, so a loop either sounds or is wholly silent.
        r.engine.ovr.cond.fill(int8_t(c.cond));
        std::vector<bool> played;
        for (int loop = 0; loop < 4; ++loop)
        {
            const size_t before = r.ons(talvek::chanAcid).size();
            // Ends on the last step of the loop: 3, 7, 11, 15. One step more would count a note of
            // the next loop.
            r.playTo((loop + 1) * 4 - 1);
            played.push_back(r.ons(talvek::chanAcid).size() > before);
        }
        EXPECT_EQ(played, c.loops) << "condition " << c.cond;
    }
}

TEST(StepPlayer, KnobsOutsideTheirRangesStillGiveNotesInRange)
{
    StepRig r;
    r.set.dubOn = true;
    r.set.bassOn = true;
    r.set.padLevel = 0.5;
    {
        // As a slot or project file may leave them: the readers do not clamp knob numbers.
        talvek::Knobs wild = r.owner.readKnobs();
        wild[talvek::kGate] = 1e300;
        wild[talvek::kRoot] = -1e9;
        wild[talvek::kAcidOct] = std::numeric_limits<double>::quiet_NaN();
        wild[talvek::kDubOct] = 1e12;
        wild[talvek::kChord] = -7;
        wild[talvek::kBassStyle] = std::numeric_limits<double>::infinity();
        // From here readKnobs returns these values instead of the rig's own record, so the player
        // meets them unaltered.
        r.engine.writePendingKnobs(wild);
    }
    r.playTo(16);
    // Note-offs due after the last played step are still queued; without this they would be
    // missing from `out`.
    r.flush();
    const auto ons = r.ons(talvek::chanAcid);
    // Keeps the loop below from passing on an empty or nearly empty list.
    ASSERT_GT(ons.size(), 8u);
    // The gate counts as its largest value, 1: each note lasts exactly one step.
    for (const auto& on : ons)
    {
        if (on.time >= 16 * sps)
            continue;
        bool ended = false;
        for (const auto& e : r.out)
            ended = ended || (e.isNoteOff() && e.channel == talvek::chanAcid && e.number == on.number
                              && e.time == on.time + sps);
        EXPECT_TRUE(ended) << "note at " << on.time;
    }
    // Note numbers are integers and cannot show a NaN or an infinity, so the frequencies handed to
    // the synth are checked too.
    for (int i = 0; i < r.synth.acid.eventCount; ++i)
        EXPECT_TRUE(std::isfinite(r.synth.acid.events[i].frequency));
}
