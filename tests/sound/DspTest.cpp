#include "sound/Dsp.h"

#include "sound/Measure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using namespace talvek::dsp;
using talvek::test::magnitudeAt;

namespace
{
// Steady-state gain of a filter for a sine at freq: 1 s of signal, the second half measured.
template <typename Filter>
double sineGain(Filter& f, double freq, double sr)
{
    const auto n = static_cast<size_t>(sr);
    std::vector<float> y(n);
    for (size_t i = 0; i < n; ++i)
        y[i] = static_cast<float>(f.process(std::sin(twoPi * freq * static_cast<double>(i) / sr)));
    return magnitudeAt(y, n / 2, n, freq, sr);
}
} // namespace

TEST(Biquad, CookbookResponsesAt44And48k)
{
    struct Case
    {
        const char* name;
        bool highPass;
        double fc, probe, gain;
    };
    // Butterworth (Q 0.7071): -3 dB at the corner, unity in the pass band, -12 dB/oct beyond.
    const Case cases[] = {
        { "LP at corner", false, 1000.0, 1000.0, 0.70711 },
        { "LP pass band", false, 1000.0, 50.0, 1.0 },
        { "LP two octaves up", false, 1000.0, 4000.0, 1.0 / 16.0 },
        { "HP at corner", true, 1500.0, 1500.0, 0.70711 },
        { "HP pass band", true, 1500.0, 15000.0, 1.0 },
        { "HP two octaves down", true, 1500.0, 375.0, 1.0 / 16.0 },
    };
    for (double sr : { 44100.0, 48000.0 })
        for (const Case& c : cases)
        {
            Biquad b;
            if (c.highPass)
                b.setHighPass(c.fc, 0.7071, sr);
            else
                b.setLowPass(c.fc, 0.7071, sr);
            // Bilinear warping bends the far-band slopes a little; the corner is exact.
            const double tol = c.probe == c.fc ? 0.002 : 0.12 * c.gain;
            EXPECT_NEAR(sineGain(b, c.probe, sr), c.gain, tol) << c.name << " at " << sr;
        }
}

TEST(Biquad, FrequencyIsLimitedToPoint45SampleRate)
{
    for (double sr : { 44100.0, 48000.0 })
    {
        Biquad limit, over;
        limit.setLowPass(0.45 * sr, 0.7071, sr);
        over.setLowPass(0.7 * sr, 0.7071, sr);
        EXPECT_EQ(limit.b0, over.b0);
        EXPECT_EQ(limit.a1, over.a1);
        EXPECT_EQ(limit.a2, over.a2);
    }
}

TEST(SvfLowPass, GainIsQAtTheCornerAndUnityBelow)
{
    for (double sr : { 44100.0, 48000.0 })
        for (double q : { 0.7071, 1.4, 4.0 })
        {
            SvfLowPass f;
            f.setCoefficients(800.0, 1.0 / q, sr);
            EXPECT_NEAR(sineGain(f, 800.0, sr), q, 0.002 * q) << "Q " << q << " at " << sr;
            SvfLowPass g;
            g.setCoefficients(800.0, 1.0 / q, sr);
            EXPECT_NEAR(sineGain(g, 20.0, sr), 1.0, 0.01);
        }
}

TEST(PolyBlep, SmoothsOnlyTheSamplesNextToTheEdge)
{
    const double dt = 0.01;
    EXPECT_EQ(polyBlep(0.0, dt), -1.0);
    EXPECT_NEAR(polyBlep(1.0 - 1e-12, dt), 1.0, 1e-9);
    EXPECT_EQ(polyBlep(0.5, dt), 0.0);
    EXPECT_EQ(polyBlep(dt, dt), 0.0);
    // The corrected saw is continuous across the wrap: both sides meet at 0.
    EXPECT_NEAR(blepSaw(1.0 - 1e-12, dt), 0.0, 1e-9);
    EXPECT_NEAR(blepSaw(0.0, dt), 0.0, 1e-12);
}

TEST(PolyBlep, SawAliasesLessThanNaiveSaw)
{
    // A 3.1 kHz saw at 44.1 kHz: its 7th harmonic folds back to 22.4 kHz -> 21.7 kHz,
    // the 8th to 24.8 -> 19.3 kHz. Measure the folded energy at a non-harmonic spot.
    const double sr = 44100.0, f0 = 3100.0, dt = f0 / sr;
    const size_t n = 44100;
    std::vector<float> blep(n), naive(n);
    double p = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        advancePhase(p, dt);
        blep[i] = static_cast<float>(blepSaw(p, dt));
        naive[i] = static_cast<float>(2.0 * p - 1.0);
    }
    const double alias = 8.0 * f0 - sr; // the 8th harmonic, folded (-19300 -> 19300 Hz)
    const double folded = std::abs(alias);
    EXPECT_LT(magnitudeAt(blep, 0, n, folded, sr), 0.5 * magnitudeAt(naive, 0, n, folded, sr));
    // The fundamental is untouched.
    EXPECT_NEAR(magnitudeAt(blep, 0, n, f0, sr), magnitudeAt(naive, 0, n, f0, sr), 0.03);
}

