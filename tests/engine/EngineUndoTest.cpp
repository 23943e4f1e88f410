// The undo ring, starring an old state into a slot, and the pending action applied at a launch
// point.
#include "EngineTestHelpers.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace talvek;
using namespace talvek::test;

namespace
{
// Starts from a copy of defaultKnobs, so two calls with the same arguments compare equal. The
// pending cases rely on that when they rebuild the knobs of the fixture's entries, such as
// knobsWith(kRoot, 7).
Knobs knobsWith(int knob, double value)
{
    Knobs k = defaultKnobs;
    k[knob] = value;
    return k;
}
} // namespace

TEST(EngineUndo, PushRecordsTheStateAndUndoRestoresIt)
{
    Engine e = seededEngine(2, 200);
    // The overrides, the active slot and the home knobs each get a value of their own, so an entry
    // that dropped one of them, or swapped ovr with homeOvr, would fail the comparison below.
    e.ovr.acid[4] = 1;
    e.homeOvr.dub[1] = -1;
    e.active = 6;
    e.homeKnobs = knobsWith(kRoot, 3);
    const Engine before = e;
    const Knobs atPush = knobsWith(kColor, 0.8);

    e.pushUndo(atPush, true, whatHome);
    const UndoEntry& u = e.undoRing[0];
    EXPECT_EQ(u, (UndoEntry { before.seed, before.lat, before.home, before.homeKnobs, atPush, before.ovr,
                              before.homeOvr, 6, true, whatHome }));
    EXPECT_EQ(e.undoHead, 1);
    EXPECT_EQ(e.undoCount, 1);
    EXPECT_EQ(e.undoIndex(0), 0);

    e.regen(999, defaultKnobs);
    // Read after the regen, so the difference checked below is what undo alone adds.
    const int64_t genBefore = genSum(e);
    ASSERT_TRUE(e.undo());
    EXPECT_EQ(e.seed, before.seed);
    EXPECT_EQ(e.lat, before.lat);
    EXPECT_EQ(e.home, before.home);
    EXPECT_EQ(e.homeKnobs, before.homeKnobs);
    EXPECT_EQ(e.ovr, before.ovr);
    EXPECT_EQ(e.homeOvr, before.homeOvr);
    EXPECT_EQ(e.active, 6);
    // undo takes no knobs and returns only a bool, so it hands the entry's set back through
    // pendingKnobs and raises both flags.
    EXPECT_EQ(e.pendingKnobs, atPush);
    EXPECT_TRUE(e.pendingKnobsValid && e.pendingKnobsPush);
    EXPECT_EQ(genSum(e), genBefore + numSteps);
    EXPECT_EQ(e.undoCount, 0);
    EXPECT_EQ(e.undoHead, 0);

    // The knobs posted by the first undo are still pending here, and the failed undo must not
    // disturb them either.
    const Engine empty = e;
    EXPECT_FALSE(e.undo());
    EXPECT_EQ(e, empty);
}

TEST(EngineUndo, EntryWithoutKnobsLeavesTheKnobsAlone)
{
    Engine e = seededEngine(2, 200);
    // The knobs passed here are not the defaults, yet hasKnobs is false: that flag, not the
    // values, decides whether undo posts them.
    e.pushUndo(knobsWith(kColor, 0.8), false, whatMutate);
    e.mutate(defaultKnobs, 16);
    ASSERT_TRUE(e.undo());
    EXPECT_FALSE(e.pendingKnobsValid);
    EXPECT_FALSE(e.pendingKnobsPush);
}

