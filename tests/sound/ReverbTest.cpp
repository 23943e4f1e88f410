#include "sound/Reverb.h"
#include "sound/Dsp.h"
#include "sound/FloatLine.h"

#include "support/AllocProbe.h"
#include "sound/Measure.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

using namespace talvek::dsp;
using namespace talvek::test;

namespace
{
// The impulse response's level (dB) in a 50 ms window at t seconds.
double levelDb(const std::vector<float>& x, double t, double sr)
{
    const auto a = static_cast<size_t>(t * sr), b = static_cast<size_t>((t + 0.05) * sr);
    return 20.0 * std::log10(rms(x, a, b));
}

// The impulse response, optionally through a low-pass so that the measurement sees the band
// the damping leaves alone.
std::vector<float> impulseResponse(Reverb& r, double seconds, double sr, double lowPassHz = 0.0)
{
    Biquad band;
    if (lowPassHz > 0.0)
        band.setLowPass(lowPassHz, 0.7071, sr);
    std::vector<float> out(static_cast<size_t>(seconds * sr));
    for (size_t i = 0; i < out.size(); ++i)
    {
        const Reverb::Output o = r.process(i == 0 ? 1.0 : 0.0);
        const double v = o.left + o.right;
        out[i] = static_cast<float>(lowPassHz > 0.0 ? band.process(v) : v);
    }
    return out;
}

// The network written the plain way: one ring of exactly its length per line with its own
// index, in double between the float lines. The reverb, all float, must stay within its stated
// error of it until it rests.
class PlainReverb
{
public:
    PlainReverb(double sampleRate, double decaySeconds, double dampingHz) : sr(sampleRate)
    {
        static constexpr double combSeconds[8] = { 0.0313, 0.0379, 0.0411, 0.0473, 0.0539, 0.0593, 0.0671, 0.0737 };
        static constexpr double allPassSeconds[4] = { 0.0047, 0.0036, 0.0127, 0.0093 };
        const auto length = [&](double s) { return std::max<size_t>(2, static_cast<size_t>(std::floor(sr * s))); };
        for (size_t i = 0; i < 8; ++i)
        {
            combs[i].line.setSize(length(combSeconds[i]));
            combs[i].gain = reverbCombGain(combs[i].line.size(), decaySeconds, sr);
        }
        for (size_t i = 0; i < 4; ++i)
            allPasses[i].line.setSize(length(allPassSeconds[i]));
        dampingCoef = 1.0 - std::exp(-twoPi * dampingHz / sr);
    }

    Reverb::Output process(double x)
    {
        for (auto& a : allPasses)
        {
            const double b = a.line.get(a.index);
            const double v = x - 0.7 * b;
            a.line.set(a.index, v);
            a.index = a.line.next(a.index);
            x = b + 0.7 * v;
        }
        const double invSqrt8 = 1.0 / std::sqrt(8.0);
        const double u = x * invSqrt8;
        double r[8], h[8];
        for (size_t i = 0; i < 8; ++i)
        {
            r[i] = combs[i].line.get(combs[i].index);
            combs[i].damp += (r[i] - combs[i].damp) * dampingCoef;
            h[i] = combs[i].damp * combs[i].gain;
        }
        for (int span = 1; span < 8; span <<= 1)
            for (int i = 0; i < 8; i += span << 1)
                for (int j = i; j < i + span; ++j)
                {
                    const double a = h[j], b = h[j + span];
                    h[j] = a + b;
                    h[j + span] = a - b;
                }
        for (size_t i = 0; i < 8; ++i)
        {
            combs[i].line.set(combs[i].index, u + h[i] * invSqrt8);
            combs[i].index = combs[i].line.next(combs[i].index);
        }
        return { 0.3 * (r[0] + r[2] + r[4] + r[6]), 0.3 * (r[1] + r[3] + r[5] + r[7]) };
    }

private:
    struct Line
    {
        FloatLine line;
        int index = 0;
        double gain = 0.0, damp = 0.0;
    };
    double sr;
    std::array<Line, 8> combs {};
    std::array<Line, 4> allPasses {};
    double dampingCoef = 0.0;
};

// A test input: seconds of pink-ish noise at a level, then zeros.
struct Burst
{
    double seconds, level;
    uint32_t seed = 0x1234567u;
    double next(int64_t i, double sr)
    {
        if (static_cast<double>(i) >= seconds * sr)
            return 0.0;
        seed = talvek::xorshift32(seed);
        const double white = static_cast<double>(seed) / 4294967296.0 - 0.5;
        smooth += 0.2 * (white - smooth);
        return level * (smooth + 0.1 * white);
    }
    double smooth = 0.0;
};
} // namespace

