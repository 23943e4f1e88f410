// Pattern operations of the engine record: construction, seeds, regeneration, mutation, home,
// step toggles, the pattern distance, drift, slots and the chain.
#include "EngineTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

using namespace talvek;
using namespace talvek::test;

// Exercises the pattern operations on an engine record, mostly by copying the record, running one
// operation and comparing fields with the copy. The change counters and the random state serve as
// evidence: their growth shows how many steps an operation touched and how many numbers it drew.
// Seeding, mutation and drift share that one random state, so an extra draw in one of them shifts
// whatever follows. Slot and chain tests work in two stages, where a recall is first armed and
// then carried out by applyPending.
TEST(EngineRecord, StartsEmptyWithDefaultKnobsEverywhere)
{
    const Engine e;
    EXPECT_EQ(e.rng, 20951u);
    EXPECT_EQ(e.active, -1);
    EXPECT_EQ(e.pendingSlot, -1);
    EXPECT_EQ(e.chainLen, 0);
    EXPECT_EQ(e.chainPos, -1);
    EXPECT_EQ(e.pendingKind, pendingNone);
    EXPECT_EQ(e.undoCount, 0);
    EXPECT_EQ(e.undoHead, 0);
    EXPECT_EQ(e.undoSteps, 1);
    EXPECT_EQ(e.morphBars, 1);
    EXPECT_FALSE(e.morphing || e.lock || e.pendingKnobsValid || e.pendingKnobsPush);
    for (const Knobs* k : { &e.homeKnobs, &e.presetKnobs, &e.pendingKnobs, &e.morphFromKnobs, &e.morphToKnobs })
        EXPECT_EQ(*k, defaultKnobs);
    for (const Slot& s : e.slots)
    {
        EXPECT_FALSE(s.used);
        EXPECT_EQ(s.knobs, defaultKnobs);
        EXPECT_EQ(s.homeKnobs, defaultKnobs);
    }
    for (const UndoEntry& u : e.undoRing)
    {
        EXPECT_EQ(u.activeSlot, -1);
        EXPECT_EQ(u.knobs, defaultKnobs);
        EXPECT_EQ(u.homeKnobs, defaultKnobs);
    }
    // Seeding at construction is one regen: every change counter at 1.
    const Engine seeded = seededEngine(7, 1234);
    for (int32_t g : seeded.gen)
        EXPECT_EQ(g, 1);
}

TEST(EngineSeed, OneScaledDrawPerSeed)
{
    for (uint32_t state : { 0u, 20951u, 0xFFFFFFFFu })
    {
        Engine e;
        e.rng = state;
        // The reference generator starts from the same state and runs alongside. Its draws lie
        // below 1, so the scaled and floored seed can reach 999999999 at most, and the state check
        // afterwards proves that 100 seeds cost exactly 100 draws.
        Mulberry32 ref { state };
        for (int i = 0; i < 100; ++i)
        {
            const uint32_t s = e.newSeed();
            ASSERT_EQ(s, uint32_t(std::floor(ref.next() * 1000000000.0)));
            ASSERT_LE(s, 999999999u);
        }
        EXPECT_EQ(e.rng, rngAfter(state, 100));
    }
}

TEST(EngineRegen, ReplacesPatternAndLeavesTheRestAlone)
{
    Engine e = seededEngine(5, 100);
    e.ovr = e.homeOvr = fullOverrides();
    e.lock = true;
    // Saving also makes slot 2 the active one, so the -1 expected after regen shows that a new
    // pattern detaches from its slot.
    e.saveSlot(2, defaultKnobs);
    e.pushUndo(defaultKnobs, false, whatRegen);
    e.pendingKind = pendingHome;
    Knobs k = defaultKnobs;
    k[kDensity] = 0.9;
    const int64_t genBefore = genSum(e);
    const Engine old = e;

    e.regen(777, k);
    EXPECT_EQ(e.seed, 777u);
    EXPECT_EQ(e.home, makeLatents(777));
    EXPECT_EQ(e.lat, e.home);
    EXPECT_EQ(e.homeKnobs, k);
    EXPECT_EQ(e.ovr, Overrides {});
    EXPECT_EQ(e.homeOvr, Overrides {});
    EXPECT_EQ(e.active, -1);
    EXPECT_EQ(genSum(e), genBefore + numSteps);
    EXPECT_TRUE(e.lock);
    EXPECT_EQ(e.slots, old.slots);
    EXPECT_EQ(e.undoRing, old.undoRing);
    EXPECT_EQ(e.undoCount, 1);
    EXPECT_EQ(e.pendingKind, pendingHome);
}