TEST(EngineUndo, RingKeepsTheNewestEight)
{
    Engine e = seededEngine(2, 0);
    // Each push comes before its regen, so push s records seed s - 1. Twelve pushes record seeds 0
    // to 11, and the ring is left with the last eight, 4 to 11.
    for (uint32_t s = 1; s <= 12; ++s)
    {
        e.pushUndo(defaultKnobs, false, whatRegen);
        e.regen(s, defaultKnobs);
        EXPECT_EQ(e.undoCount, std::min<int32_t>(int32_t(s), 8));
        EXPECT_EQ(e.undoRing[size_t(e.undoIndex(0))].seed, s - 1) << "newest entry";
    }
    // Entries n back hold seeds 11, 10, ... 4.
    for (int32_t n = 0; n < 8; ++n)
        EXPECT_EQ(e.undoRing[size_t(e.undoIndex(n))].seed, uint32_t(11 - n));
    for (uint32_t expect = 11; expect >= 4; --expect)
    {
        ASSERT_TRUE(e.undo());
        EXPECT_EQ(e.seed, expect);
    }
    EXPECT_FALSE(e.undo());
    EXPECT_EQ(e.seed, 4u);

    // A push after undo overwrites what was popped: there is no redo.
    e.pushUndo(defaultKnobs, false, whatRegen);
    EXPECT_EQ(e.undoCount, 1);
}

