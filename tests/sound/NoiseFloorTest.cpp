/*
 * Checks the noise floor's crackle count, its silence at zero and its match with a plain reference
 * model, then the timing of the ensemble's wet taps. The reference and the real noise floor run
 * side by side on the same amounts, and their outputs are compared sample by sample. That works
 * only while both draw the same random numbers in the same order.
 */
#include "sound/Ensemble.h"
#include "sound/NoiseFloor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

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
        // Amount 0.25 gives 5 crackles a second, so 500 in all, give or take 89; amount 1 gives
        // 1400, give or take 150.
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

namespace
{
// The noise floor as it runs every crackle's tail out to the end: what NoiseFloor approximates
// when it puts a tail below 1e-9 to 0.
struct ExactNoiseFloor
{
    XorShift32 rng {};
    Biquad hiss[2], crackleLowPass;
    double average[2] {}, crackle = 0.0, sr;
    explicit ExactNoiseFloor(double rate) : sr(rate)
    {
        for (auto& f : hiss)
            f.setLowPass(6000.0, 0.7071, sr);
        crackleLowPass.setLowPass(2500.0, 0.9, sr);
    }
    NoiseFloor::Frame process(double amount)
    {
        // Returns before any random draw or filter step, so all state stays frozen while the
        // amount is off and resumes from there. The negated test also sends NaN this way.
        if (!(amount > 0.0001))
            return {};
        double h[2];
        for (int c = 0; c < 2; ++c)
        {
            const double lp = hiss[c].process(rng.nextBipolar());
            // Subtracting this slow average from the low-passed noise removes its drift, leaving a
            // band of hiss for each channel.
            average[c] += (lp - average[c]) * 0.01;
            h[c] = lp - average[c];
        }
        // A rate per second divided by the sample rate is the chance per sample: 14 a second at
        // 48000 Hz is about 0.0003. This draw happens at every active sample, but the two below
        // only when a crackle starts, so the order of draws matters.
        if (rng.nextUnit() < noiseCrackleRate(amount) / sr)
        {
            const double r1 = rng.nextBipolar();
            const double r2 = rng.nextUnit();
            // Scales the start level by 0.4 to 1. From a level of 1, the factor 0.3 per sample
            // takes 18 samples to fall below 1e-9.
            crackle = r1 * (0.4 + 0.6 * r2);
        }
        else
            crackle *= 0.3;
        const double k = crackleLowPass.process(crackle);
        const double g = noiseHissGain(amount);
        // Both channels share one crackle, slightly louder on the left, while each has its own
        // hiss.
        return { 0.25 * k * amount + g * h[0], 0.2 * k * amount + g * h[1] };
    }
};
} // namespace

// Cutting the crackles' tails keeps every sample within 1e-9 of the exact noise floor (below
// -180 dB) with the same crackles, for steady amounts and for one that moves and switches off.
TEST(NoiseFloor, WithinOnePartIn1e9OfTheFullTails)
{
    struct Case
    {
        const char* what;
        double (*amount)(int i, double sr);
    };
    const Case cases[] = {
        { "0.3", [](int, double) { return 0.3; } },
        { "1", [](int, double) { return 1.0; } },
        { "a slow sine through 0", [](int i, double sr) { return std::max(0.0, std::sin(twoPi * 0.3 * i / sr)); } },
    };
    for (const double sr : { 44100.0, 48000.0 })
        for (const Case& k : cases)
        {
            NoiseFloor n;
            n.prepare(sr);
            ExactNoiseFloor e(sr);
            double worst = 0.0, peak = 0.0;
            // Ten seconds cover three cycles of the 0.3 Hz sine, so the amount switches off and on
            // again several times.
            for (int i = 0; i < static_cast<int>(10.0 * sr); ++i)
            {
                const double a = k.amount(i, sr);
                const NoiseFloor::Frame f = n.process(a), g = e.process(a);
                worst = std::max({ worst, std::abs(f.left - g.left), std::abs(f.right - g.right) });
                peak = std::max(peak, std::abs(g.left));
            }
            EXPECT_LT(worst, 1e-9) << k.what << " at " << sr;
            // Without this check, two silent outputs would pass the comparison.
            EXPECT_GT(peak, 0.01) << k.what << ": crackles heard";
            std::printf("amount %-22s %6.0f Hz: largest difference %.2e\n", k.what, sr, worst);
        }
}

TEST(Ensemble, WetTapsAtTwelveToSixteenMillisecondsAndDryLowered)
{
    const double sr = 48000.0;
    Ensemble e;
    e.prepare(sr);
    // Zero stands for "not found yet"; a tap that never sounds keeps it and fails the lower bound
    // below.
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
    // At 48000 Hz the first wet sample must fall between about 411 and 597.
    EXPECT_LE(static_cast<double>(firstLeft), 0.0124 * sr + 2.0);
    EXPECT_EQ(firstLeft, firstRight);
}