TEST(EngineRegen, LayerChangesOnlyItsFieldsAndOverrideRows)
{
    constexpr uint32_t acidRows = 1, dubRows = 2;
    struct Case
    {
        int32_t layer;
        // An empty mask marks a layer number that must be refused. Layers overlap: 3 replaces both
        // chord fields, while 4 and 5 replace one of them each, and only the layers containing
        // fDub clear the dub rows.
        uint32_t fields; // bit per latent field
        uint32_t clearedRows;
    };
    const Case cases[] = {
        { 0, 0, 0 },
        { 1, 1u << fOn | 1u << fAcc | 1u << fSl, acidRows },
        { 2, 1u << fP1 | 1u << fP2 | 1u << fOct, 0 },
        { 3, 1u << fDub | 1u << fChord, dubRows },
        { 4, 1u << fDub, dubRows },
        { 5, 1u << fChord, 0 },
        { 6, 1u << fHat | 1u << fOpen | 1u << fRim, 0 },
        { 7, 1u << fOn2 | 1u << fPa | 1u << fPb | 1u << fOct2 | 1u << fAcc2 | 1u << fSl2, 0 },
        { 8, 0, 0 },
        { -1, 0, 0 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.layer);
        Engine e = seededEngine(9, 4242);
        // Both override sets start filled, because a row that was already empty could not show
        // whether the layer cleared it or left it alone.
        e.ovr = e.homeOvr = fullOverrides();
        e.active = 3;
        const Engine old = e;
        e.regenLayer(c.layer, 999);

        const bool valid = c.fields != 0;
        EXPECT_EQ(changedFields(old.lat, e.lat), c.fields);
        EXPECT_EQ(changedFields(old.home, e.home), c.fields);
        const Latents fresh = makeLatents(999);
        for (int i = 0; i < numSteps; ++i)
            for (int f = 0; f < numFields; ++f)
                if (c.fields >> f & 1u)
                {
                    ASSERT_EQ(e.lat[i][f], fresh[i][f]);
                }
        // The seed stays at 4242 although the layer's fields now come from 999, so after a layer
        // change the seed alone no longer reproduces the latents.
        EXPECT_EQ(e.seed, old.seed);
        for (const Overrides* o : { &e.ovr, &e.homeOvr })
        {
            const Overrides full = fullOverrides();
            const bool acidCleared = c.clearedRows & acidRows, dubCleared = c.clearedRows & dubRows;
            EXPECT_EQ(o->acid, acidCleared ? Overrides {}.acid : full.acid);
            EXPECT_EQ(o->acc, acidCleared ? Overrides {}.acc : full.acc);
            EXPECT_EQ(o->cond, acidCleared ? Overrides {}.cond : full.cond);
            EXPECT_EQ(o->dub, dubCleared ? Overrides {}.dub : full.dub);
            EXPECT_EQ(o->condDub, dubCleared ? Overrides {}.condDub : full.condDub);
        }
        EXPECT_EQ(e.active, valid ? -1 : 3);
        EXPECT_EQ(genSum(e), genSum(old) + (valid ? numSteps : 0));
    }
}

