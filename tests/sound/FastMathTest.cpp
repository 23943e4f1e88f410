// The cheap tanh, sin, exp2 and log2 against libm: each inside the error bound its comment states,
// over its stated range on a dense grid and at the edges, with the shape the callers rely on
// (odd, monotonic, bounded, exact zeros and powers of two). The largest errors seen are printed.

#include "sound/FastMath.h"

#include "sound/Dsp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <utility>
#include <cmath>
#include <cstdio>
#include <limits>

using namespace talvek::dsp;

namespace
{
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double aNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double denormal = std::numeric_limits<double>::denorm_min();

// Largest |approx - exact| / |exact| over [from, to] in steps of step; also the worst point.
template <typename Approx, typename Exact>
double worstRelative(Approx approx, Exact exact, double from, double to, double step, double& where)
{
    double worst = 0.0;
    const auto n = static_cast<long>((to - from) / step);
    for (long i = 0; i <= n; ++i)
    {
        const double x = from + static_cast<double>(i) * step;
        const double e = exact(x);
        if (e == 0.0)
            continue;
        const double err = std::abs(approx(x) - e) / std::abs(e);
        if (err > worst)
        {
            worst = err;
            where = x;
        }
    }
    return worst;
}
} // namespace

TEST(FastTanh, WithinItsRelativeBoundForEveryInput)
{
    const auto approx = [](double x) { return fastTanh(x); };
    const auto exact = [](double x) { return std::tanh(x); };
    double where = 0.0;
    // Dense through the curve and its clamp, then past it where the shape is flat.
    const double dense = worstRelative(approx, exact, -10.0, 10.0, 1.0e-5, where);
    std::printf("fastTanh: max relative error %.3g at %.6g on [-10, 10]\n", dense, where);
    EXPECT_LE(dense, 4.0e-6);
    EXPECT_LE(worstRelative(approx, exact, -1000.0, 1000.0, 0.37, where), 4.0e-6);
    const double small = worstRelative(approx, exact, -1.0, 1.0, 1.0e-6, where);
    std::printf("fastTanh: max relative error %.3g at %.6g on [-1, 1]\n", small, where);
    EXPECT_LE(small, 1.0e-15);

    // Tiny inputs, decade by decade down to the denormals: tanh x is x there.
    for (double x = 1.0e-320; x < 1.0; x *= 7.3)
    {
        EXPECT_LE(std::abs(fastTanh(x) - std::tanh(x)), 1.0e-15 * std::tanh(x)) << x;
        EXPECT_EQ(fastTanh(-x), -fastTanh(x)) << x;
    }
}

TEST(FastTanh, EdgesAsTheSaturatorsNeedThem)
{
    struct Case
    {
        const char* name;
        double x, expected, tolerance;
    };
    const double top = std::tanh(7.0);
    const Case cases[] = {
        { "zero", 0.0, 0.0, 0.0 },
        { "smallest denormal is returned as it is", denormal, denormal, 0.0 },
        { "at the clamp", 7.0, top, 4.0e-6 },
        { "past the clamp", 30.0, 1.0, 4.0e-6 },
        { "huge", 1.0e300, 1.0, 4.0e-6 },
        { "+inf", inf, 1.0, 4.0e-6 },
        { "-inf", -inf, -1.0, 4.0e-6 },
        { "max double", -std::numeric_limits<double>::max(), -1.0, 4.0e-6 },
    };
    for (const auto& c : cases)
        EXPECT_NEAR(fastTanh(c.x), c.expected, c.tolerance) << c.name;
    EXPECT_TRUE(std::signbit(fastTanh(-0.0)));
    EXPECT_TRUE(std::isnan(fastTanh(aNaN))); // a filter's non-finite check must still see it
    EXPECT_TRUE(std::isnan(fastTanh(-aNaN)));
}

TEST(FastTanh, OddNonDecreasingAndBelowOne)
{
    double previous = -1.0;
    for (long i = -2000000; i <= 2000000; ++i)
    {
        const double x = static_cast<double>(i) * 5.0e-6; // [-10, 10]
        const double y = fastTanh(x);
        ASSERT_EQ(fastTanh(-x), -y) << x;
        ASSERT_GE(y, previous) << x;
        ASSERT_LT(std::abs(y), 1.0) << x;
        previous = y;
    }
}

