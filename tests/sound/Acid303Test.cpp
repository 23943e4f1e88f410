#include "sound/Acid303.h"

#include "sound/Measure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

using namespace talvek::dsp;
using namespace talvek::test;

namespace
{
std::vector<float> render(Acid303& v, int64_t from, size_t n)
{
    std::vector<float> y(n);
    for (size_t i = 0; i < n; ++i)
        y[i] = v.tick(from + static_cast<int64_t>(i));
    return y;
}

// A plain voice: no resonance or envelope, so the cutoff alone shapes the tone.
Acid303 plainVoice(double sr, int filterMode)
{
    Acid303 v;
    v.prepare(sr);
    v.reso = 0.0;
    v.envmod = 0.0;
    v.warm = 0.0;
    v.filterMode = filterMode;
    return v;
}

// Energy above roughly 2 kHz (first difference emphasises highs) relative to the total.
double brightness(const std::vector<float>& x, size_t b, size_t e)
{
    double d = 0.0, s = 0.0;
    for (size_t i = b + 1; i < e; ++i)
    {
        const double diff = x[i] - x[i - 1];
        d += diff * diff;
        s += static_cast<double>(x[i]) * x[i];
    }
    return d / s;
}
} // namespace

TEST(Acid303, PitchIsEqualTemperedAtWarmthZero)
{
    struct Case
    {
        int note, wave, filterMode;
    };
    const Case cases[] = { { 45, 0, 0 }, { 57, 1, 0 }, { 69, 0, 1 }, { 81, 1, 1 } };
    for (double sr : { 44100.0, 48000.0 })
        for (const Case& c : cases)
        {
            Acid303 v = plainVoice(sr, c.filterMode);
            v.wave = c.wave;
            const double f = 440.0 * std::exp2((c.note - 69) / 12.0);
            v.noteOn(0, f, false, false, 4000.0);
            const auto n = static_cast<size_t>(0.6 * sr);
            const std::vector<float> y = render(v, 0, n);
            // The strongest component from half the pitch up to 1.5 x is the fundamental.
            const double peak = peakFrequency(y, n / 2, n, 0.5 * f, 1.5 * f, 0.05, sr);
            EXPECT_NEAR(peak, f, 0.1) << "note " << c.note << " at " << sr;
        }
}

TEST(Acid303, SlideGlidesWith35msAndKeepsTheFilterEnvelope)
{
    const double sr = 48000.0;
    Acid303 v = plainVoice(sr, 0);
    v.cutoffHz = 300.0;
    v.noteOn(0, 110.0, false, false, 300.0);
    const int64_t slideAt = 24000;
    v.noteOn(slideAt, 220.0, false, true, 300.0);
    const std::vector<float> y = render(v, 0, 48000);

    // Instantaneous frequency from consecutive upward zero crossings after the slide.
    const std::vector<double> t = upwardCrossings(y, static_cast<size_t>(slideAt), y.size());
    ASSERT_GT(t.size(), 20u);
    // Pitch in Hz moves as 220 - 110 exp(-dt / tau): read it at two moments.
    auto freqAt = [&](double seconds) {
        const double want = static_cast<double>(slideAt) + seconds * sr;
        for (size_t i = 1; i < t.size(); ++i)
            if (0.5 * (t[i] + t[i - 1]) >= want)
                return std::make_pair(0.5 * (t[i] + t[i - 1]), sr / (t[i] - t[i - 1]));
        return std::make_pair(0.0, 0.0);
    };
    const auto [t1, f1] = freqAt(0.02);
    const auto [t2, f2] = freqAt(0.07);
    EXPECT_GT(f1, 115.0); // it has left the old pitch but not jumped
    EXPECT_LT(f1, 205.0);
    const double tau = (t2 - t1) / sr / std::log((220.0 - f1) / (220.0 - f2));
    EXPECT_NEAR(tau, 0.035, 0.006);

    // With the envelope at work a fresh note is bright at its start; a slid note is not.
    auto brightJump = [&](bool slide) {
        Acid303 a = plainVoice(sr, 0);
        a.envmod = 1.0;
        a.decaySeconds = 0.4; // filter envelope 0.1 s
        a.noteOn(0, 110.0, false, false, 500.0);
        a.noteOn(slideAt, 110.0, false, slide, 500.0);
        const std::vector<float> z = render(a, 0, 30000);
        return brightness(z, slideAt, slideAt + 2400) / brightness(z, slideAt - 2400, slideAt);
    };
    EXPECT_GT(brightJump(false), 2.0);
    EXPECT_NEAR(brightJump(true), 1.0, 0.3);
}