TEST(Reverb, TailFallsSixtyDecibelsInTheDecayTime)
{
    struct Case
    {
        double sr, decaySeconds;
    };
    const Case cases[] = { { 48000.0, 1.2 }, { 48000.0, 2.6 }, { 44100.0, 4.0 }, { 44100.0, 7.8 } };
    for (const Case& c : cases)
    {
        Reverb r;
        r.prepare(c.sr);
        r.setDecay(c.decaySeconds, 12000.0); // the brightest damping
        const std::vector<float> ir = impulseResponse(r, 1.6, c.sr, 500.0);
        const double t1 = 0.3, t2 = 1.3;
        const double measuredDbPerSecond = (levelDb(ir, t1, c.sr) - levelDb(ir, t2, c.sr)) / (t2 - t1);
        const double expected = 60.0 / c.decaySeconds;
        EXPECT_NEAR(measuredDbPerSecond, expected, 0.1 * expected) << "T " << c.decaySeconds << " at " << c.sr;
    }
}

TEST(Reverb, DarkerDampingShortensTheTail)
{
    auto slope = [](double dampingHz) {
        Reverb r;
        r.prepare(48000.0);
        r.setDecay(4.0, dampingHz);
        const std::vector<float> ir = impulseResponse(r, 0.5, 48000.0);
        return levelDb(ir, 0.1, 48000.0) - levelDb(ir, 0.4, 48000.0);
    };
    EXPECT_GT(slope(375.0), slope(12000.0) + 6.0);
}

TEST(Reverb, PrepareSizesOnceAndGainsMoveOnlyOnRealChanges)
{
    Reverb r;
    EXPECT_FALSE(r.isPrepared());
    EXPECT_EQ(r.process(1.0).left, 0.0) << "silent until prepared";
    r.prepare(48000.0);
    EXPECT_EQ(r.combLength(0), static_cast<int>(std::floor(48000.0 * 0.0313)));
    EXPECT_EQ(r.combLength(7), static_cast<int>(std::floor(48000.0 * 0.0737)));
    EXPECT_DOUBLE_EQ(r.getDecaySeconds(), 2.6);
    EXPECT_DOUBLE_EQ(r.getDampingHz(), 7000.0);

    // The audio thread's recovery prepares again at the same rate: it must only clear.
    for (int i = 0; i < 1000; ++i)
        r.process(0.5);
    EXPECT_EQ(probeDuring([&] { r.prepare(48000.0); }).total(), 0);
    EXPECT_EQ(r.process(0.0).left, 0.0) << "cleared";

    r.setDecay(2.605, 7000.5);
    EXPECT_DOUBLE_EQ(r.getDecaySeconds(), 2.6) << "below both thresholds: unchanged";
    r.setDecay(2.62, 7000.0);
    EXPECT_DOUBLE_EQ(r.getDecaySeconds(), 2.62);
    r.setDecay(2.62, 7001.0);
    EXPECT_DOUBLE_EQ(r.getDampingHz(), 7001.0);
    r.setDecay(std::nan(""), 7000.0);
    EXPECT_DOUBLE_EQ(r.getDecaySeconds(), 2.62) << "a non-finite setting is ignored";

    // Tiny rates still give working lines of at least two samples.
    r.prepare(10.0);
    EXPECT_GE(r.combLength(0), 2);
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(std::isfinite(r.process(1.0).left));
}

