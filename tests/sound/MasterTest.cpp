#include "sound/Master.h"

#include "sound/Dsp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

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

namespace
{
// The compressor with libm's log10 and pow and no resting point: what Master approximates.
struct ExactMaster
{
    double attack, release, reduction = 0.0;
    explicit ExactMaster(double sr) : attack(std::exp(-1.0 / (0.004 * sr))), release(std::exp(-1.0 / (0.15 * sr))) {}
    double gain(double left, double right)
    {
        const double peak = std::max(std::abs(left), std::abs(right));
        const double y = peak < 0.25 ? 0.0 : Master::reductionDb(20.0 * std::log10(peak) + 6.0);
        reduction = y + (reduction - y) * (y > reduction ? attack : release);
        return std::pow(10.0, (1.0 - reduction) / 20.0);
    }
};
} // namespace

// The master's fast logarithm and exponential, its small gain steps and its resting point keep
// its gain within 2e-8 of the exact compressor's (below -150 dB), through bursts, silences, a
// long held compression and a peak that flickers just above the knee (where a reduction cut
// back at every sample would never build up).
TEST(Master, GainWithinTwoPartsIn1e8OfTheExactCompressor)
{
    struct Case
    {
        const char* what;
        double (*signal)(int i, double sr);
    };
    const Case cases[] = {
        { "a 110 Hz sine in 0.4 s bursts at four levels",
          [](int i, double sr) {
              const double levels[] = { 1.5, 0.0, 0.6, 0.0, 0.3, 0.0, 4.0, 0.0 };
              return levels[(i / static_cast<int>(0.4 * sr)) % 8] * std::sin(twoPi * 110.0 * i / sr);
          } },
        { "noise just above the knee, one sample in three", [](int i, double) { return i % 3 == 0 ? 0.2502 : 0.1; } },
        { "a slow swell from silence to 2",
          [](int i, double sr) { return 2.0 * std::min(1.0, i / (4.0 * sr)) * std::sin(twoPi * 50.0 * i / sr); } },
        { "a held loud tone with a slow tremolo",
          [](int i, double sr) { return (1.0 + 0.3 * std::sin(twoPi * 0.7 * i / sr)) * std::sin(twoPi * 220.0 * i / sr); } },
    };
    for (const double sr : { 44100.0, 48000.0 })
        for (const Case& k : cases)
        {
            Master m;
            m.prepare(sr);
            ExactMaster e(sr);
            double worst = 0.0;
            for (int i = 0; i < static_cast<int>(8.0 * sr); ++i)
            {
                // Below the clipper (0.8) the output is the input times the gain.
                const double x = k.signal(i, sr), probe = 1e-3;
                const double g = e.gain(x, probe);
                const Master::Frame f = m.process(x, probe);
                worst = std::max(worst, std::abs(f.right / (probe * g) - 1.0));
            }
            EXPECT_LT(worst, 2e-8) << k.what << " at " << sr;
            std::printf("%-58s %6.0f Hz: largest gain error %.2e\n", k.what, sr, worst);
        }
}

// After a loud passage and about 3.3 s below the knee, the reduction is exactly 0, and from
// then on silence comes out as exact zeros (the master's resting path) and a quiet sample gets
// the plain make-up gain.
TEST(Master, ComesToRestAfterALoudPassage)
{
    Master m;
    const double sr = 48000.0;
    m.prepare(sr);
    for (int i = 0; i < static_cast<int>(0.5 * sr); ++i)
        m.process(1.0, -1.0);
    ASSERT_GT(m.reductionNow(), 3.9);
    int rest = -1;
    for (int i = 0; i < static_cast<int>(5.0 * sr) && rest < 0; ++i)
    {
        m.process(0.1, 0.0);
        if (m.reductionNow() == 0.0)
            rest = i;
    }
    ASSERT_GE(rest, 0) << "the reduction never came to rest";
    EXPECT_NEAR(rest / sr, 0.15 * std::log(4.0 / Master::restDb), 0.01);
    const Master::Frame silent = m.process(0.0, -0.0);
    EXPECT_EQ(silent.left, 0.0);
    EXPECT_TRUE(std::signbit(silent.right));
    EXPECT_NEAR(m.process(0.1, 0.0).left, 0.1 * compressorGain(0.0), 1e-9);
    EXPECT_EQ(m.reductionNow(), 0.0);
}

TEST(Master, FastGainAndLevelAgainstLibm)
{
    double worstGain = 0.0, worstDb = 0.0;
    for (double r = -2.0; r <= 40.0; r += 1e-4)
        worstGain = std::max(worstGain, std::abs(fastCompressorGain(r) / compressorGain(r) - 1.0));
    for (double x = 0.25; x <= 64.0; x *= 1.0001)
        worstDb = std::max(worstDb, std::abs(fastLevelDb(x) - 20.0 * std::log10(x)));
    EXPECT_LT(worstGain, 1e-8);
    EXPECT_LT(worstDb, 7e-9);
    std::printf("compressor gain: largest relative error %.2e; level: %.2e dB\n", worstGain, worstDb);
}

// The block form gives the same bits as frame by frame, through silence at rest (+0 and -0),
// a burst, its release to rest and a non-finite frame, for blocks of any length.
TEST(Master, BlocksMatchFrameByFrame)
{
    const double sr = 48000.0;
    const int n = static_cast<int>(4.5 * sr);
    std::vector<double> left(static_cast<size_t>(n)), right(left.size());
    for (int i = 0; i < n; ++i)
    {
        const bool burst = i >= 1000 && i < 20000;
        left[static_cast<size_t>(i)] = burst ? 1.3 * std::sin(0.01 * i) : (i % 2 == 0 ? 0.0 : -0.0);
        right[static_cast<size_t>(i)] = burst ? 0.2 : (i > 200000 ? 1e-3 : 0.0);
    }
    left[30000] = std::nan("");
    Master one;
    one.prepare(sr);
    std::vector<double> wantL(left.size()), wantR(left.size());
    for (size_t i = 0; i < left.size(); ++i)
    {
        const Master::Frame f = one.process(left[i], right[i]);
        wantL[i] = f.left;
        wantR[i] = f.right;
    }
    for (const int block : { 1, 7, 128, 4096 })
    {
        Master m;
        m.prepare(sr);
        std::vector<double> l = left, r = right;
        for (int at = 0; at < n; at += block)
            m.process(l.data() + at, r.data() + at, std::min(block, n - at));
        EXPECT_EQ(std::memcmp(l.data(), wantL.data(), l.size() * sizeof(double)), 0) << "block " << block;
        EXPECT_EQ(std::memcmp(r.data(), wantR.data(), r.size() * sizeof(double)), 0) << "block " << block;
    }
}