TEST(Smoothing, TimeConstantFromTwoLevels)
{
    for (double sr : { 44100.0, 48000.0 })
    {
        const double tau = 0.03;
        Smoothed s;
        s.target = 1.0;
        const double c = smoothingCoef(tau, sr);
        const auto n1 = static_cast<int>(0.01 * sr), n2 = static_cast<int>(0.05 * sr);
        double e1 = 0.0, e2 = 0.0;
        for (int i = 1; i <= n2; ++i)
        {
            s.step(c);
            if (i == n1)
                e1 = 1.0 - s.value;
            if (i == n2)
                e2 = 1.0 - s.value;
        }
        const double measured = (n2 - n1) / sr / std::log(e1 / e2);
        EXPECT_NEAR(measured, tau, 1e-6);
        EXPECT_NEAR(decayFactor(tau, sr), 1.0 - c, 1e-15);
    }
}

// isSettled must hold exactly when stepping no longer changes a bit, however long the value is
// then stepped: the mix loop skips the steps of settled values.
TEST(Smoothing, SettledMeansTheStepChangesNothing)
{
    const double c = smoothingCoef(0.03, 48000.0);
    const double nan = std::nan("");
    struct Case
    {
        const char* what;
        double value, target;
        bool settled;
    };
    const Case cases[] = {
        { "at its target", 0.7, 0.7, true },
        { "at zero", 0.0, 0.0, true },
        { "one unit in the last place away", std::nextafter(0.7, 1.0), 0.7, true },
        { "a step away", 0.69, 0.7, false },
        { "-0 heading for +0 (one step makes it +0)", -0.0, 0.0, false },
        { "-0 at -0 (one step makes it +0)", -0.0, -0.0, false },
        { "NaN", nan, 0.5, false },
        { "infinite", HUGE_VAL, 0.5, false },
    };
    for (const Case& k : cases)
    {
        Smoothed s { k.value, k.target };
        EXPECT_EQ(s.isSettled(c), k.settled) << k.what;
    }

    // Along a whole approach (down into the denormals for a zero target), settled values stay
    // bit for bit, and the approach ends settled.
    for (const double target : { 0.37, 0.0, -2.0e4 })
    {
        Smoothed s { 1.0, target };
        bool reached = false;
        for (int i = 0; i < 2'000'000; ++i)
        {
            const bool settled = s.isSettled(c);
            const double before = s.value;
            s.step(c);
            if (settled)
            {
                ASSERT_EQ(std::memcmp(&before, &s.value, sizeof before), 0) << "target " << target << " step " << i;
                reached = true;
            }
        }
        EXPECT_TRUE(reached) << "target " << target;
        EXPECT_TRUE(s.isSettled(c));
    }
}

TEST(Generators, FixedSequences)
{
    XorShift32 x { 1u };
    EXPECT_EQ(x.next(), 270369u);
    EXPECT_EQ(x.next(), 67634689u);
    EXPECT_EQ(x.next(), 2647435461u);
    EXPECT_EQ(XorShift32 {}.state, 0x6A09E667u);

    DriftLcg d;
    EXPECT_EQ(d.next(), 2347493871u);
    EXPECT_EQ(d.next(), 311663868u);

    // The chord generator's two-step form x * 389569705 + 1196435762 is two single steps.
    PhaseLcg p;
    const uint32_t seed = p.state;
    EXPECT_EQ(seed, 0x9E3779B9u);
    double a = 0.0, b = 0.0;
    p.nextPair(a, b);
    EXPECT_EQ(p.state, seed * 389569705u + 1196435762u);
    EXPECT_EQ(p.state, 3911581779u);
    EXPECT_EQ(a, (1120982980u >> 8) / 16777216.0);
    EXPECT_EQ(b, (3911581779u >> 8) / 16777216.0);
}

TEST(Generators, RangesOfTheScaledDraws)
{
    XorShift32 x;
    DriftLcg d;
    double lo = 1.0, hi = -1.0;
    for (int i = 0; i < 100000; ++i)
    {
        const double u = x.nextUnit(), b = x.nextBipolar(), r = d.nextBipolar();
        ASSERT_GE(u, 0.0);
        ASSERT_LT(u, 1.0);
        ASSERT_GE(b, -1.0);
        ASSERT_LT(b, 1.0);
        ASSERT_GE(r, -1.0);
        ASSERT_LT(r, 1.0);
        lo = std::min(lo, b);
        hi = std::max(hi, b);
    }
    EXPECT_LT(lo, -0.99);
    EXPECT_GT(hi, 0.99);
}

TEST(Clamp01, NanBecomesZero)
{
    EXPECT_EQ(clamp01(std::nan("")), 0.0);
    EXPECT_EQ(clamp01(-0.5), 0.0);
    EXPECT_EQ(clamp01(1.5), 1.0);
    EXPECT_EQ(clamp01(0.25), 0.25);
}
