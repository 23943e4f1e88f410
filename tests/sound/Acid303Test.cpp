#include "sound/Acid303.h"

#include "sound/Measure.h"

#include <gtest/gtest.h>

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