TEST(Acid303, AccentRaisesLevelAndShortensTheFilterEnvelope)
{
    const double sr = 44100.0;
    auto make = [&](bool accent, double depth) {
        Acid303 v = plainVoice(sr, 0);
        v.envmod = 1.0;
        v.decaySeconds = 2.0; // unaccented filter envelope 0.5 s
        v.accentDepth = depth;
        v.noteOn(0, 110.0, accent, false, 400.0);
        return render(v, 0, static_cast<size_t>(0.5 * sr));
    };
    const auto ms = [&](double m) { return static_cast<size_t>(m * 0.001 * sr); };
    // The accent envelope opens the filter further while it is up (30 ms rise, 350 ms fall).
    EXPECT_GT(brightness(make(true, 0.5), ms(30), ms(80)), 1.1 * brightness(make(true, 0.0), ms(30), ms(80)));
    // Without the accent envelope's own lift, the share of the brightness drop from the first
    // 10 ms to 150-250 ms that is done by 30-80 ms: nearly all of it with the accented 50 ms
    // filter envelope, much less with the plain one (0.5 s at this decay).
    auto doneBy = [&](const std::vector<float>& y) {
        const double b0 = brightness(y, 0, ms(10)), b1 = brightness(y, ms(30), ms(80)),
                     b2 = brightness(y, ms(150), ms(250));
        return (b0 - b1) / (b0 - b2);
    };
    EXPECT_GT(doneBy(make(true, 0.0)), 0.85);
    EXPECT_LT(doneBy(make(false, 0.0)), 0.75);
    // Level: an accented note aims at full amplitude, a plain one at 0.75.
    Acid303 a = plainVoice(sr, 0), b = plainVoice(sr, 0);
    a.accentDepth = b.accentDepth = 0.0;
    a.noteOn(0, 110.0, true, false, 9500.0);
    b.noteOn(0, 110.0, false, false, 9500.0);
    const double ra = rms(render(a, 0, ms(300)), ms(200), ms(300));
    const double rb = rms(render(b, 0, ms(300)), ms(200), ms(300));
    EXPECT_GT(ra / rb, 1.15);
    EXPECT_LT(ra / rb, 1.0 / 0.75 + 0.01);
}

TEST(Acid303, QueueKeepsTimeOrderArrivalOrderAndItsLimit)
{
    Acid303 v;
    v.prepare(48000.0);
    // Out of order, with three events at time 100.
    EXPECT_TRUE(v.noteOn(100, 220.0, false, false, 500.0));
    EXPECT_TRUE(v.noteOn(50, 110.0, false, false, 500.0));
    EXPECT_TRUE(v.noteOn(100, 330.0, true, false, 600.0));
    EXPECT_TRUE(v.noteOff(100));
    ASSERT_EQ(v.eventCount, 4);
    EXPECT_EQ(v.events[0].time, 50);
    EXPECT_EQ(v.events[1].frequency, 220.0);
    EXPECT_EQ(v.events[2].frequency, 330.0);
    EXPECT_EQ(v.events[3].kind, 1);

    // An event stamped before now applies on the next tick; the three at 100 apply in order.
    v.tick(70);
    EXPECT_EQ(v.targetPitch, 110.0);
    v.tick(100);
    EXPECT_EQ(v.targetPitch, 330.0);
    EXPECT_EQ(v.cutoffHz, 600.0);
    EXPECT_EQ(v.ampTarget, 0.0);
    EXPECT_EQ(v.eventCount, 0);

    for (int i = 0; i < Acid303::maxEvents; ++i)
        EXPECT_TRUE(v.noteOff(1000 + i));
    EXPECT_FALSE(v.noteOn(0, 440.0, false, false, 500.0)); // full: dropped, even if earliest
    EXPECT_EQ(v.eventCount, Acid303::maxEvents);
    EXPECT_EQ(v.events[0].time, 1000);

    v.flush();
    EXPECT_EQ(v.eventCount, 0);
    EXPECT_FALSE(v.gliding);
}