TEST(EngineMutate, EditsOnlyCurrentLatentsWithinTheLengthUntilHeard)
{
    struct Case
    {
        int32_t steps;
        // The step count is held to 1..32: 0 still allows edits on the first step, and 99 reaches
        // no further than step 32.
        int32_t editable; // steps the edits may reach
    };
    const Case cases[] = { { 1, 1 }, { 5, 5 }, { 16, 16 }, { 32, 32 }, { 0, 1 }, { 99, 32 } };
    for (const Case& c : cases)
        for (uint32_t state : { 1u, 20951u, 777777u, 0xDEADBEEFu })
        {
            SCOPED_TRACE(testing::Message() << "steps " << c.steps << " rng " << state);
            Engine e = seededEngine(state, state ^ 0x55u);
            e.ovr = e.homeOvr = Overrides {};
            e.ovr.acid[3] = 1;
            const Engine old = e;
            e.mutate(defaultKnobs, c.steps);

            EXPECT_EQ(e.home, old.home);
            EXPECT_EQ(e.seed, old.seed);
            EXPECT_EQ(e.ovr, old.ovr);
            // With 5 steps, indices 0 to 4 may change; a changed bit at index 5 or later fails
            // here.
            EXPECT_EQ(stepsFrom(changedSteps(old.lat, e.lat), c.editable), 0u);
            EXPECT_EQ(changedFields(old.lat, e.lat) >> (fChord + 1), 0u) << "only fields on..chord";
            // Each try is four draws and one touched step.
            const int64_t tries = genSum(e) - genSum(old);
            ASSERT_GE(tries, 1);
            ASSERT_LE(tries, 40);
            // The number of tries is read off the change counters, so three tries must have
            // advanced the random state by twelve draws. A shortcut that skips a draw would alter
            // later results even if this pattern came out the same.
            EXPECT_EQ(e.rng, rngAfter(old.rng, uint32_t(4 * tries)));
            const Pattern before = playing(old), after = playing(e);
            const bool heard = before.acid != after.acid || before.dub != after.dub;
            // Mutation stops as soon as the acid or chord row plays differently. Giving up without
            // an audible change is accepted only after the full 40 tries.
            EXPECT_TRUE(heard || tries == 40);
            for (int i = 0; i < numSteps; ++i)
                for (int f = 0; f < numFields; ++f)
                {
                    ASSERT_GE(e.lat[i][f], 0.0);
                    ASSERT_LE(e.lat[i][f], 1.0);
                }
        }
}

TEST(EngineHome, GoHomeRestoresHomeAndHandsOverItsKnobs)
{
    Engine e = seededEngine(3, 31);
    Knobs hk = defaultKnobs;
    hk[kRoot] = 4;
    e.homeKnobs = hk;
    e.homeOvr.acid[1] = -1;
    // Mutating first, and adding an override next, moves the playing pattern away from home;
    // otherwise goHome would have nothing to restore.
    e.mutate(defaultKnobs, 16);
    e.ovr.dub[2] = 1;
    e.active = 5;
    const Engine old = e;

    e.goHome();
    EXPECT_EQ(e.lat, e.home);
    EXPECT_EQ(e.ovr, old.homeOvr);
    // goHome receives no knobs and cannot set the caller's. It leaves the home knobs in
    // pendingKnobs with both flags raised, for the caller to pick up.
    EXPECT_EQ(e.pendingKnobs, hk);
    EXPECT_TRUE(e.pendingKnobsValid);
    EXPECT_TRUE(e.pendingKnobsPush);
    // Unlike regen, going home keeps the active slot.
    EXPECT_EQ(e.active, 5);
    EXPECT_EQ(e.seed, old.seed);
    EXPECT_EQ(genSum(e), genSum(old) + numSteps);

    // Set home: what plays becomes home, nothing else moves.
    e.mutate(defaultKnobs, 16);
    Knobs now = defaultKnobs;
    now[kColor] = 0.9;
    const Engine beforeCommit = e;
    e.commitHome(now);
    EXPECT_EQ(e.home, e.lat);
    EXPECT_EQ(e.homeKnobs, now);
    EXPECT_EQ(e.homeOvr, e.ovr);
    // Only the home copy is rewritten, so nothing audible changes and no step may count as
    // changed.
    EXPECT_EQ(e.gen, beforeCommit.gen);
    EXPECT_EQ(e.undoCount, beforeCommit.undoCount);
}

