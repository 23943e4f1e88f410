// The tape delay and the hat echo against the exact code they replaced (tests/sound/ExactDelay.h):
// the tape saturation's rational tanh, the wow and flutter by a polynomial sine on a sample
// clock, and the rest that gives exact zeros once everything has died away. Each scene drives
// both pairs sample by sample the way the mix loop does (smoothed settings, filter tracking,
// the hat echo reading the delay's position) and bounds the difference by the reference's peak.
#include "ExactDelay.h"

#include "sound/Delay.h"
#include "sound/FastMath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace talvek::dsp;
using namespace talvek::test;

namespace
{
constexpr double sr = 48000.0;

// What a scene asks for at one sample: the settings' targets and this sample's sends.
struct Targets
{
    double feedback = 0.5, timeSeconds = 0.25, age = 0.0, ping = 0.0, freeze = 0.0;
    double toneHz = 11314.0, lowCutHz = 220.0;
    double input = 0.0, hat = 0.0;
    bool hatOn = false;
};

using Schedule = void (*)(double t, Targets& g, XorShift32& noise);

// Noise of amplitude a while t is in [from, to).
double burst(double t, double from, double to, double a, XorShift32& noise)
{
    const double v = a * noise.nextBipolar();
    return t >= from && t < to ? v : 0.0;
}

struct Scene
{
    const char* name;
    double seconds;
    Schedule schedule;
    bool expectRest; // the delay comes to rest somewhere in the scene
};

const Scene scenes[] = {
    { "plain, tone, low-cut and time moved while resting", 13.0,
      [](double t, Targets& g, XorShift32& n) {
          g.feedback = 0.3;
          g.input = burst(t, 0.0, 0.3, 0.5, n) + burst(t, 10.5, 10.8, 0.5, n);
          if (t > 8.5)
          {
              g.toneHz = 2000.0;
              g.lowCutHz = 800.0;
              g.timeSeconds = 0.4;
          }
      },
      true },
    { "aged ping-pong with the hat echo, age moved while resting", 14.0,
      [](double t, Targets& g, XorShift32& n) {
          g.feedback = 0.45;
          g.ping = 1.0;
          g.age = t < 9.0 ? 0.5 : 0.8;
          g.timeSeconds = 0.3;
          g.toneHz = 5000.0;
          g.input = burst(t, 0.0, 0.5, 0.6, n) + burst(t, 11.0, 11.3, 0.6, n);
          g.hatOn = true;
          g.hat = burst(t, 0.0, 0.4, 0.2, n) + burst(t, 11.0, 11.2, 0.2, n);
      },
      true },
    { "the hat echo alone while the aged delay rests", 8.0,
      [](double t, Targets& g, XorShift32& n) {
          g.age = 1.0;
          g.feedback = 0.8;
          g.hatOn = t < 6.0;
          g.hat = burst(t, 0.0, 0.2, 0.3, n) + burst(t, 5.0, 5.1, 0.3, n);
      },
      true },
    { "a long tail: high feedback, short time", 21.0,
      [](double t, Targets& g, XorShift32& n) {
          g.feedback = 0.93;
          g.timeSeconds = 0.1;
          g.input = burst(t, 0.0, 0.2, 0.5, n);
      },
      true },
    { "a fully aged loop above unity gain", 7.0,
      [](double t, Targets& g, XorShift32& n) {
          g.age = 1.0;
          g.feedback = 1.15;
          g.timeSeconds = 0.1;
          g.input = burst(t, 0.0, 1.0, 0.9, n);
      },
      false },
    { "frozen past two whole lines, then let go", 17.0,
      [](double t, Targets& g, XorShift32& n) {
          g.feedback = 0.3;
          g.age = 0.3;
          g.freeze = t >= 0.5 && t < 9.5 ? 1.0 : 0.0;
          g.input = burst(t, 0.0, 0.5, 0.5, n) + burst(t, 3.0, 3.5, 0.9, n); // the second is muted
      },
      true },
};

struct Smoothed2
{
    double value, target;
    double step(double c) { return value += (target - value) * c; }
};

struct Result
{
    double peak = 0.0, maxDiff = 0.0, maxDiffAt = 0.0;
    double maxReadDiff = 0.0; // samples of read position (the wobble's error)
    double loudestWhileResting = 0.0; // the reference's output where the delay rested
    double loudestWhileHatSilent = 0.0;
    long restSamples = 0, restStarts = 0;
    long frozenRestSamples = 0;
};

Result runScene(const Scene& scene)
{
    TapeDelay delay;
    HatEcho hat;
    ExactTapeDelay exact;
    ExactHatEcho exactHat;
    delay.prepare(sr, 11314.0);
    hat.prepare(sr);
    exact.prepare(sr, 11314.0);
    exactHat.prepare(sr);

    const double s30 = 1.0 - std::exp(-1.0 / (0.03 * sr));
    XorShift32 noise;
    Targets g;
    scene.schedule(0.0, g, noise);
    Smoothed2 feedback { g.feedback, g.feedback }, time { g.timeSeconds * sr, g.timeSeconds * sr },
        age { g.age, g.age }, ping { g.ping, g.ping }, freeze { g.freeze, g.freeze }, tone { g.toneHz, g.toneHz },
        lowCut { g.lowCutHz, g.lowCutHz };
    delay.setFilters(tone.value, lowCut.value);
    exact.setFilters(tone.value, lowCut.value);

    Result r;
    bool wasResting = delay.isResting();
    const auto samples = static_cast<long>(scene.seconds * sr);
    for (long i = 0; i < samples; ++i)
    {
        const double t = static_cast<double>(i) / sr;
        scene.schedule(t, g, noise);
        feedback.target = g.feedback;
        time.target = g.timeSeconds * sr;
        age.target = g.age;
        ping.target = g.ping;
        freeze.target = g.freeze;
        tone.target = g.toneHz;
        lowCut.target = g.lowCutHz;

        DelaySettings s;
        s.feedback = feedback.step(s30);
        s.timeSamples = time.step(s30);
        s.age = age.step(s30);
        s.ping = ping.step(s30);
        s.freeze = freeze.step(s30);
        const double toneHz = tone.step(s30), lowCutHz = lowCut.step(s30);

        delay.trackFilters(toneHz, tone.target, lowCutHz, lowCut.target);
        exact.trackFilters(toneHz, tone.target, lowCutHz, lowCut.target);
        const bool restingBefore = delay.isResting();
        const TapeDelay::Frame d = delay.process(g.input, s);
        const ExactTapeDelay::Frame e = exact.process(g.input, s);
        const HatEcho::Frame h = hat.process(g.hatOn, g.hat, d.delaySamples, s.feedback, s.freeze);
        const ExactHatEcho::Frame eh = exactHat.process(g.hatOn, g.hat, e.delaySamples, s.feedback, s.freeze);

        const double got[] = { d.input, d.left, d.right, d.stereoLeft, d.stereoRight,
                               h.input, h.echo, h.stereoLeft, h.stereoRight };
        const double want[] = { e.input, e.left, e.right, e.stereoLeft, e.stereoRight,
                                eh.input, eh.echo, eh.stereoLeft, eh.stereoRight };
        r.maxReadDiff = std::max(r.maxReadDiff, std::abs(d.delaySamples - e.delaySamples));
        double loudest = 0.0;
        for (int k = 0; k < 9; ++k)
        {
            r.peak = std::max(r.peak, std::abs(want[k]));
            const double diff = std::abs(got[k] - want[k]);
            if (diff > r.maxDiff)
            {
                r.maxDiff = diff;
                r.maxDiffAt = t;
            }
            if (k < 5)
                loudest = std::max(loudest, std::abs(want[k]));
        }
        r.restStarts += delay.isResting() && !wasResting ? 1 : 0;
        wasResting = delay.isResting();
        if (restingBefore && delay.isResting())
        {
            ++r.restSamples;
            r.loudestWhileResting = std::max(r.loudestWhileResting, loudest);
            if (s.freeze > 0.5)
                ++r.frozenRestSamples;
            EXPECT_EQ(d.left, 0.0);
            EXPECT_EQ(d.stereoLeft, 0.0);
            EXPECT_EQ(d.stereoRight, 0.0);
        }
        if (hat.isSilent())
            r.loudestWhileHatSilent = std::max(
                r.loudestWhileHatSilent,
                std::max({ std::abs(eh.echo), std::abs(eh.stereoLeft), std::abs(eh.stereoRight) }));
    }
    return r;
}
} // namespace