TEST(Acid303, CutoffAndResonanceAreHeldAtTheirLimits)
{
    struct Case
    {
        double cutoff, limit, reso, resoLimit;
        int filterMode;
    };
    const Case cases[] = {
        { 5.0, 35.0, 1.0, 0.995, 0 },
        { 20000.0, 9500.0, 0.5, 0.5, 0 },
        { 1.0, 35.0, 2.0, 0.995, 1 },
        { 30000.0, 9500.0, 1.0, 0.995, 1 },
    };
    for (const Case& c : cases)
    {
        auto run = [&](double cutoff, double reso) {
            Acid303 v = plainVoice(44100.0, c.filterMode);
            v.reso = reso;
            v.noteOn(0, 110.0, false, false, cutoff);
            return render(v, 0, 8000);
        };
        const std::vector<float> a = run(c.cutoff, c.reso), b = run(c.limit, c.resoLimit);
        EXPECT_EQ(a, b) << "cutoff " << c.cutoff << " model " << c.filterMode;
        EXPECT_GT(rms(a, 1000, 8000), 1e-4);
    }
}

TEST(Acid303, SilenceIsExactZeroAfterTheRelease)
{
    for (int mode : { 0, 1 })
    {
        Acid303 v;
        v.prepare(48000.0);
        v.filterMode = mode;
        v.warm = 0.6;
        v.noteOn(0, 110.0, true, false, 800.0);
        v.noteOff(4800);
        const std::vector<float> y = render(v, 0, 96000);
        EXPECT_GT(rms(y, 0, 4800), 0.01);
        size_t lastNonZero = 0;
        for (size_t i = 0; i < y.size(); ++i)
            if (y[i] != 0.0f)
                lastNonZero = i;
        EXPECT_LT(lastNonZero, 4800u + 9600u) << "still sounding 200 ms after note off";
        EXPECT_TRUE(v.isSilent());
    }
}

TEST(Acid303, RecoversFromANonFiniteFilterStateWithinOneSample)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (int mode : { 0, 1 })
        for (double bad : { nan, inf })
        {
            Acid303 v;
            v.prepare(44100.0);
            v.filterMode = mode;
            v.noteOn(0, 110.0, false, false, 800.0);
            render(v, 0, 2000);
            v.y4 = bad;
            v.y1 = bad;
            EXPECT_EQ(v.tick(2000), 0.0f);
            const std::vector<float> after = render(v, 2001, 4000);
            for (float s : after)
                ASSERT_TRUE(std::isfinite(s));
            EXPECT_GT(rms(after, 1000, 4000), 0.01); // the note goes on sounding
        }

    // A non-finite note (frequency and cutoff) cannot leave the voice dead either.
    Acid303 v;
    v.prepare(44100.0);
    v.noteOn(0, nan, false, false, nan);
    v.noteOn(100, 110.0, false, false, 800.0);
    const std::vector<float> y = render(v, 0, 4000);
    for (float s : y)
        ASSERT_TRUE(std::isfinite(s));
    EXPECT_GT(rms(y, 2000, 4000), 0.01);
}

TEST(Acid303, RendersAreRepeatable)
{
    auto run = [] {
        Acid303 v;
        v.prepare(48000.0);
        v.warm = 1.0; // drift, second oscillator, saturation
        v.wave = 1;
        for (int i = 0; i < 16; ++i)
        {
            v.noteOn(i * 6000, 110.0 * (1 + i % 3), i % 4 == 0, i % 5 == 2, 600.0 + 50.0 * i);
            v.noteOff(i * 6000 + 3000);
        }
        return render(v, 0, 96000);
    };
    EXPECT_EQ(run(), run());
}

