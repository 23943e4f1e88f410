#include "sound/Master.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace talvek::dsp;

TEST(Master, CompressorStaticCurve)
{
    struct Case
    {
        double x, reduction; // x = peak dBFS + 6
    };
    const Case cases[] = {
        { -20.0, 0.0 }, { -6.0, 0.0 },       { -3.0, 0.25 }, { 0.0, 1.0 },
        { 3.0, 2.25 },  { 6.0, 4.0 },        { 12.0, 8.0 },  { 5.999999, 4.0 },
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Master::reductionDb(c.x), c.reduction, 1e-5) << "x " << c.x;

    // Steady levels settle at the static gain 10^((1 - y) / 20): unity at -6 dBFS.
    for (const double peak : { 0.1, 0.5, 0.7 })
    {
        Master m;
        m.prepare(48000.0);
        Master::Frame f;
        for (int i = 0; i < 48000; ++i)
            f = m.process(peak, -peak);
        const double y = Master::reductionDb(20.0 * std::log10(peak) + 6.0);
        EXPECT_NEAR(f.left, peak * std::pow(10.0, (1.0 - y) / 20.0), 1e-9) << "peak " << peak;
        EXPECT_NEAR(f.right, -f.left, 1e-12);
    }
    Master m;
    m.prepare(48000.0);
    const double minus6 = std::pow(10.0, -6.0 / 20.0);
    for (int i = 0; i < 48000; ++i)
        m.process(minus6, minus6);
    EXPECT_NEAR(m.process(minus6, 0.0).left, minus6, 1e-9) << "-6 dBFS: 1 dB down, 1 dB up";
}

TEST(Master, CompressorAttackAndReleaseTimes)
{
    Master m;
    const double sr = 48000.0;
    m.prepare(sr);
    // 0 dBFS from silence: the reduction heads for 4 dB with the 4 ms attack.
    for (int i = 0; i < static_cast<int>(0.004 * sr); ++i)
        m.process(1.0, 1.0);
    EXPECT_NEAR(m.reductionNow(), 4.0 * (1.0 - std::exp(-1.0)), 0.01);
    for (int i = 0; i < static_cast<int>(0.1 * sr); ++i)
        m.process(1.0, 1.0);
    // Then back to silence with the 150 ms release.
    const double held = m.reductionNow();
    for (int i = 0; i < static_cast<int>(0.15 * sr); ++i)
        m.process(0.0, 0.0);
    EXPECT_NEAR(m.reductionNow(), held * std::exp(-1.0), 0.01);
}

TEST(Master, SoftClipAboveZeroPointEightNeverReachesOne)
{
    EXPECT_NEAR(Master::softClip(0.9), 0.8924234314, 1e-9);
    EXPECT_NEAR(Master::softClip(0.9), 0.8 + 0.2 * std::tanh(0.5), 1e-15);
    EXPECT_NEAR(Master::softClip(-0.9), -0.8924234314, 1e-9);
    EXPECT_EQ(Master::softClip(0.8), 0.8);
    EXPECT_EQ(Master::softClip(-0.3), -0.3);
    double previous = 0.0;
    for (double v = 0.0; v < 50.0; v += 0.001)
    {
        const double y = Master::softClip(v);
        ASSERT_LE(y, 1.0) << v;
        ASSERT_GE(y, previous) << "monotonic at " << v;
        previous = y;
    }
    EXPECT_LT(Master::softClip(1.5), 1.0);
    EXPECT_LE(Master::softClip(1e300), 1.0);
    EXPECT_GE(Master::softClip(-1e300), -1.0);
    EXPECT_TRUE(std::isnan(Master::softClip(std::nan("")))) << "left for the caller's recovery";
}