namespace
{
// First played step of the line below the length whose generated gate equals on.
int findStep(const Pattern& p, bool dub, bool on)
{
    // The chord row can have its own length, so the search must stop at the length of the row it
    // reads.
    const int len = dub ? p.dubLen : p.len;
    for (int i = 0; i < len; ++i)
        if ((dub ? p.dub[size_t(i)].on : p.acid[size_t(i)].on) == on)
            return i;
    return -1;
}
} // namespace

TEST(EngineToggleStep, FlipsTheStepThroughTheSmallestOverride)
{
    struct Case
    {
        const char* name;
        bool dub;
        bool generatedOn;
        // An override of 1 forces the step on, -1 silences it and 0 leaves it to the generator.
        // Toggling a generated step that was silenced by -1 therefore goes back to 0 instead of
        // forcing 1.
        int8_t presetOverride; // override in place before the toggle
        // 1 asks for an accent, 0 for none, and -1 keeps the accent the generator gives.
        int32_t accent;
        int8_t expectOverride;
        bool expectOn;
    };
    const Case cases[] = {
        { "acid on -> off", false, true, 0, 1, -1, false },
        { "acid off -> on, hard", false, false, 0, 1, 1, true },
        { "acid off -> on, soft", false, false, 0, 0, 1, true },
        { "acid off -> on, accent as generated", false, false, 0, -1, 1, true },
        { "acid silenced by -1: clearing is enough", false, true, -1, 1, 0, true },
        { "acid forced on by +1: clearing is enough", false, false, 1, 1, 0, false },
        { "chord on -> off", true, true, 0, 1, -1, false },
        { "chord off -> on", true, false, 0, 1, 1, true },
        { "chord silenced by -1: clearing is enough", true, true, -1, 1, 0, true },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Engine e = seededEngine(11, 5150);
        // The step is looked up before the preset override goes in, so generatedOn describes the
        // generator's own gate and not the overridden one.
        const int step = findStep(playing(e), c.dub, c.generatedOn);
        ASSERT_GE(step, 0);
        // A reference into the engine, so the reads after the toggle see the new value.
        auto& row = c.dub ? e.ovr.dub : e.ovr.acid;
        row[size_t(step)] = c.presetOverride;
        e.ovr.acc[size_t(step)] = c.dub ? 1 : -1; // an acid toggle always clears it
        const int64_t genBefore = e.gen[size_t(step)];
        const Engine old = e;

        e.toggleStep(step, c.dub, defaultKnobs, c.accent);
        const Pattern p = playing(e);
        EXPECT_EQ(row[size_t(step)], c.expectOverride);
        EXPECT_EQ(c.dub ? p.dub[size_t(step)].on : p.acid[size_t(step)].on, c.expectOn);
        EXPECT_EQ(e.gen[size_t(step)], genBefore + 1);
        EXPECT_EQ(e.lat, old.lat);
        // A chord toggle must leave the acid accent override alone. For an acid step switched on
        // with a requested accent, the played accent is compared, since which override value is
        // needed depends on what the generator already gives.
        if (c.dub)
            EXPECT_EQ(e.ovr.acc[size_t(step)], 1);
        else if (!playing(old).acid[size_t(step)].on && c.accent >= 0) // switched on
            EXPECT_EQ(p.acid[size_t(step)].acc, c.accent != 0);
        else
            EXPECT_EQ(e.ovr.acc[size_t(step)], 0);
    }
}

TEST(EngineToggleStep, StepsOutsideTheRowDoNothing)
{
    // 32 is the first index past the row. Comparing whole records also catches a stray counter
    // bump or random draw.
    for (int32_t step : { -1, 32, 1000 })
    {
        Engine e = seededEngine(11, 5150);
        const Engine old = e;
        e.toggleStep(step, false, defaultKnobs, 1);
        e.toggleStep(step, true, defaultKnobs, 1);
        EXPECT_EQ(e, old) << step;
    }
}

