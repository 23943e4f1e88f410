#include "sound/Delay.h"
#include "sound/Synth.h"

#include "sound/FastMath.h"
#include "sound/Measure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using namespace talvek::dsp;
using namespace talvek::test;

namespace
{
constexpr double sr = 48000.0;

// Output of a delay fed one impulse at sample 0 (plus optional later input).
struct DelayRun
{
    std::vector<float> left, right;
};

DelayRun runDelay(TapeDelay& d, const DelaySettings& s, size_t frames, double impulse = 1.0,
                  const std::vector<float>* input = nullptr)
{
    DelayRun r;
    r.left.resize(frames);
    r.right.resize(frames);
    for (size_t i = 0; i < frames; ++i)
    {
        double x = i == 0 ? impulse : 0.0;
        if (input != nullptr && i < input->size())
            x += (*input)[i];
        const TapeDelay::Frame f = d.process(x, s);
        r.left[i] = static_cast<float>(f.stereoLeft);
        r.right[i] = static_cast<float>(f.stereoRight);
    }
    return r;
}

// Index of the largest |x| in [from, to).
size_t argPeak(const std::vector<float>& x, size_t from, size_t to)
{
    size_t best = from;
    for (size_t i = from; i < to && i < x.size(); ++i)
        if (std::abs(x[i]) > std::abs(x[best]))
            best = i;
    return best;
}
} // namespace

TEST(Delay, TimeFromTheTempoIsCappedAt3Point9Seconds)
{
    struct Case
    {
        int dly;
        double bpm, seconds;
    };
    const Case cases[] = {
        { 0, 120.0, 0.25 }, { 1, 126.0, 0.75 * 60.0 / 126.0 }, { 2, 120.0, 0.5 }, { 6, 120.0, 2.0 },
        { 6, 60.0, 3.9 },   { 4, 20.0, 3.9 },                  { 0, 10.0, 1.5 },  { 9, 120.0, 2.0 },
        { -3, 120.0, 0.25 },
    };
    for (const Case& c : cases)
        EXPECT_NEAR(delayTimeSamples(c.dly, c.bpm, sr), c.seconds * sr, 1e-6) << c.dly << " at " << c.bpm;
}

TEST(Delay, EchoesAreSpacedByTheDelayTime)
{
    for (const int dly : { 2, 6 })
    {
        const double bpm = dly == 6 ? 60.0 : 120.0; // 1 beat at 120, then 1 bar at 60: the 3.9 s cap
        TapeDelay d;
        d.prepare(sr, 20000.0);
        DelaySettings s;
        s.feedback = 0.5;
        s.timeSamples = delayTimeSamples(dly, bpm, sr);
        const auto spacing = static_cast<size_t>(s.timeSamples);
        const DelayRun r = runDelay(d, s, 3 * spacing + 1000);
        const size_t first = argPeak(r.left, 1, spacing + 500);
        const size_t second = argPeak(r.left, first + spacing / 2, first + spacing + 500);
        EXPECT_NEAR(static_cast<double>(first), static_cast<double>(spacing), 8.0) << "filter group delay only";
        // Each pass also goes through the two filters once more (about a sample of group delay).
        EXPECT_NEAR(static_cast<double>(second - first), static_cast<double>(spacing), 2.0);
        // Each pass loses the feedback factor (the low-cut takes a little more).
        const double ratio = std::abs(r.left[second]) / std::abs(r.left[first]);
        EXPECT_GT(ratio, 0.3);
        EXPECT_LT(ratio, 0.55);
    }
}

