#include "sound/Reverb.h"
#include "sound/Dsp.h"

#include "support/AllocProbe.h"
#include "sound/Measure.h"

#include <gtest/gtest.h>

#include <cmath>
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