// The filter's coefficients are worked out exactly only every controlInterval samples (and half
// way) and follow a parabola in between. Against the exact coefficients of every sample's own
// envelopes, the cutoff they stand for stays within 0.005 cent, through accents, slides, the
// cutoff's limits and fast envelopes, for both models.
TEST(Acid303, FilterCoefficientsFollowTheSweepWithinFiveThousandthsOfACent)
{
    struct Case
    {
        int filterMode;
        double envmod, accentDepth, decaySeconds;
        bool moved; // env-mod and accent depth moved every 128 samples, as a modulation does
    };
    const Case cases[] = {
        { 0, 0.55, 0.5, 0.4, false }, { 0, 1.0, 1.0, 0.2, false }, { 0, 1.0, 0.0, 2.0, false },
        { 0, 0.2, 1.0, 0.2, false },  { 0, 0.7, 0.6, 0.3, true },  { 1, 0.55, 0.5, 0.4, false },
        { 1, 1.0, 1.0, 0.2, false },  { 1, 1.0, 0.0, 2.0, false }, { 1, 0.2, 1.0, 0.2, false },
        { 1, 0.7, 0.6, 0.3, true },
    };
    const double sr = 48000.0, sr2 = 2.0 * sr;
    for (const Case& c : cases)
    {
        Acid303 v;
        v.prepare(sr);
        v.filterMode = c.filterMode;
        v.envmod = c.envmod;
        v.accentDepth = c.accentDepth;
        v.decaySeconds = c.decaySeconds;
        // The exact step (and "303" loop gain) at a cutoff, and the cutoff in cents that a step
        // error stands for (from the step's slope against the cutoff there).
        auto step = [&](double fc) {
            return c.filterMode == 1 ? acidLadderStep(twoPi * fc / sr2 / std::log(2.0))
                                     : acidDiodeStep(fc / (sr2 * std::sqrt(2.0)));
        };
        auto gain = [&](double fc) { return acidDiodeLoopGain(fc / (sr2 * std::sqrt(2.0))); };
        auto cents = [](double got, double want, double wantUp) {
            // wantUp: the exact value 1 cent higher
            return (got - want) / (wantUp - want);
        };
        const double cent = std::exp2(1.0 / 1200.0);
        double worstStep = 0.0, worstGain = 0.0;
        for (int64_t t = 0; t < 96000; ++t)
        {
            const int64_t n = t / 3000;
            // Notes every 1/16 s with cutoffs from below the lower limit to above the upper one.
            if (t % 3000 == 0)
                v.noteOn(t, 55.0 * double(1 + n % 3), n % 2 != 0, n % 4 == 3, 20.0 * std::exp2(double(n % 10)));
            if (t % 3000 == 2000)
                v.noteOff(t);
            if (c.moved && t % 128 == 0)
            {
                const double m = std::sin(double(t) * 1e-4);
                v.envmod = c.envmod + 0.3 * m;
                v.accentDepth = c.accentDepth - 0.4 * m;
            }
            v.tick(t);
            if (v.isSilent())
                continue;
            const double fc = acidSweptCutoffHz(v.cutoffHz,
                                                acidSweepOctaves(v.envmod, v.filterEnv, v.accentDepth, v.accentSmooth),
                                                Acid303::minCutoffHz, Acid303::maxCutoffHz);
            // At the upper limit a cent higher is held too: measure against a cent lower there.
            const double other = fc * cent <= Acid303::maxCutoffHz ? fc * cent : fc / cent;
            worstStep = std::max(worstStep, std::abs(cents(v.filterStep, step(fc), step(other))));
            if (c.filterMode == 0)
                worstGain = std::max(worstGain, std::abs(cents(v.loopGain, gain(fc), gain(other))));
        }
        EXPECT_LT(worstStep, 5e-3) << "model " << c.filterMode << " env " << c.envmod << " accent " << c.accentDepth;
        EXPECT_LT(worstGain, 5e-3) << "model " << c.filterMode << " env " << c.envmod << " accent " << c.accentDepth;
        std::printf("model %d env %.2f accent %.1f decay %.1f%s: step within %.2e cent, loop gain within %.2e cent\n",
                    c.filterMode, c.envmod, c.accentDepth, c.decaySeconds, c.moved ? " moved" : "", worstStep,
                    worstGain);
    }
}