TEST(EngineStarSnap, CopiesAnOldStateIntoTheFirstFreeSlot)
{
    const Knobs given = knobsWith(kDensity, 0.1);
    const Knobs stored = knobsWith(kDensity, 0.9);
    struct Case
    {
        const char* name;
        // Counts back from the newest entry: with seeds 100 to 102 in the ring, n = 2 gives 100,
        // and n = 3 is already out of range.
        int32_t n;
        bool hasKnobs;
        uint32_t usedMask; // slots used beforehand
        int expectSlot;    // -1: nothing changes
        uint32_t expectSeed;
    };
    // Three entries, seeds 100 (oldest), 101, 102 (newest).
    const Case cases[] = {
        { "newest into slot 0", 0, true, 0x00, 0, 102 },
        { "two back, slot 0 used", 2, true, 0x01, 1, 100 },
        { "gap in the slots", 1, false, 0x0B, 2, 101 },
        { "all used", 0, true, 0xFF, -1, 0 },
        { "n past the ring", 3, true, 0x00, -1, 0 },
        { "negative n", -1, true, 0x00, -1, 0 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Engine e = seededEngine(4, 1);
        for (uint32_t s = 100; s <= 102; ++s)
        {
            e.regen(s, defaultKnobs);
            e.ovr.acid[0] = int8_t(s - 99);
            e.pushUndo(stored, c.hasKnobs, whatRegen);
        }
        // Moves the current state away from all three entries, so a slot filled from it instead of
        // the ring would show seed 555.
        e.regen(555, defaultKnobs);
        // Bit i of usedMask marks slot i: 0x0B is 1011 in binary, so slots 0, 1 and 3 are taken
        // and 2 is the first free one.
        for (int i = 0; i < numSlots; ++i)
            e.slots[size_t(i)].used = (c.usedMask >> i & 1u) != 0;
        const Engine old = e;

        e.starSnap(c.n, given);
        if (c.expectSlot < 0)
        {
            EXPECT_EQ(e, old);
            continue;
        }
        const Slot& s = e.slots[size_t(c.expectSlot)];
        EXPECT_TRUE(s.used);
        EXPECT_EQ(s.seed, c.expectSeed);
        EXPECT_EQ(s.lat, makeLatents(c.expectSeed));
        EXPECT_EQ(s.ovr.acid[0], int8_t(c.expectSeed - 99));
        EXPECT_EQ(s.knobs, c.hasKnobs ? stored : given);
        // With the old slot put back, the whole engine must equal the earlier copy, which covers
        // the ring, the current state and the other slots in one comparison.
        Engine rest = e;
        rest.slots[size_t(c.expectSlot)] = old.slots[size_t(c.expectSlot)];
        EXPECT_EQ(rest, old) << "only the one slot changes";
    }
}

namespace
{
// A running engine: home and current differ, slot 2 used (with its own overrides and knobs),
// two undo entries.
struct PendingFixture
{
    Engine e;
    Knobs knobs = knobsWith(kColor, 0.7);
    Knobs slotKnobs = knobsWith(kRoot, 2);
    // Must match the set that the preset case builds in its arm function, which gets only the
    // engine and can't read this field.
    Knobs presetKnobs = knobsWith(kScale, 4);

    PendingFixture()
    {
        e = seededEngine(17, 300);
        e.homeOvr.acid[0] = 1;
        e.regen(301, defaultKnobs);
        e.ovr.dub[5] = 1;
        e.saveSlot(2, slotKnobs);
        e.regen(302, defaultKnobs);
        // The ring ends up with seed 302 without knobs below seed 303 with knobs, while the engine
        // goes on to 304. The undo cases depend on this order and on which entry has knobs.
        e.pushUndo(defaultKnobs, false, whatRegen);
        e.regen(303, defaultKnobs);
        e.pushUndo(knobsWith(kRoot, 7), true, whatHome);
        e.regen(304, defaultKnobs);
        // Moves lat away from home, so the home case has something to restore.
        e.mutate(defaultKnobs, 16);
        e.homeOvr.acid[2] = -1;
        e.ovr.acid[2] = 1;
        // Lowered last, so a flag found raised after applyPending was raised by the action under
        // test.
        e.pendingKnobsValid = e.pendingKnobsPush = false;
    }
};
} // namespace

TEST(EnginePending, EachKindWithAndWithoutUndo)
{
    using Check = std::function<void(const Engine& now, const Engine& old, const PendingFixture& f)>;
    struct Case
    {
        const char* name;
        // Runs before the old copy is taken, so old already holds the armed fields and, in one
        // case, the cleared slot.
        std::function<void(Engine&)> arm;
        int32_t morphLoops;
        // True does not mean that the music changed: recalling an unused slot returns true when no
        // morph is asked for, while starting a morph returns false.
        bool expectResult;
        bool pushes;       // an undo entry unless noUndo
        // A regen records its layer here: 0 for the whole, 4 when pendingLayer is 4. Cases that
        // push nothing leave it unread.
        int32_t what;
        bool hasKnobs;
        Check check;
    };
    const std::vector<Case> cases = {
        { "nothing pending", [](Engine& e) { e.pendingSlot = 2; }, 0, false, false, 0, false,
          [](const Engine& now, const Engine& old, const PendingFixture&) {
              // pendingSlot is reset even though no kind was armed. Putting the old value back
              // first lets the rest be compared as a whole.
              Engine rest = now;
              rest.pendingSlot = old.pendingSlot;
              EXPECT_EQ(rest, old);
          } },
        { "regen whole", [](Engine& e) { e.pendingKind = pendingRegen; e.pendingSeed = 4711; }, 0, true, true, 0, false,
          [](const Engine& now, const Engine&, const PendingFixture& f) {
              EXPECT_EQ(now.seed, 4711u);
              EXPECT_EQ(now.lat, makeLatents(4711));
              EXPECT_EQ(now.home, now.lat);
              EXPECT_EQ(now.homeKnobs, f.knobs);
              EXPECT_EQ(now.ovr, Overrides {});
              EXPECT_EQ(now.active, -1);
          } },
        { "regen chords rhythm", [](Engine& e) { e.pendingKind = pendingRegen; e.pendingSeed = 4711; e.pendingLayer = 4; },
          0, true, true, 4, false,
          [](const Engine& now, const Engine& old, const PendingFixture&) {
              EXPECT_EQ(now.seed, old.seed);
              EXPECT_EQ(changedFields(old.lat, now.lat), 1u << fDub);
              EXPECT_EQ(now.ovr.dub, Overrides {}.dub);
              EXPECT_EQ(now.ovr.acid, old.ovr.acid);
          } },
        { "home", [](Engine& e) { e.pendingKind = pendingHome; }, 0, true, true, whatHome, true,
          [](const Engine& now, const Engine& old, const PendingFixture&) {
              EXPECT_EQ(now.lat, old.home);
              EXPECT_EQ(now.ovr, old.homeOvr);
              EXPECT_EQ(now.pendingKnobs, old.homeKnobs);
              EXPECT_TRUE(now.pendingKnobsValid);
          } },
        { "slot recall", [](Engine& e) { e.pendingKind = pendingRecall; e.pendingSlot = 2; }, 0, true, true, whatSlot, true,
          [](const Engine& now, const Engine& old, const PendingFixture& f) {
              const Slot& s = old.slots[2];
              EXPECT_EQ(now.seed, s.seed);
              EXPECT_EQ(now.lat, s.lat);
              EXPECT_EQ(now.ovr, s.ovr);
              EXPECT_EQ(now.pendingKnobs, f.slotKnobs);
              EXPECT_EQ(now.active, 2);
          } },
        { "slot recall of an unused slot", [](Engine& e) { e.pendingKind = pendingRecall; e.pendingSlot = 5; }, 0, true, true,
          whatSlot, true,
          [](const Engine& now, const Engine& old, const PendingFixture&) {
              // The slot was never saved, so the recall changes no music, though the undo entry is
              // still pushed and the result is true.
              EXPECT_EQ(now.lat, old.lat);
              EXPECT_EQ(now.seed, old.seed);
              EXPECT_EQ(now.gen, old.gen);
              EXPECT_FALSE(now.pendingKnobsValid);
          } },
        { "slot cleared after arming", [](Engine& e) { e.pendingKind = pendingRecall; e.pendingSlot = 2; e.clearSlot(2); },
          0, true, true, whatSlot, true,
          [](const Engine& now, const Engine& old, const PendingFixture&) {
              // The slot is looked up when the action is applied, not when it is armed, so
              // clearing it in between leaves the music as it was.
              EXPECT_EQ(now.lat, old.lat);
              EXPECT_EQ(now.gen, old.gen);
          } },
        { "slot recall with morph", [](Engine& e) { e.pendingKind = pendingRecall; e.pendingSlot = 2; e.loops = 9; }, 2, false,
          true, whatSlot, true,
          [](const Engine& now, const Engine& old, const PendingFixture& f) {
              const Slot& s = old.slots[2];
              EXPECT_TRUE(now.morphing);
              EXPECT_EQ(now.lat, old.lat) << "the morph moves lat later";
              EXPECT_EQ(now.ovr, old.ovr);
              // Seed, home, its overrides and the active slot switch at once, while lat and ovr
              // stay behind: their targets wait in morphTo and morphOvr.
              EXPECT_EQ(now.seed, s.seed);
              EXPECT_EQ(now.home, s.home);
              EXPECT_EQ(now.homeOvr, s.homeOvr);
              EXPECT_EQ(now.morphFrom, old.lat);
              EXPECT_EQ(now.morphTo, s.lat);
              EXPECT_EQ(now.morphFromKnobs, f.knobs);
              EXPECT_EQ(now.morphToKnobs, s.knobs);
              EXPECT_EQ(now.morphOvr, s.ovr);
              EXPECT_EQ(now.morphBars, 2);
              // The start is taken from the engine's loop counter, armed as 9 so that a start left
              // at zero would fail.
              EXPECT_EQ(now.morphStart, 9);
              EXPECT_EQ(now.active, 2);
              EXPECT_EQ(genSum(now), genSum(old) + numSteps);
          } },
        { "unused slot with morph", [](Engine& e) { e.pendingKind = pendingRecall; e.pendingSlot = 6; }, 2, false, true,
          whatSlot, true,
          [](const Engine& now, const Engine& old, const PendingFixture&) {
              EXPECT_FALSE(now.morphing);
              EXPECT_EQ(now.lat, old.lat);
          } },
        { "preset", [](Engine& e) { e.pendingKind = pendingPreset; e.presetSeed = 8080; e.presetKnobs = knobsWith(kScale, 4); },
          0, true, true, whatPreset, true,
          [](const Engine& now, const Engine&, const PendingFixture& f) {
              EXPECT_EQ(now.seed, 8080u);
              EXPECT_EQ(now.lat, makeLatents(8080));
              EXPECT_EQ(now.homeKnobs, f.presetKnobs);
              EXPECT_EQ(now.pendingKnobs, f.presetKnobs);
              EXPECT_EQ(now.ovr, Overrides {});
              EXPECT_EQ(now.active, -1);
          } },
        { "undo three with two entries", [](Engine& e) { e.pendingKind = pendingUndo; e.undoSteps = 3; }, 0, true, false, 0,
          false,
          [](const Engine& now, const Engine&, const PendingFixture&) {
              // Steps back from 304 to 303, then 302, and stops when the ring is empty; running
              // short still counts as success.
              EXPECT_EQ(now.seed, 302u);
              EXPECT_EQ(now.undoCount, 0);
              EXPECT_EQ(now.undoSteps, 1);
              // Entry 302 holds no knobs, so the set posted by 303 stays pending.
              EXPECT_EQ(now.pendingKnobs, knobsWith(kRoot, 7)) << "the knob entry on the way back";
          } },
        { "undo one", [](Engine& e) { e.pendingKind = pendingUndo; e.undoSteps = 0; }, 0, true, false, 0, false,
          [](const Engine& now, const Engine&, const PendingFixture&) {
              EXPECT_EQ(now.seed, 303u);
              EXPECT_EQ(now.undoCount, 1);
          } },
        { "undo with an empty ring", [](Engine& e) { e.pendingKind = pendingUndo; e.undoCount = 0; }, 0, false, false, 0,
          false,
          [](const Engine& now, const Engine& old, const PendingFixture&) { EXPECT_EQ(now.lat, old.lat); } },
        { "unknown kind", [](Engine& e) { e.pendingKind = 9; }, 0, false, false, 0, false,
          [](const Engine& now, const Engine& old, const PendingFixture&) { EXPECT_EQ(now.lat, old.lat); } },
    };
    for (const Case& c : cases)
        for (bool noUndo : { false, true })
        {
            SCOPED_TRACE(testing::Message() << c.name << (noUndo ? ", no undo" : ""));
            PendingFixture f;
            c.arm(f.e);
            const Engine old = f.e;
            const bool result = f.e.applyPending(f.knobs, c.morphLoops, noUndo);
            EXPECT_EQ(result, c.expectResult);
            EXPECT_EQ(f.e.pendingKind, pendingNone);
            EXPECT_EQ(f.e.pendingSlot, -1);
            c.check(f.e, old, f);

            const bool pushed = c.pushes && !noUndo;
            // Undo removes entries instead of adding them, so this count does not apply to it.
            if (old.pendingKind != pendingUndo)
            {
                EXPECT_EQ(f.e.undoCount, old.undoCount + (pushed ? 1 : 0));
            }
            if (pushed)
            {
                const UndoEntry& u = f.e.undoRing[size_t(f.e.undoIndex(0))];
                EXPECT_EQ(u.what, c.what);
                EXPECT_EQ(u.hasKnobs, c.hasKnobs);
                EXPECT_EQ(u.knobs, f.knobs);
                EXPECT_EQ(u.lat, old.lat);
                EXPECT_EQ(u.seed, old.seed);
                EXPECT_EQ(u.activeSlot, old.active);
            }
        }
}

TEST(EnginePending, AnActionDuringAMorphFinishesItFirst)
{
    PendingFixture f;
    f.e.pendingKind = pendingRecall;
    f.e.pendingSlot = 2;
    f.e.applyPending(f.knobs, 4, false);
    ASSERT_TRUE(f.e.morphing);
    // Leaves the glide unfinished, so lat has not yet reached the slot's.
    f.e.morphStep(0.25);
    const Slot slot = f.e.slots[2];

    // Acid notes clear no overrides, so the slot's overrides show through.
    f.e.pendingKind = pendingRegen;
    f.e.pendingLayer = layerAcidNotes;
    f.e.pendingSeed = 12;
    EXPECT_TRUE(f.e.applyPending(f.knobs, 4, false));
    EXPECT_FALSE(f.e.morphing);
    EXPECT_EQ(f.e.ovr, slot.ovr);
    // Comparing with the slot's latents rather than the half-way ones shows that the morph reached
    // its target before the new notes were drawn.
    EXPECT_EQ(changedFields(slot.lat, f.e.lat), 1u << fP1 | 1u << fP2 | 1u << fOct);
    // These come from finishing the morph, which posts the slot's knobs for the caller.
    EXPECT_EQ(f.e.pendingKnobs, slot.knobs);
    // The undo entry was taken mid-glide, before the morph was completed.
    const UndoEntry& u = f.e.undoRing[size_t(f.e.undoIndex(0))];
    EXPECT_NE(u.lat, slot.lat);
}
