#include "sound/Sub.h"

#include "sound/Measure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <vector>

using namespace talvek::dsp;
using namespace talvek::test;

namespace
{
std::vector<float> render(Sub& s, int64_t from, size_t n)
{
    std::vector<float> y(n);
    for (size_t i = 0; i < n; ++i)
        y[i] = static_cast<float>(s.render(from + static_cast<int64_t>(i)));
    return y;
}
} // namespace

TEST(Sub, SineHasItsSecondHarmonic12dBDown)
{
    for (double sr : { 44100.0, 48000.0 })
    {
        Sub s;
        s.prepare(sr);
        const double f = 55.0;
        s.start(0, static_cast<int64_t>(2.0 * sr), f, 0.0, 0.12, false); // held (Pedal)
        const std::vector<float> y = render(s, 0, static_cast<size_t>(2.0 * sr));
        const auto b = static_cast<size_t>(0.5 * sr), e = static_cast<size_t>(1.5 * sr);
        const double h1 = magnitudeAt(y, b, e, f, sr), h2 = magnitudeAt(y, b, e, 2.0 * f, sr);
        EXPECT_NEAR(h1, 0.5, 0.005) << sr; // held at half scale
        EXPECT_NEAR(20.0 * std::log10(h2 / h1), -12.04, 0.1) << sr;
        EXPECT_LT(magnitudeAt(y, b, e, 3.0 * f, sr), 1e-3);
    }
}

TEST(Sub, ReleasesIn30msToExactSilence)
{
    const double sr = 48000.0;
    Sub s;
    s.prepare(sr);
    const int64_t len = 4800;
    s.start(0, len, 110.0, 0.0, 0.12, false);
    const std::vector<float> y = render(s, 0, 48000);
    // Peak level over a cycle (110 Hz) at two times after the release began.
    const auto cycle = static_cast<size_t>(sr / 110.0) + 1;
    const auto t1 = static_cast<size_t>(len) + 480, t2 = static_cast<size_t>(len) + 2400;
    const double tau = (t2 - t1) / sr / std::log(peakAbs(y, t1, t1 + cycle) / peakAbs(y, t2, t2 + cycle));
    EXPECT_NEAR(tau, 0.03, 0.002);
    EXPECT_EQ(s.activeCount(), 0);
    EXPECT_EQ(y.back(), 0.0f);
}

TEST(Sub, EveryNoteStartsFresh)
{
    const double sr = 44100.0;
    // A fifth note takes the oldest slot, which has decayed; it must sound like a fresh note.
    Sub used;
    used.prepare(sr);
    const int64_t far = 1000000000; // busy slots that do not sound yet
    used.start(0, 100000, 55.0, 0.05, 0.05, false);
    for (int i = 0; i < 3; ++i)
        used.start(far, 100000, 110.0, 0.05, 0.05, false);
    render(used, 0, 20000);
    used.start(20000, 20000, 82.5, 0.1, 0.05, false);
    EXPECT_EQ(used.slots[0].start, 20000);
    const std::vector<float> a = render(used, 20000, 10000);

    Sub fresh;
    fresh.prepare(sr);
    fresh.start(20000, 20000, 82.5, 0.1, 0.05, false);
    const std::vector<float> b = render(fresh, 20000, 10000);
    EXPECT_EQ(a, b);

    // Decay: the level falls with the given time constant; Pedal (0) holds.
    Sub d;
    d.prepare(sr);
    d.start(0, 44100, 110.0, 0.2, 0.05, false);
    const std::vector<float> z = render(d, 0, 30000);
    const auto cycle = static_cast<size_t>(sr / 110.0) + 1;
    const double tau = (20000 - 5000) / sr / std::log(peakAbs(z, 5000, 5000 + cycle) / peakAbs(z, 20000, 20000 + cycle));
    EXPECT_NEAR(tau, 0.2, 0.01);
}