// Stated bounds: while both run, the rational tanh (<= 1.4e-9 relative below |k v| = 4,
// 3.6e-6 at its clamp) and the polynomial sine (4e-9 of the wobble's depth, under 1e-6
// samples of read position, checked here as such) keep every output within 2e-6 of the reference's peak (-114 dB),
// the rest included: it starts only where the reference is below 1e-4 (-80 dB) and stays
// there (it waits a whole pass of writes below 1e-5, so in practice far lower), and what it
// leaves in the lines is below that.
TEST(DelayExact, EveryOutputStaysWithinItsBoundOfTheExactCode)
{
    for (const Scene& scene : scenes)
    {
        const Result r = runScene(scene);
        std::printf("%-55s peak %.3f, max diff %.3g (%.1f dB of the peak at %.3f s), read %.3g samples, rest %.2f s "
                    "in %ld, reference while resting %.3g, hat while silent %.3g\n",
                    scene.name, r.peak, r.maxDiff, 20.0 * std::log10(std::max(r.maxDiff, 1e-300) / r.peak), r.maxDiffAt,
                    r.maxReadDiff,
                    static_cast<double>(r.restSamples) / sr, r.restStarts, r.loudestWhileResting,
                    r.loudestWhileHatSilent);
        EXPECT_GT(r.peak, 0.05) << scene.name;
        EXPECT_LT(r.maxDiff, 2.0e-6 * r.peak) << scene.name;
        EXPECT_LT(r.maxReadDiff, 1.0e-6) << scene.name;
        EXPECT_LT(r.loudestWhileResting, 1.0e-4) << scene.name;
        EXPECT_LT(r.loudestWhileHatSilent, 1.0e-4) << scene.name;
        EXPECT_EQ(r.frozenRestSamples, 0) << scene.name;
        if (scene.expectRest)
            EXPECT_GT(r.restSamples, 0) << scene.name;
        else
            EXPECT_EQ(r.restSamples, 0) << scene.name;
    }
}
