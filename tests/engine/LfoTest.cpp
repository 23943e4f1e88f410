/*
 * Checks lfoValue, which turns a shape, a rate and a position in loops into a value from -1 to 1,
 * and lfoOffsets, which scales two oscillators by their depths and adds them up per target. The
 * settings come from one helper that fixes full depth and the cutoff target; the offset tests then
 * overwrite what they need. Shapes are compared with values worked out by hand or taken from a
 * drawn ramp, and then tested for repetition, crossings, holding and odd positions. The
 * sample-and-hold part of lfoOffsets is compared with lfoValue itself.
 */
#include "engine/Lfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace talvek;

namespace
{
constexpr double pi = 3.141592653589793;
constexpr double inf = std::numeric_limits<double>::infinity();

// A drawn shape with distinct points: point i = (i - 7.5) / 8.
struct Ramp16
{
    double p[numLfoPoints];
    Ramp16()
    {
        // Runs from -0.9375 to 0.9375 in steps of 0.125, so reading the wrong neighbour misses by
        // far more than the tolerances.
        for (int i = 0; i < numLfoPoints; ++i)
            p[i] = (i - 7.5) / 8.0;
    }
};
// The settings take the points by pointer, so the points sit at namespace scope and outlive each
// set built on them.
const Ramp16 drawnRamp;

LfoSet set(int shape, int rate, const double* drawn = nullptr, bool steps = false)
{
    LfoSet s;
    s.shape = shape;
    s.rate = rate;
    s.target = lfoCutoff;
    s.depth = 1.0;
    s.drawn = drawn;
    s.steps = steps;
    return s;
}
} // namespace

TEST(LfoShapes, ValuesAtKnownPhases)
{
    const double* d = drawnRamp.p;
    struct Case
    {
        const char* what;
        // A rate out of range is clamped: 7 acts as 5, where x = 2 gives a ramp value of 2 × 0.25
        // - 1 = -0.5.
        int shape, rate;
        // A position in loops, divided by the rate's loops per cycle to get the phase: rate 5 is 8
        // loops, so x = 2 is a quarter cycle. Negative positions wrap, so -0.25 at one loop a
        // cycle is phase 0.75.
        double x;
        const double* drawn;
        bool steps;
        double expected;
    };
    const Case cases[] = {
        { "sine peak, 1 loop a cycle", lfoSine, 2, 0.25, nullptr, false, 1.0 },
        { "sine trough", lfoSine, 2, 0.75, nullptr, false, -1.0 },
        { "sine quarter loop a cycle", lfoSine, 0, 0.0625, nullptr, false, 1.0 },
        { "sine 8 loops a cycle", lfoSine, 5, 2.0, nullptr, false, 1.0 },
        { "sine backwards", lfoSine, 2, -0.25, nullptr, false, -1.0 },
        { "unknown shape is sine", 9, 2, 0.25, nullptr, false, 1.0 },
        { "negative shape is sine", -1, 2, 0.25, nullptr, false, 1.0 },
        { "tri at 0", lfoTri, 2, 0.0, nullptr, false, 0.0 },
        { "tri peak", lfoTri, 2, 0.25, nullptr, false, 1.0 },
        { "tri at half", lfoTri, 2, 0.5, nullptr, false, 0.0 },
        { "tri trough", lfoTri, 2, 0.75, nullptr, false, -1.0 },
        { "tri 2 loops a cycle", lfoTri, 3, 0.5, nullptr, false, 1.0 },
        { "ramp start", lfoRamp, 2, 0.0, nullptr, false, -1.0 },
        { "ramp middle", lfoRamp, 2, 0.5, nullptr, false, 0.0 },
        { "ramp three quarters", lfoRamp, 2, 0.75, nullptr, false, 0.5 },
        { "ramp backwards", lfoRamp, 2, -0.25, nullptr, false, 0.5 },
        { "ramp half loop a cycle", lfoRamp, 1, 0.375, nullptr, false, 0.5 },
        { "first S&H quarter of osc 1 is -1", lfoSampleHold, 2, 0.1, nullptr, false, -1.0 },
        { "draw without points", lfoDraw, 2, 0.3, nullptr, false, 0.0 },
        { "draw stepped holds a point", lfoDraw, 2, 3.9 / 16, d, true, d[3] },
        { "draw smooth on a point", lfoDraw, 2, 5.0 / 16, d, false, d[5] },
        { "draw smooth midway", lfoDraw, 2, 5.5 / 16, d, false, (d[5] + d[6]) / 2 },
        { "draw stepped backwards", lfoDraw, 2, -0.5 / 16, d, true, d[15] },
        { "rate 7 acts as 5", lfoRamp, 7, 2.0, nullptr, false, -0.5 },
        { "rate -1 acts as 0", lfoRamp, -1, 0.125, nullptr, false, 0.0 },
    };
    for (const auto& c : cases)
        EXPECT_NEAR(lfoValue(set(c.shape, c.rate, c.drawn, c.steps), c.x, 0), c.expected, 1e-12) << c.what;
}