TEST(EnginePatDistance, CountsAudibleDifferencesPerStep)
{
    struct Case
    {
        const char* name;
        std::function<void(Pattern&)> edit;
        // Acid 2 adds its own count, so a step that differs in both acid lines gives 1 without it
        // and 2 with it. Chord and sub share one count per step.
        int32_t without, with; // distance without and with acid 2
    };
    const std::vector<Case> cases = {
        { "identical", [](Pattern&) {}, 0, 0 },
        { "acid gate", [](Pattern& p) { p.acid[2].on = !p.acid[2].on; }, 1, 1 },
        { "acid note while on", [](Pattern& p) { p.acid[0].note += 1; }, 1, 1 },
        { "acid slide while on", [](Pattern& p) { p.acid[0].slide = !p.acid[0].slide; }, 1, 1 },
        { "acid note while silent", [](Pattern& p) { p.acid[1].note += 1; }, 0, 0 },
        { "acid beyond the length", [](Pattern& p) { p.acid[5].on = true; }, 0, 0 },
        { "acid 2 gate", [](Pattern& p) { p.acid2[3].on = true; }, 0, 1 },
        { "acid and acid 2 on one step", [](Pattern& p) { p.acid[2].on = true; p.acid2[2].on = true; }, 1, 2 },
        { "chord spread while on", [](Pattern& p) { p.dub[0].spreadOct = 1; }, 1, 1 },
        { "chord and sub on one step count once", [](Pattern& p) { p.dub[1].on = true; p.bass[1].on = false; }, 1, 1 },
        { "sub degree while on", [](Pattern& p) { p.bass[0].degree = 4; }, 1, 1 },
        { "sub length does not count", [](Pattern& p) { p.bass[0].len = 3; }, 0, 0 },
        { "chord beyond its length", [](Pattern& p) { p.dub[3].on = true; }, 0, 0 },
    };
    Pattern a;
    // The two lengths differ on purpose: step 3 is still inside the acid row but already past the
    // chord row, so an edit to dub[3] must not count. Acid step 0 sounds and step 1 is silent,
    // which gives the note edits one audible and one inaudible place.
    a.len = 4;
    a.dubLen = 3;
    a.acid[0] = { true, 2, 0, false, false };
    a.acid[1] = { false, 1, 0, false, false };
    a.dub[0] = { true, 3, 0 };
    a.bass[0] = { true, 0, 2, 0 };
    a.bass[1] = { true, 0, 2, 0 };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Pattern b = a;
        c.edit(b);
        EXPECT_EQ(Engine::patDistance(a, b, false), c.without);
        EXPECT_EQ(Engine::patDistance(a, b, true), c.with);
    }
}

namespace
{
// Counts the latent values that differ from home and, if a list is passed, appends their
// positions. Exact comparison works because pulling back restores the home value itself, not
// something near it.
uint32_t differingPairsOf(const Engine& e, std::vector<std::pair<int, int>>* pairs = nullptr)
{
    uint32_t n = 0;
    for (int i = 0; i < numSteps; ++i)
        for (int f = 0; f < numFields; ++f)
            if (e.lat[i][f] != e.home[i][f])
            {
                ++n;
                if (pairs)
                    pairs->push_back({ i, f });
            }
    return n;
}
} // namespace

TEST(EngineDrift, NoDriftDrawsOnceAndChangesNothing)
{
    Engine e = seededEngine(21, 2121);
    const Engine old = e;
    e.driftTick(defaultKnobs, true, 0.0, 1.0, 16);
    EXPECT_EQ(e.rng, rngAfter(old.rng, 1));
    // The one draw is undone so that the whole record can be compared, which proves that nothing
    // but the random state moved.
    e.rng = old.rng;
    EXPECT_EQ(e, old);
}

