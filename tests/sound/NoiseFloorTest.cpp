#include "sound/Ensemble.h"
#include "sound/NoiseFloor.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace talvek::dsp;

TEST(NoiseFloor, CracklesAtTwoPlusTwelveTimesTheAmountPerSecond)
{
    for (const double amount : { 0.25, 1.0 })
    {
        NoiseFloor n;
        n.prepare(48000.0);
        const double seconds = 100.0;
        double peak = 0.0;
        for (int i = 0; i < static_cast<int>(seconds * 48000.0); ++i)
        {
            const NoiseFloor::Frame f = n.process(amount);
            peak = std::max(peak, std::abs(f.left));
        }
        const double expected = (2.0 + 12.0 * amount) * seconds;
        // Poisson count: four standard deviations.
        EXPECT_NEAR(static_cast<double>(n.cracklesStarted()), expected, 4.0 * std::sqrt(expected));
        EXPECT_GT(peak, 0.01);
        EXPECT_LT(peak, 0.5);
    }
}

TEST(NoiseFloor, SilentAndIdleAtZero)
{
    NoiseFloor n;
    n.prepare(44100.0);
    for (int i = 0; i < 44100; ++i)
    {
        const NoiseFloor::Frame f = n.process(0.0);
        ASSERT_EQ(f.left, 0.0);
        ASSERT_EQ(f.right, 0.0);
    }
    EXPECT_EQ(n.cracklesStarted(), 0u);
}

TEST(Ensemble, WetTapsAtTwelveToSixteenMillisecondsAndDryLowered)
{
    const double sr = 48000.0;
    Ensemble e;
    e.prepare(sr);
    size_t firstLeft = 0, firstRight = 0;
    for (size_t i = 0; i < static_cast<size_t>(0.03 * sr); ++i)
    {
        const Ensemble::Frame f = e.process(i == 0 ? 1.0 : 0.0, 1.0);
        if (i == 0)
        {
            EXPECT_DOUBLE_EQ(f.dry, 0.6);
        }
        if (firstLeft == 0 && std::abs(f.wetLeft) > 1e-6)
            firstLeft = i;
        if (firstRight == 0 && std::abs(f.wetRight) > 1e-6)
            firstRight = i;
    }
    // The earliest tap sits near 12 ms minus its 3.4 ms modulation depth, on both sides.
    EXPECT_GE(static_cast<double>(firstLeft), 0.0086 * sr - 2.0);
    EXPECT_LE(static_cast<double>(firstLeft), 0.0124 * sr + 2.0);
    EXPECT_EQ(firstLeft, firstRight);
}