TEST(LfoShapes, EveryShapeRepeatsAfterItsRate)
{
    // S&H is left out: it draws a new value every quarter cycle and never repeats.
    const double rates[] = { 0.25, 0.5, 1, 2, 4, 8 };
    for (int shape : { lfoSine, lfoTri, lfoRamp, lfoDraw })
        for (int rate = 0; rate < numLfoRates; ++rate)
            for (double x : { -3.3, -0.01, 0.0, 0.13, 0.77, 5.4 })
            {
                const LfoSet s = set(shape, rate, drawnRamp.p);
                const double v = lfoValue(s, x, 1);
                EXPECT_GE(v, -1.0);
                EXPECT_LE(v, 1.0);
                // Rounding that carried a position across the ramp's jump would break this check.
                // The only x on the jump is 0, where adding the rate is exact.
                EXPECT_NEAR(lfoValue(s, x + rates[rate], 1), v, 1e-6) << shape << " " << rate << " " << x;
            }
}

TEST(LfoShapes, SineCrossesZeroTwicePerCycle)
{
    // Sampled over 16 loops, rate index r gives 16 / lfoRates[r] cycles.
    for (int rate = 0; rate < numLfoRates; ++rate)
    {
        const LfoSet s = set(lfoSine, rate);
        int crossings = 0;
        // Starting just past 0 leaves out the crossing there, and the last sample at 16.0001 takes
        // in the one at 16. At 8 loops a cycle that counts 4, 8, 12 and 16, the expected four.
        double prev = lfoValue(s, 1e-4, 0);
        for (int i = 1; i <= 160000; ++i)
        {
            const double v = lfoValue(s, 1e-4 + i * 1e-4, 0);
            crossings += (prev < 0) != (v < 0);
            prev = v;
        }
        EXPECT_EQ(crossings, int(2 * 16 / lfoRates[rate])) << rate;
    }
}

TEST(LfoShapes, SampleAndHoldHoldsQuarters)
{
    for (int osc = 0; osc < 2; ++osc)
    {
        const LfoSet s = set(lfoSampleHold, 2);
        // Outside the range of the values, so the first quarter counts as a change.
        double previous = 2.0;
        int changes = 0;
        for (int q = -8; q < 8; ++q)
        {
            const double start = q * 0.25;
            const double v = lfoValue(s, start, osc);
            EXPECT_EQ(lfoValue(s, start + 0.1, osc), v) << osc << " " << q;
            EXPECT_EQ(lfoValue(s, start + 0.2499, osc), v) << osc << " " << q;
            changes += v != previous;
            previous = v;
        }
        // Sixteen quarters give at most 16 changes; up to two may go missing, in case neighbouring
        // draws happen to match.
        EXPECT_GE(changes, 14) << osc;
    }
    // The two oscillators hold different values.
    const LfoSet s = set(lfoSampleHold, 2);
    int same = 0;
    for (int q = 0; q < 16; ++q)
        same += lfoValue(s, q * 0.25, 0) == lfoValue(s, q * 0.25, 1);
    EXPECT_LE(same, 1);
}

