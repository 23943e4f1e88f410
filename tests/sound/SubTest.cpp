#include "sound/Sub.h"

#include "sound/Measure.h"

#include <gtest/gtest.h>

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