TEST(Sub, SawAndToneStageStayBounded)
{
    const double sr = 48000.0;
    for (bool saw : { false, true })
        for (double tone : { 0.0, 0.5, 1.0 })
        {
            Sub s;
            s.toneTarget = tone;
            s.prepare(sr);
            s.start(0, 24000, 41.2, 0.3, 0.1, saw);
            const std::vector<float> y = render(s, 0, 30000);
            EXPECT_GT(rms(y, 1000, 20000), 0.05);
            EXPECT_LT(peakAbs(y, 0, y.size()), 2.0);
        }
    // A non-finite filter state is cleared and the note goes on.
    Sub s;
    s.prepare(sr);
    s.start(0, 24000, 41.2, 0.0, 0.1, true);
    render(s, 0, 1000);
    s.slots[0].filter.ic2 = std::nan("");
    const std::vector<float> y = render(s, 1000, 4000);
    for (float v : y)
        ASSERT_TRUE(std::isfinite(v));
    EXPECT_GT(rms(y, 1000, 4000), 0.05);
}

namespace
{
// The sub with a libm sin and tanh on every sample, no resting and no end to the tone's glide:
// the reference the cheaper oscillator and shapers are held to. Its slots take the notes in
// the same order as the sub's.
struct ExactSub
{
    Sub::Slot slots[Sub::numSlots] {};
    double toneTarget = 0.0, tone = 0.0, toneLowpass = 0.0, toneCoef = 0.0, toneCoefFor = -1.0;
    double toneShapeGain = 1.0, sampleRate, releaseFactor, toneSmoothing;
    int64_t attackSamples;

    ExactSub(double sr, double toneValue)
        : toneTarget(toneValue), tone(toneValue), sampleRate(sr), releaseFactor(decayFactor(0.03, sr)),
          toneSmoothing(smoothingCoef(0.05, sr)), attackSamples(static_cast<int64_t>(std::floor(0.005 * sr)))
    {
    }

    void start(int64_t time, int64_t lengthSamples, double frequencyHz, double decaySeconds,
               double filterSeconds, bool saw)
    {
        int chosen = -1;
        for (int i = 0; i < Sub::numSlots && chosen < 0; ++i)
            if (!slots[i].active)
                chosen = i;
        if (chosen < 0)
        {
            chosen = 0;
            for (int i = 1; i < Sub::numSlots; ++i)
                if (slots[i].start < slots[chosen].start)
                    chosen = i;
        }
        Sub::Slot& s = slots[chosen];
        s = Sub::Slot {};
        s.active = true;
        s.saw = saw;
        s.start = time;
        s.length = std::max<int64_t>(lengthSamples, 0);
        s.increment = frequencyHz / sampleRate;
        s.envDecay = decaySeconds > 0.0 ? decayFactor(decaySeconds, sampleRate) : 1.0;
        s.filterEnvDecay = filterSeconds > 0.0 ? decayFactor(filterSeconds, sampleRate) : 1.0;
    }

    double render(int64_t t)
    {
        double sineSum = 0.0, sawSum = 0.0;
        for (Sub::Slot& s : slots)
        {
            if (!s.active || t < s.start)
                continue;
            const int64_t d = t - s.start;
            double a;
            if (d < attackSamples)
                a = 0.5 * static_cast<double>(d) / (0.005 * sampleRate);
            else if (d >= s.length)
            {
                if (s.releaseLevel < 0.0)
                    s.releaseLevel = 0.5 * s.env;
                s.releaseLevel *= releaseFactor;
                a = s.releaseLevel;
                if (a < 0.0001)
                {
                    s.active = false;
                    continue;
                }
            }
            else
            {
                s.env *= s.envDecay;
                a = 0.5 * s.env;
            }
            advancePhase(s.phase, s.increment);
            const double w = twoPi * s.phase;
            if (!s.saw)
            {
                sineSum += a * (std::sin(w) + 0.25 * std::sin(2.0 * w));
                continue;
            }
            s.filterEnv *= s.filterEnvDecay;
            s.filter.setCoefficients(subSawCutoffHz(tone, s.filterEnv), 0.7142857142857143, sampleRate);
            const double lp = s.filter.process(blepSaw(s.phase, s.increment));
            sawSum += 1.8 * a * std::tanh((0.55 * std::sin(w) + 0.75 * lp) * 1.4);
        }
        tone += (toneTarget - tone) * toneSmoothing;
        if (tone >= 0.0001)
        {
            const double k = subToneDrive(tone);
            if (tone != toneCoefFor)
            {
                toneCoefFor = tone;
                toneCoef = 1.0 - std::exp(-twoPi * subToneLowpassHz(tone) / sampleRate);
                toneShapeGain = 0.6 / std::tanh(0.6 * k);
            }
            toneLowpass += (std::tanh(sineSum * k) * toneShapeGain - toneLowpass) * toneCoef;
            sineSum = toneLowpass * tone + sineSum * (1.0 - tone);
        }
        else
        {
            toneLowpass = 0.0;
        }
        return sineSum + sawSum;
    }
};
} // namespace