TEST(LfoShapes, DrawJoinsTheLastPointToTheFirst)
{
    const double* d = drawnRamp.p;
    const LfoSet smooth = set(lfoDraw, 2, d);
    // Just below the end of the cycle the curve has nearly arrived at point 0.
    EXPECT_NEAR(lfoValue(smooth, 1.0 - 1e-9, 0), d[0], 1e-6);
    // Just past point 15 it has hardly left it; the ease is symmetric around the middle.
    EXPECT_NEAR(lfoValue(smooth, 15.0 / 16 + 1e-9, 0), d[15], 1e-6);
    // At u = 0.5 the ease would be 0.5, the same as a straight line. At 0.3 it is about 0.206,
    // which gives 0.9375 - 1.875 × 0.206, about 0.551.
    const double u = 0.3;
    const double ease = (1 - std::cos(pi * u)) * 0.5;
    EXPECT_NEAR(lfoValue(smooth, (15 + u) / 16, 0), d[15] + (d[0] - d[15]) * ease, 1e-12);
    // A tiny negative position rounds its phase up to the cycle's end: still finite, at point 0.
    EXPECT_NEAR(lfoValue(smooth, -1e-300, 0), d[0], 1e-12);
}

TEST(LfoShapes, NonFinitePositionGivesNothing)
{
    for (int shape = 0; shape < numLfoShapes; ++shape)
        for (double x : { std::nan(""), inf, -inf })
            EXPECT_EQ(lfoValue(set(shape, 2, drawnRamp.p), x, 0), 0.0) << shape;
}

TEST(LfoOffsets, DepthTargetsAndSums)
{
    struct Case
    {
        const char* what;
        double depth1;
        // A target outside 0 to 9 drops that oscillator only: in the row with target 10 the second
        // one still adds its 0.5.
        int target1;
        double depth2;
        int target2;
        LfoOffsets expected;
    };
    // Both sines at their peak (x = 0.25, one loop a cycle): each adds depth × 0.5.
    const Case cases[] = {
        { "one oscillator", 1.0, lfoReso, 0.0, lfoReso, { 0, 0.5, 0, 0, 0, 0, 0, 0, 0, 0 } },
        { "both on one target add", 1.0, lfoEnvMod, 0.5, lfoEnvMod, { 0, 0, 0, 0.75, 0, 0, 0, 0, 0, 0 } },
        { "separate targets", -1.0, lfoSend, 0.4, lfoTone, { 0, 0, 0, 0, 0, -0.5, 0, 0, 0, 0.2 } },
        { "target 10 is off", 1.0, 10, 1.0, lfoDrive, { 0, 0, 0, 0, 0, 0, 0, 0.5, 0, 0 } },
        { "target -1 is off", 1.0, -1, 0.0, lfoDrive, {} },
        { "depth 0 is off", 0.0, lfoCutoff, 1.0, lfoAcid2Cutoff, { 0, 0, 0, 0, 0, 0, 0, 0, 0.5, 0 } },
    };
    for (const auto& c : cases)
    {
        LfoSet a = set(lfoSine, 2), b = set(lfoSine, 2);
        a.depth = c.depth1;
        a.target = c.target1;
        b.depth = c.depth2;
        b.target = c.target2;
        const LfoOffsets got = lfoOffsets(a, b, 0.25);
        for (int t = 0; t < numLfoTargets; ++t)
            EXPECT_NEAR(got[std::size_t(t)], c.expected[std::size_t(t)], 1e-12) << c.what << " target " << t;
    }

    // The second oscillator's S&H uses its own sequence inside lfoOffsets too.
    LfoSet a = set(lfoSampleHold, 2), b = set(lfoSampleHold, 2);
    // The first oscillator keeps the helper's cutoff target, so the two land in separate entries
    // and can be checked one by one.
    b.target = lfoReso;
    const LfoOffsets got = lfoOffsets(a, b, 0.6);
    EXPECT_EQ(got[lfoCutoff], lfoValue(a, 0.6, 0) * 0.5);
    EXPECT_EQ(got[lfoReso], lfoValue(b, 0.6, 1) * 0.5);
}