TEST(FastSinTurns, WithinItsAbsoluteBoundOverPhases)
{
    double worst = 0.0, where = 0.0;
    // [0, 1) is what an advancing phase holds; the wider span checks the reduction.
    for (long i = -3000000; i <= 3000000; ++i)
    {
        const double p = static_cast<double>(i) * 1.0e-6;
        const double err = std::abs(fastSinTurns(p) - std::sin(twoPi * p));
        if (err > worst)
        {
            worst = err;
            where = p;
        }
    }
    std::printf("fastSinTurns: max absolute error %.3g at %.6g on [-3, 3]\n", worst, where);
    EXPECT_LE(worst, 4.0e-9);
    // Phases far out still reduce exactly: compare with the same phase taken back to [0, 1).
    for (double p = 1.0; p < 1.0e15; p *= 3.7)
        EXPECT_LE(std::abs(fastSinTurns(p + 0.125) - std::sin(twoPi * (p + 0.125 - std::floor(p + 0.125)))), 4.0e-9) << p;

    // Near the zeros the error shrinks with the value (down to the denormals): relative there.
    double worstNearZero = 0.0;
    for (double p = 1.0e-300; p < 1.0e-3; p *= 1.9)
        for (double base : { 0.0, 0.5, 1.0 })
        {
            const double q = base + p;
            const double d = q - base; // exact: what is left of p past the zero
            if (d == 0.0)
                continue;
            const double exact = (base == 0.5 ? -1.0 : 1.0) * std::sin(twoPi * d);
            worstNearZero = std::max(worstNearZero, std::abs(fastSinTurns(q) - exact) / std::abs(exact));
        }
    std::printf("fastSinTurns: max relative error %.3g just past 0, 1/2 and 1 turn\n", worstNearZero);
    EXPECT_LE(worstNearZero, 1.0e-8);
}

TEST(FastSinTurns, ZerosPeaksAndNonFinite)
{
    struct Case
    {
        const char* name;
        double p, expected, tolerance;
    };
    const Case cases[] = {
        { "0", 0.0, 0.0, 0.0 },
        { "half turn", 0.5, 0.0, 0.0 },
        { "whole turn", 1.0, 0.0, 0.0 },
        { "minus half turn", -0.5, 0.0, 0.0 },
        { "two turns", 2.0, 0.0, 0.0 },
        { "quarter", 0.25, 1.0, 4.0e-9 },
        { "three quarters", 0.75, -1.0, 4.0e-9 },
        { "minus a quarter", -0.25, -1.0, 4.0e-9 },
        { "smallest denormal", denormal, twoPi * denormal, denormal },
    };
    for (const auto& c : cases)
        EXPECT_NEAR(fastSinTurns(c.p), c.expected, c.tolerance) << c.name;
    EXPECT_TRUE(std::isnan(fastSinTurns(aNaN)));
    EXPECT_TRUE(std::isnan(fastSinTurns(inf)));
    EXPECT_TRUE(std::isnan(fastSinTurns(-inf)));
}

TEST(FastSinTurns, OddBoundedAndMonotonicOnEachHalf)
{
    // Rising on [-1/4, 1/4], falling on [1/4, 3/4]: an LFO sweeps without wobbles.
    double previous = -2.0;
    for (long i = -250000; i <= 250000; ++i)
    {
        const double p = static_cast<double>(i) * 1.0e-6;
        const double y = fastSinTurns(p);
        ASSERT_EQ(fastSinTurns(-p), -y) << p;
        ASSERT_LE(std::abs(y), 1.0 + 4.0e-9) << p;
        ASSERT_GE(y, previous) << p;
        previous = y;
    }
    previous = 2.0;
    for (long i = 250000; i <= 750000; ++i)
    {
        const double p = static_cast<double>(i) * 1.0e-6;
        const double y = fastSinTurns(p);
        ASSERT_LE(std::abs(y), 1.0 + 4.0e-9) << p;
        ASSERT_LE(y, previous) << p;
        previous = y;
    }
}

TEST(FastExp2, WithinItsRelativeBoundOverTheExponentRange)
{
    const auto approx = [](double x) { return fastExp2(x); };
    const auto exact = [](double x) { return std::exp2(x); };
    double where = 0.0;
    // Dense where coefficients live (a cutoff's octaves, a knob's curve), then the whole range.
    const double dense = worstRelative(approx, exact, -20.0, 20.0, 1.0e-5, where);
    std::printf("fastExp2: max relative error %.3g at %.6g on [-20, 20]\n", dense, where);
    EXPECT_LE(dense, 1.0e-8);
    const double wide = worstRelative(approx, exact, -1022.0, 1023.0, 0.0137, where);
    std::printf("fastExp2: max relative error %.3g at %.6g on [-1022, 1023]\n", wide, where);
    EXPECT_LE(wide, 1.0e-8);
}