// The turned sine (set again from the phase every 1024 samples) stays within 1e-8 of the
// libm sines; fastTanh in the saw's shaper and the tone stage keeps within its 4e-6 of each
// tanh, 5e-6 of full scale after the gains. Notes overlap, steal a slot and are held for half
// a minute; the tone glides up and down to rest; the sub rests between phrases.
TEST(Sub, MatchesTheExactOscillatorAndShapersWithinTheirBounds)
{
    struct Case
    {
        bool saw;
        double tone, sr, bound;
    };
    const Case cases[] = {
        { false, 0.0, 48000.0, 1e-8 }, { false, 0.0, 44100.0, 1e-8 }, { false, 0.6, 48000.0, 5e-6 },
        { false, 1.0, 44100.0, 5e-6 }, { true, 0.0, 48000.0, 5e-6 },  { true, 0.7, 44100.0, 5e-6 },
    };
    for (const Case& c : cases)
    {
        Sub fast;
        fast.toneTarget = c.tone;
        fast.prepare(c.sr);
        ExactSub exact(c.sr, c.tone);
        const auto sec = [&](double s) { return static_cast<int64_t>(s * c.sr); };
        struct Note
        {
            double at, length, hz, decay;
        };
        // Five overlapping notes (the fifth steals a slot), a gap of rest, a 30 s held note.
        const Note notes[] = { { 0.0, 0.3, 41.2, 0.2 },  { 0.25, 0.5, 55.0, 0.0 }, { 0.3, 0.2, 82.4, 0.05 },
                               { 0.35, 0.4, 30.9, 0.3 }, { 0.4, 0.3, 110.0, 0.1 }, { 1.5, 30.0, 49.0, 0.0 } };
        const int64_t end = sec(32.0);
        std::size_t next = 0;
        double worst = 0.0, peak = 0.0;
        for (int64_t t = 0; t < end; ++t)
        {
            while (next < std::size(notes) && sec(notes[next].at) == t)
            {
                const Note& n = notes[next++];
                fast.start(t, sec(n.length), n.hz, n.decay, 0.12, c.saw);
                exact.start(t, sec(n.length), n.hz, n.decay, 0.12, c.saw);
            }
            if (t == sec(0.6) || t == sec(3.0))
                fast.toneTarget = exact.toneTarget = c.tone > 0.0 ? 1.0 - fast.toneTarget : 0.0;
            const double a = fast.render(t), b = exact.render(t);
            worst = std::max(worst, std::abs(a - b));
            peak = std::max(peak, std::abs(b));
        }
        EXPECT_LT(worst, c.bound) << c.saw << " " << c.tone << " " << c.sr;
        EXPECT_GT(peak, 0.3);
        std::printf("sub saw %d tone %.1f at %.0f Hz: largest difference %.3g (%.1f dB)\n", c.saw, c.tone, c.sr,
                    worst, 20.0 * std::log10(std::max(worst, 1e-300)));
    }
}

// Between notes the sub gives exact zeros, also after a tone glide and the tone stage's tail.
TEST(Sub, RestsInExactSilenceAfterTheToneStageTail)
{
    const double sr = 48000.0;
    Sub s;
    s.toneTarget = 0.8;
    s.prepare(sr);
    s.start(0, 4800, 55.0, 0.0, 0.1, false);
    render(s, 0, 9600);
    s.toneTarget = 0.3;
    const std::vector<float> y = render(s, 9600, 96000);
    EXPECT_EQ(s.activeCount(), 0);
    EXPECT_EQ(s.tone, 0.3);
    for (std::size_t i = 48000; i < y.size(); ++i)
        ASSERT_EQ(y[i], 0.0f) << i;
}