TEST(EngineDrift, AtHomeItWandersWithinTheSpanAndItsFields)
{
    struct Case
    {
        int32_t span;
        bool withAcid2;
        uint32_t editable; // steps the edits may reach
    };
    // A span of 0 is treated as 1, so step 0 stays within reach.
    const Case cases[] = { { 1, false, 1 }, { 8, true, 8 }, { 32, false, 32 }, { 32, true, 32 }, { 0, false, 1 } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "span " << c.span << " acid2 " << c.withAcid2);
        uint32_t fieldsSeen = 0;
        for (uint32_t state = 1; state <= 20; ++state)
        {
            Engine e = seededEngine(state * 7919u, state);
            const Engine old = e;
            // Full gravity cannot pull back at distance 0: the pattern must still move.
            e.driftTick(defaultKnobs, c.withAcid2, 1.0, 1e9, c.span);
            EXPECT_EQ(e.home, old.home);
            EXPECT_NE(e.lat, old.lat);
            EXPECT_EQ(stepsFrom(changedSteps(old.lat, e.lat), c.editable), 0u);
            // One tick touches only some fields, so they are gathered over twenty runs before
            // asking whether acid 2 was ever reached.
            fieldsSeen |= changedFields(old.lat, e.lat);
        }
        // Both masks hold only while the six acid 2 fields, and likewise the three percussion
        // fields, keep consecutive numbers starting at fOn2 and fHat.
        const uint32_t acid2Fields = 0x3Fu << fOn2;
        const uint32_t percFields = 7u << fHat;
        EXPECT_EQ(fieldsSeen & percFields, 0u);
        if (c.withAcid2)
            EXPECT_NE(fieldsSeen & acid2Fields, 0u);
        else
            EXPECT_EQ(fieldsSeen & acid2Fields, 0u);
    }
}

TEST(EngineDrift, AtHomeNoPullBackIsDrawn)
{
    // drift 1/3 gives exactly one event; at distance 0 it is a wander of four draws per try.
    for (uint32_t state = 1; state <= 20; ++state)
    {
        Engine e = seededEngine(state * 31u, state);
        const Engine old = e;
        e.driftTick(defaultKnobs, false, 1.0 / 3.0, 1.0, 16);
        const int64_t tries = genSum(e) - genSum(old);
        ASSERT_GE(tries, 1);
        // The leading 1 is the draw a tick spends even without drift. Two tries thus give 1 + 8 =
        // 9 draws, and an extra draw to choose between wandering and pulling back would break the
        // equality.
        EXPECT_EQ(e.rng, rngAfter(old.rng, uint32_t(1 + 4 * tries))) << state;
    }
}

TEST(EngineDrift, FullGravityPullsBackTowardsHome)
{
    for (uint32_t state = 1; state <= 20; ++state)
    {
        SCOPED_TRACE(state);
        Engine e = seededEngine(state * 104729u, state + 100);
        for (int i = 0; i < 12; ++i)
            e.mutate(defaultKnobs, 16);
        // The target combines the home latents with the current overrides, so the distance
        // measures only what the latents changed, which is the part a pull back can undo.
        const Pattern target = computePattern(e.home, defaultKnobs, &e.ovr);
        const int32_t d0 = Engine::patDistance(playing(e), target, false);
        // The start must be audibly away from home, since at distance 0 drift wanders even under
        // full gravity.
        ASSERT_GT(d0, 0);
        std::vector<std::pair<int, int>> before;
        differingPairsOf(e, &before);
        const Engine old = e;

        e.driftTick(defaultKnobs, false, 1.0, 1e9, 16);
        EXPECT_LT(Engine::patDistance(playing(e), target, false), d0);
        EXPECT_EQ(e.home, old.home);
        // Pulling back only restores home values; it never invents new differences.
        std::vector<std::pair<int, int>> after;
        differingPairsOf(e, &after);
        // The count must fall, and the pairs still listed must keep their old values, so a pull
        // back may only copy home values and not move a latent partway.
        EXPECT_LT(after.size(), before.size());
        for (const auto& pr : after)
            EXPECT_EQ(e.lat[pr.first][pr.second], old.lat[pr.first][pr.second]);
    }
}