TEST(FastExp2, ExactPowersOfTwoAndHeldEnds)
{
    for (int n = -1022; n <= 1023; ++n)
        ASSERT_EQ(fastExp2(static_cast<double>(n)), std::ldexp(1.0, n)) << n;
    struct Case
    {
        const char* name;
        double x, expected;
    };
    const Case cases[] = {
        { "-0", -0.0, 1.0 },
        { "smallest denormal", denormal, 1.0 },
        { "below the range", -1500.0, std::ldexp(1.0, -1022) },
        { "-inf", -inf, std::ldexp(1.0, -1022) },
        { "above the range", 1500.0, std::ldexp(1.0, 1023) },
        { "+inf", inf, std::ldexp(1.0, 1023) },
    };
    for (const auto& c : cases)
        EXPECT_EQ(fastExp2(c.x), c.expected) << c.name;
    EXPECT_TRUE(std::isnan(fastExp2(aNaN))); // a cutoff from a bad note must still look bad
}

TEST(FastExp2, IncreasingAcrossTheStepsBetweenOctaves)
{
    double previous = 0.0;
    for (long i = -2000000; i <= 2000000; ++i)
    {
        const double x = static_cast<double>(i) * 1.0e-5; // [-20, 20], through every half-octave seam
        const double y = fastExp2(x);
        ASSERT_GT(y, previous) << x;
        previous = y;
    }
}

TEST(FastLog2, WithinItsRelativeBoundForLevels)
{
    const auto approx = [](double x) { return fastLog2(x); };
    const auto exact = [](double x) { return std::log2(x); };
    double where = 0.0;
    // Dense over the levels a peak meter sees (-12 dBFS and up), then decade by decade.
    const double dense = worstRelative(approx, exact, 0.25, 8.0, 1.0e-6, where);
    std::printf("fastLog2: max relative error %.3g at %.6g on [0.25, 8]\n", dense, where);
    EXPECT_LE(dense, 3.0e-9);
    double wide = 0.0;
    for (double x = std::ldexp(1.0, -1022); x < 1.0e300; x *= 1.0137)
        wide = std::max(wide, std::abs(fastLog2(x) - std::log2(x)));
    std::printf("fastLog2: max absolute error %.3g on [2^-1022, 1e300]\n", wide);
    EXPECT_LE(wide, 1.1e-9);
}

TEST(FastLog2, ExactPowersOfTwoIncreasingAndNonFinite)
{
    for (int n = -1022; n <= 1023; ++n)
        ASSERT_EQ(fastLog2(std::ldexp(1.0, n)), static_cast<double>(n)) << n;
    double previous = -inf;
    for (long i = 0; i <= 1000000; ++i)
    {
        const double x = 0.25 + static_cast<double>(i) * 7.75e-6; // [0.25, 8], through 0.5, 1, 2, 4
        const double y = fastLog2(x);
        ASSERT_GT(y, previous) << x;
        previous = y;
    }
    EXPECT_TRUE(std::isnan(fastLog2(aNaN)));
    EXPECT_TRUE(std::isnan(fastLog2(inf)));
}

// The drums run their oscillators two frames at a time; a pair must give, lane by lane, the
// very bits the single call gives, or the lane-by-lane render would depend on the pairing.
TEST(FastSinTurns, EachLaneOfAPairGivesTheSingleValue)
{
    using Pair = double __attribute__((vector_size(16)));
    const double inf = std::numeric_limits<double>::infinity();
    const double cases[] = { 0.0,   -0.0,   0.25,  0.5,    -0.5,  1.0,     0.75,   1e-300, -1e-300, 0.123456789,
                             0.9999999, 2.5, -3.3, 1e12 + 0.3, std::nan(""), inf, -inf, 0.49999999999999994 };
    for (const double a : cases)
        for (const double b : { 0.37, -0.0, a })
        {
            const Pair y = fastSinTurnsOf(Pair { a, b });
            for (const auto& [lane, p] : { std::pair { y[0], a }, std::pair { y[1], b } })
            {
                const double single = fastSinTurns(p);
                if (std::isnan(single))
                    EXPECT_TRUE(std::isnan(lane)) << p;
                else
                    EXPECT_EQ(std::bit_cast<std::uint64_t>(lane), std::bit_cast<std::uint64_t>(single)) << p;
            }
        }
}