// The voice's own cheap curves against the library functions over the ranges they are used in.
TEST(Acid303, ItsTanhsAndDriftFactorStayWithinTheirStatedErrors)
{
    struct Range
    {
        double from, to, relative;
    };
    // acidTanh: the Pade approximant to 1.5, fastTanh beyond.
    const Range tanhRanges[] = { { 0.0, 0.5, 1e-15 }, { 0.5, 1.5, 4e-10 }, { 1.5, 12.0, 4e-6 } };
    for (const Range& r : tanhRanges)
    {
        double worst = 0.0;
        for (double x = r.from; x <= r.to; x += 1e-5)
            for (double s : { x, -x })
                if (s != 0.0)
                    worst = std::max(worst, std::abs(acidTanh(s) / std::tanh(s) - 1.0));
        EXPECT_LT(worst, r.relative) << "|x| in " << r.from << ".." << r.to;
        std::printf("acidTanh, |x| in [%g, %g]: within %.2e relative\n", r.from, r.to, worst);
    }
    // acidLoopTanh: the shorter approximant to 0.25, acidTanh beyond.
    const Range loopRanges[] = { { 0.0, 0.25, 2e-13 }, { 0.25, 1.5, 4e-10 }, { 1.5, 12.0, 4e-6 } };
    for (const Range& r : loopRanges)
    {
        double worst = 0.0;
        for (double x = r.from; x <= r.to; x += 1e-5)
            for (double s : { x, -x })
                if (s != 0.0)
                    worst = std::max(worst, std::abs(acidLoopTanh(s) / std::tanh(s) - 1.0));
        EXPECT_LT(worst, r.relative) << "|x| in " << r.from << ".." << r.to;
        std::printf("acidLoopTanh, |x| in [%g, %g]: within %.2e relative\n", r.from, r.to, worst);
    }
    EXPECT_EQ(acidTanh(0.0), 0.0);
    EXPECT_TRUE(std::signbit(acidTanh(-0.0)));
    EXPECT_TRUE(std::isnan(acidTanh(std::numeric_limits<double>::quiet_NaN())));
    EXPECT_LT(std::abs(acidTanh(1.5) - acidTanh(std::nextafter(1.5, 2.0))), 1e-9); // the seam

    // The drift factor: up to 6 cents either way.
    double worst = 0.0;
    for (double w : { 0.25, 1.0 })
        for (double d = -1.0; d <= 1.0; d += 1e-5)
            worst = std::max(worst, std::abs(acidDriftFactor(d, w) / std::exp2(d * w * 6.0 / 1200.0) - 1.0));
    EXPECT_LT(worst, 1e-14);
    std::printf("acidDriftFactor: within %.2e relative\n", worst);
}

// At rest the voice does nothing but glide: a note after a rest of any length sounds the same,
// and a released note's tail ends in exact zeros, from a level below -80 dB.
TEST(Acid303, RestsAfterItsTailAndWakesTheSameAfterAnyRest)
{
    for (int mode : { 0, 1 })
    {
        auto noteAfterRest = [&](int64_t restSamples) {
            Acid303 v;
            v.prepare(48000.0);
            v.filterMode = mode;
            v.warm = 0.6;
            v.noteOn(0, 110.0, true, false, 800.0);
            v.noteOff(2400);
            const int64_t at = 2400 + 9600 + restSamples;
            v.noteOn(at, 220.0, false, false, 600.0);
            render(v, 0, static_cast<size_t>(at));
            EXPECT_TRUE(v.isSilent());
            return render(v, at, 4800);
        };
        const std::vector<float> a = noteAfterRest(0), b = noteAfterRest(12345);
        EXPECT_EQ(a, b) << "model " << mode;
        EXPECT_GT(rms(a, 0, 4800), 0.01);

        Acid303 v;
        v.prepare(48000.0);
        v.filterMode = mode;
        v.noteOn(0, 55.0, true, false, 3000.0);
        v.noteOff(4800);
        const std::vector<float> y = render(v, 0, 48000);
        size_t firstZeroRun = 0;
        for (size_t i = 4800; i < y.size(); ++i)
            if (y[i] != 0.0f)
                firstZeroRun = i + 1;
        ASSERT_LT(firstZeroRun, y.size());
        EXPECT_LT(std::abs(y[firstZeroRun - 1]), 1e-4f) << "cut above -80 dB";
        for (size_t i = firstZeroRun; i < y.size(); ++i)
            ASSERT_EQ(y[i], 0.0f);
    }
}