TEST(EngineSlots, SaveRecallAndClear)
{
    Engine e = seededEngine(1, 10);
    Knobs k = defaultKnobs;
    k[kScale] = 2;
    e.ovr.acid[0] = 1;
    // Copied before saving, because saveSlot also sets the active slot.
    const Engine saved = e;
    ASSERT_TRUE(e.saveSlot(4, k));
    EXPECT_EQ(e.slots[4], (Slot { true, saved.seed, saved.home, saved.lat, saved.homeKnobs, k, saved.homeOvr, saved.ovr }));
    EXPECT_EQ(e.active, 4);
    EXPECT_FALSE(e.saveSlot(8, k));
    EXPECT_FALSE(e.saveSlot(-1, k));

    // The new pattern clears the active slot, so the 4 seen later can only come from the recall.
    e.regen(20, defaultKnobs);
    e.pendingSlot = 4;
    ASSERT_TRUE(e.recallSlot(4));
    EXPECT_EQ(e.seed, saved.seed);
    EXPECT_EQ(e.lat, saved.lat);
    EXPECT_EQ(e.ovr, saved.ovr);
    EXPECT_EQ(e.pendingKnobs, k);
    EXPECT_TRUE(e.pendingKnobsValid && e.pendingKnobsPush);
    EXPECT_EQ(e.active, 4);
    EXPECT_EQ(e.pendingSlot, -1);

    // A refused recall, whether the slot is unused or out of range, must leave the record exactly
    // as it was.
    const Engine beforeBad = e;
    EXPECT_FALSE(e.recallSlot(5)); // unused
    EXPECT_FALSE(e.recallSlot(12));
    EXPECT_EQ(e, beforeBad);

    // The slot is both active and pending here, and clearing it has to drop both references so
    // that neither points at an empty slot.
    e.pendingSlot = 4;
    e.clearSlot(4);
    EXPECT_FALSE(e.slots[4].used);
    EXPECT_EQ(e.active, -1);
    EXPECT_EQ(e.pendingSlot, -1);
    EXPECT_EQ(e.lat, saved.lat) << "the pattern keeps playing";
}

TEST(EngineChain, SkipsUnusedSlotsAndRecallsWithoutUndo)
{
    Engine e = seededEngine(1, 10);
    e.saveSlot(0, defaultKnobs);
    e.regen(11, defaultKnobs);
    e.saveSlot(5, defaultKnobs);
    e.chain[0] = 0;
    e.chain[1] = 3; // unused
    e.chain[2] = 5;
    e.chainLen = 3;

    std::vector<int32_t> played;
    for (int loop = 0; loop < 6; ++loop)
    {
        // chainStep only arms the recall; applyPending then performs it. The morph length of 0
        // makes the slot arrive at once, so active can be read in the same loop.
        const bool armed = e.chainStep(true, 1);
        ASSERT_TRUE(armed);
        e.applyPending(defaultKnobs, 0, true);
        played.push_back(e.active);
    }
    EXPECT_EQ(played, (std::vector<int32_t> { 0, 5, 0, 5, 0, 5 }));
    // Chain recalls add no undo entries, so a running chain does not push the player's own edits
    // out of the ring.
    EXPECT_EQ(e.undoCount, 0);

    // Two loops per entry: a recall every other pattern start.
    Engine two = e;
    // Position -1 means before the first entry, so the next step starts the chain at entry 0 with
    // a fresh loop count.
    two.chainPos = -1;
    two.chainBars = 0;
    std::vector<bool> arms;
    for (int loop = 0; loop < 4; ++loop)
    {
        arms.push_back(two.chainStep(true, 2));
        two.applyPending(defaultKnobs, 0, true);
    }
    EXPECT_EQ(arms, (std::vector<bool> { true, false, true, false }));

    // A pending action holds the chain; switching it off rewinds.
    e.pendingKind = pendingHome;
    EXPECT_FALSE(e.chainStep(true, 1));
    EXPECT_EQ(e.pendingKind, pendingHome);
    // Switching off rewinds even while the pending action from above is still waiting.
    EXPECT_FALSE(e.chainStep(false, 1));
    EXPECT_EQ(e.chainPos, -1);
    EXPECT_EQ(e.chainBars, 0);

    // Entries naming impossible slots are skipped, not read.
    Engine bad = seededEngine(1, 10);
    bad.chain[0] = -3;
    bad.chain[1] = 9;
    bad.chainLen = 2;
    // With no playable entry the search has to end and arm nothing, instead of circling through
    // the chain.
    EXPECT_FALSE(bad.chainStep(true, 1));
    EXPECT_EQ(bad.pendingKind, pendingNone);
}