TEST(Reverb, WithinItsErrorOfTheDoubleNetworkUntilItRestsThenExactZeros)
{
    struct Case
    {
        double sr, decaySeconds, dampingHz, burstSeconds, level;
    };
    // Long and short decays, bright and dark, an impulse-like click and a loud burst.
    const Case cases[] = { { 48000.0, 7.8, 12000.0, 0.3, 1.0 },
                           { 48000.0, 1.2, 375.0, 0.3, 1.0 },
                           { 44100.0, 2.6, 7000.0, 0.001, 0.5 },
                           { 96000.0, 4.0, 3000.0, 0.05, 2.0 } };
    for (const Case& c : cases)
    {
        Reverb r;
        r.prepare(c.sr);
        r.setDecay(c.decaySeconds, c.dampingHz);
        PlainReverb plain(c.sr, c.decaySeconds, c.dampingHz);
        Burst in { c.burstSeconds, c.level };
        const auto total = static_cast<int64_t>((c.burstSeconds + 3.0 * c.decaySeconds) * c.sr);
        int64_t restedAt = -1;
        double peak = 0.0, error = 0.0, skippedPeak = 0.0, lastPeak = 0.0;
        // The error relative to the tail's own level, over 50 ms windows down to -100 dB.
        double windowError = 0.0, windowLevel = 0.0, worstWindow = 0.0;
        const auto window = static_cast<int64_t>(0.05 * c.sr);
        for (int64_t i = 0; i < total; ++i)
        {
            const double x = in.next(i, c.sr);
            const Reverb::Output got = r.process(x);
            const Reverb::Output want = plain.process(x);
            if (restedAt < 0 && r.isResting())
                restedAt = i;
            if (restedAt < 0 || i == restedAt)
            {
                peak = std::max({ peak, std::abs(want.left), std::abs(want.right) });
                error = std::max({ error, std::abs(got.left - want.left), std::abs(got.right - want.right) });
                windowError += (got.left - want.left) * (got.left - want.left);
                windowLevel += want.left * want.left;
                if (i % window == window - 1)
                {
                    if (windowLevel > 1.0e-10 * static_cast<double>(window) * peak * peak)
                        worstWindow = std::max(worstWindow, std::sqrt(windowError / windowLevel));
                    windowError = windowLevel = 0.0;
                }
                lastPeak = std::max({ lastPeak * 0.999, std::abs(want.left), std::abs(want.right) });
            }
            else
            {
                ASSERT_EQ(got.left, 0.0) << "sample " << i;
                ASSERT_EQ(got.right, 0.0) << "sample " << i;
                skippedPeak = std::max({ skippedPeak, std::abs(want.left), std::abs(want.right) });
            }
        }
        ASSERT_GT(restedAt, 0) << "T " << c.decaySeconds << ": never rested";
        printf("T %.1f at %.0f: error %.1f dB of the peak, %.1f dB of the tail's level; rested after %.2f s at %.1f dB, cut %.1f dB\n",
               c.decaySeconds, c.sr, 20.0 * std::log10(error / peak), 20.0 * std::log10(worstWindow),
               static_cast<double>(restedAt) / c.sr - c.burstSeconds, 20.0 * std::log10(lastPeak),
               20.0 * std::log10(skippedPeak));
        // Float arithmetic against double: below -120 dB of the peak, and below -90 dB of the
        // tail's own level all the way down (the float gains make the slowest decays drift most).
        EXPECT_LT(error, 1.0e-6 * peak) << "T " << c.decaySeconds;
        EXPECT_LT(worstWindow, 3.16e-5) << "T " << c.decaySeconds;
        // It rests only once the tail is 120 dB below full scale, and what it leaves out stays
        // below -105 dB.
        EXPECT_LT(skippedPeak, 3.4 * Reverb::restLevel) << "T " << c.decaySeconds;
        EXPECT_LT(lastPeak, 3.4 * Reverb::restLevel) << "T " << c.decaySeconds;
        // and not much later than the decay law says: 60 dB per T from the loudest tail level.
        EXPECT_LT(static_cast<double>(restedAt) / c.sr, c.burstSeconds + 2.5 * c.decaySeconds) << "T " << c.decaySeconds;
    }
}

TEST(Reverb, SoundAfterRestingStartsAsAFreshReverbWouldAndOnlyZeroInputRests)
{
    const double sr = 48000.0;
    Reverb r;
    r.prepare(sr);
    r.setDecay(1.2, 7000.0);
    Burst first { 0.2, 1.0 };
    EXPECT_TRUE(r.isResting()) << "a prepared reverb starts at rest";
    r.process(first.next(0, sr));
    EXPECT_FALSE(r.isResting());
    for (int64_t i = 1; i < static_cast<int64_t>(5.0 * sr) && !r.isResting(); ++i)
        r.process(first.next(i, sr));
    ASSERT_TRUE(r.isResting()) << "the tail of a 1.2 s reverb must have ended within 5 s";

    Reverb fresh;
    fresh.prepare(sr);
    fresh.setDecay(1.2, 7000.0);
    Burst second { 0.1, 0.3, 0xBEEFu };
    for (int64_t k = 0; k < static_cast<int64_t>(0.5 * sr); ++k)
    {
        const double x = second.next(k, sr);
        const Reverb::Output a = r.process(x), b = fresh.process(x);
        ASSERT_EQ(a.left, b.left) << "sample " << k;
        ASSERT_EQ(a.right, b.right) << "sample " << k;
    }

    // A faint but non-zero input keeps it working: it never outputs exact zeros for it.
    Reverb faint;
    faint.prepare(sr);
    for (int k = 0; k < 10000; ++k)
        faint.process(1.0e-12);
    EXPECT_FALSE(faint.isResting());
    EXPECT_NE(faint.process(1.0e-12).left, 0.0);
}