TEST(Delay, PingPongAlternatesAndPlainRelyOnTheWidener)
{
    TapeDelay d;
    d.prepare(sr, 20000.0);
    DelaySettings s;
    s.feedback = 0.7;
    s.timeSamples = 4800.0;
    s.ping = 1.0;
    const DelayRun r = runDelay(d, s, 5 * 4800 + 500);
    for (int k = 1; k <= 4; ++k)
    {
        const size_t a = static_cast<size_t>(k * 4800 - 200), b = a + 600;
        const double l = peakAbs(r.left, a, b), rr = peakAbs(r.right, a, b);
        if (k % 2 == 1)
            EXPECT_GT(l, 100.0 * rr) << "echo " << k << " on the left";
        else
            EXPECT_GT(rr, 100.0 * l) << "echo " << k << " on the right";
    }

    // Without ping-pong the right side is the widener's: 0.2334 of the direct echo at once and
    // 0.9724 of it about 17 ms later.
    TapeDelay plain;
    plain.prepare(sr, 20000.0);
    s.ping = 0.0;
    const DelayRun p = runDelay(plain, s, 4800 + 2000);
    const size_t echo = argPeak(p.left, 4000, 5600);
    EXPECT_NEAR(p.right[echo] / p.left[echo], 0.2334 / 0.9724, 1e-4);
    const auto widen = static_cast<size_t>(std::floor(0.017 * sr)) + 1;
    const size_t late = argPeak(p.right, echo + 100, echo + widen + 200);
    EXPECT_EQ(late, echo + widen);
}

TEST(Delay, FreezeHoldsTheLoopAndMutesTheInput)
{
    TapeDelay d;
    d.prepare(sr, 3000.0);
    DelaySettings s;
    s.feedback = 0.6;
    s.timeSamples = 2400.0;
    std::vector<float> burst(2400);
    XorShift32 rng;
    for (float& v : burst)
        v = static_cast<float>(0.5 * rng.nextBipolar());
    runDelay(d, s, 2400, 0.0, &burst); // fill the loop

    s.freeze = 1.0;
    std::vector<float> loud(8 * 2400, 0.9f); // ignored while frozen
    const DelayRun r = runDelay(d, s, 8 * 2400, 0.0, &loud);
    const double first = rms(r.left, 2400, 4800);
    EXPECT_GT(first, 0.01);
    for (size_t k = 2; k < 8; ++k)
        EXPECT_NEAR(rms(r.left, k * 2400, (k + 1) * 2400), first, 1e-6 * first) << "cycle " << k;
}

TEST(HatEcho, RingsOnAfterTheSendStopsThenFallsSilent)
{
    HatEcho h;
    h.prepare(sr);
    double early = 0.0, late = 0.0;
    for (int i = 0; i < static_cast<int>(12 * sr); ++i)
    {
        const bool send = i < 480;
        const double x = send ? std::sin(0.7 * i) : 0.0; // a bright burst
        const HatEcho::Frame f = h.process(send, x, 4800.0, 0.6, 0.0);
        const double e = std::abs(f.stereoLeft) + std::abs(f.stereoRight);
        if (i > 4800 && i < 4800 * 3)
            early = std::max(early, e);
        if (i > static_cast<int>(11 * sr))
            late = std::max(late, e);
    }
    EXPECT_GT(early, 0.1);
    EXPECT_TRUE(h.isSilent());
    EXPECT_EQ(late, 0.0);
}

// The saturator's pair form holds its constants itself and its input by min/max: each lane must
// still be fastTanh bit for bit (so that fastTanh's stated bound is the saturator's), NaN and the
// held edges included.
TEST(Delay, PairTanhIsFastTanhInEachLaneBitForBit)
{
    const auto same = [](double a, double b) { return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0; };
    const PairTanh pairTanh;
    const auto check = [&](double x, double y) {
        const StereoSample v = pairTanh(StereoSample { x, y });
        EXPECT_TRUE(same(v[0], fastTanh(x))) << x;
        EXPECT_TRUE(same(v[1], fastTanh(y))) << y;
    };
    for (double x = -12.0; x <= 12.0; x += 0.000731)
        check(x, -0.37 * x + 0.01);
    constexpr double inf = std::numeric_limits<double>::infinity();
    const double edges[] = { 0.0, -0.0, 7.0, -7.0, 7.0000001, -7.0000001, 1e-300, inf, -inf,
                             std::numeric_limits<double>::quiet_NaN() };
    for (const double x : edges)
        for (const double y : edges)
            check(x, y);
}
