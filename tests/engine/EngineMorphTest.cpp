// The slot morph: latents and continuous knobs glide, the other knobs switch halfway, the target
// overrides arrive at the end.
#include "EngineTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace talvek;
using namespace talvek::test;

namespace
{
// Checks how a recall glides from one pattern to another. The helper leaves an engine at the start
// of a two-loop morph towards slot 3, with latents, knobs and overrides that differ between the
// two ends. The tests then call morphStep with a progress value and compare the result against the
// morph fields of a copy taken before the call. Progress comes first from tables, then from a
// simulated step playback that counts loops itself.
Engine morphingEngine()
{
    Engine e = seededEngine(33, 1000);
    Knobs target = defaultKnobs;
    target[kDensity] = 0.8;
    target[kGate] = 1.0;
    target[kFeel] = 3;
    target[kRoot] = 2;
    Engine src = e;
    src.regen(2000, defaultKnobs);
    src.ovr.acid[7] = -1;
    e.slots[3] = Slot { true, src.seed, src.home, src.lat, src.homeKnobs, target, src.homeOvr, src.ovr };
    // The playing overrides get a dub edit and the slot an acid edit, so the checks can tell
    // whether the overrides have already been exchanged.
    e.ovr.dub[0] = 1;
    Knobs from = defaultKnobs;
    from[kDensity] = 0.2;
    e.pendingKind = pendingRecall;
    e.pendingSlot = 3;
    e.applyPending(from, 2, true);
    return e;
}
} // namespace

TEST(EngineMorph, GlidesLatentsAndContinuousKnobsAndSwitchesTheRestHalfway)
{
    struct Case
    {
        double t;
        double density, gate;
        double feel, root;
        bool done;
    };
    const double g0 = defaultKnobs[kGate]; // a parameter default, single precision
    // The rows at 0.49 and 0.5 straddle the switch: density glides from 0.494 to 0.5, while feel
    // jumps from 0 to 3 and root from 9 to 2.
    const Case cases[] = {
        { 0.0, 0.2, g0, 0, 9, false },
        { 0.49, 0.2 + (0.8 - 0.2) * 0.49, g0 + (1.0 - g0) * 0.49, 0, 9, false },
        { 0.5, 0.5, g0 + (1.0 - g0) * 0.5, 3, 2, false },
        { 1.0, 0.8, 1.0, 3, 2, true },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.t);
        Engine e = morphingEngine();
        ASSERT_TRUE(e.morphing);
        const Engine old = e;
        e.morphStep(c.t);

        EXPECT_DOUBLE_EQ(e.pendingKnobs[kDensity], c.density);
        EXPECT_DOUBLE_EQ(e.pendingKnobs[kGate], c.gate);
        EXPECT_EQ(e.pendingKnobs[kFeel], c.feel);
        EXPECT_EQ(e.pendingKnobs[kRoot], c.root);
        EXPECT_TRUE(e.pendingKnobsValid && e.pendingKnobsPush);
        for (int i = 0; i < numSteps; ++i)
        {
            for (int f = 0; f < numFields; ++f)
            {
                const double a = old.morphFrom[i][f], b = old.morphTo[i][f];
                ASSERT_DOUBLE_EQ(e.lat[i][f], a + (b - a) * c.t);
            }
        }
        EXPECT_EQ(e.morphing, !c.done);
        if (c.done)
        {
            EXPECT_EQ(e.lat, old.morphTo);
            EXPECT_EQ(e.pendingKnobs, old.morphToKnobs);
            EXPECT_EQ(e.ovr, old.morphOvr);
            // Arrival adds one change count per step; before it, the counters must not move
            // although the latents already do.
            EXPECT_EQ(genSum(e), genSum(old) + numSteps);
        }
        else
        {
            EXPECT_EQ(e.ovr, old.ovr);
            EXPECT_EQ(e.gen, old.gen);
        }
    }
}

TEST(EngineMorph, OutOfRangeProgressAndIdleEngine)
{
    // Beyond 1, or undefined because the morph length went to 0, the target arrives.
    for (double t : { 1.5, std::numeric_limits<double>::infinity(), std::nan("") })
    {
        Engine e = morphingEngine();
        const Engine old = e;
        e.morphStep(t);
        EXPECT_FALSE(e.morphing) << t;
        EXPECT_EQ(e.lat, old.morphTo) << t;
    }
    Engine before = morphingEngine();
    Engine e = before;
    // Negative progress is held at 0, so the latents equal the starting ones exactly and the morph
    // stays active.
    e.morphStep(-3.0);
    EXPECT_EQ(e.lat, before.morphFrom);
    EXPECT_TRUE(e.morphing);

    Engine idle = seededEngine(1, 2);
    const Engine old = idle;
    idle.morphStep(0.5);
    EXPECT_EQ(idle, old);
}

TEST(EngineMorph, PlaybackProgressReachesTheTargetAfterItsLoops)
{
    // Step playback: t = (loops - morphStart - 1 + step / len) / morphBars, loops counted up at
    // each pattern start after the pending action ran.
    Engine e = morphingEngine();
    const int len = 16;
    int loopsToArrive = 0;
    for (int loop = 0; loop < 4 && e.morphing; ++loop)
    {
        ++e.loops;
        ++loopsToArrive;
        // With two loops and 16 steps, the last step of loop two gives (1 + 15/16) / 2 = 0.96875,
        // and the next loop's first step gives 2 / 2 = 1.
        for (int s = 0; s < len && e.morphing; ++s)
            e.morphStep((double(e.loops - e.morphStart - 1) + double(s) / len) / e.morphBars);
        if (loop == 1)
        {
            ASSERT_TRUE(e.morphing) << "still gliding on the last step of loop two";
        }
    }
    // The morph of two loops lands on the first step of the third.
    EXPECT_EQ(loopsToArrive, 3);
    EXPECT_FALSE(e.morphing);
}
