/*
 * Feeds sines and bad input to a band meter and checks its low and high RMS readings. A helper
 * plays about one second of sine in fixed-size blocks and returns the meter by value, so a test
 * can compare readings or carry on from a copy.
 */
#include "sound/Meters.h"

#include "sound/Dsp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace talvek::dsp;

namespace
{
BandMeters metered(double freq, double sr, int block, bool mono)
{
    BandMeters m;
    m.prepare(sr);
    std::vector<float> l(static_cast<size_t>(block)), r(static_cast<size_t>(block));
    // Counts samples across blocks, so the sine keeps its phase at block edges. The number of
    // blocks truncates: 64-sample blocks at 44100 Hz give 689 of them, 44096 samples.
    int64_t t = 0;
    for (int b = 0; b < static_cast<int>(sr / block); ++b)
    {
        for (int i = 0; i < block; ++i, ++t)
        {
            const double v = 0.5 * std::sin(twoPi * freq * static_cast<double>(t) / sr);
            l[static_cast<size_t>(i)] = static_cast<float>(v);
            // In mono this buffer is not passed on; its 99.0 would swamp the reading if it were.
            r[static_cast<size_t>(i)] = static_cast<float>(mono ? 99.0 : v);
        }
        m.process(l.data(), mono ? nullptr : r.data(), block);
    }
    return m;
}
} // namespace

TEST(BandMeters, SeparateLowAndHighSines)
{
    for (const double sr : { 44100.0, 48000.0 })
        for (const int block : { 64, 512 })
        {
            const BandMeters low = metered(100.0, sr, block, false);
            const BandMeters high = metered(5000.0, sr, block, false);
            // A sine of amplitude 0.5 has an RMS of 0.3536, which the 150 Hz corner lowers to
            // about 0.294 at 100 Hz.
            const double rmsSine = 0.5 / std::sqrt(2.0);
            // One-pole responses: |H| = 1 / sqrt(1 + (f / fc)^2) near these frequencies.
            EXPECT_NEAR(low.low(), rmsSine / std::sqrt(1.0 + (100.0 / 150.0) * (100.0 / 150.0)), 0.02);
            EXPECT_LT(low.high(), 0.1 * low.low());
            EXPECT_GT(high.high(), 0.75 * rmsSine); // the one-pole's corner is soft
            EXPECT_LT(high.low(), 0.1 * high.high());
        }
}

TEST(BandMeters, MonoReadsTheLeftChannelAndNonFiniteResets)
{
    const BandMeters mono = metered(100.0, 48000.0, 256, true);
    const BandMeters stereo = metered(100.0, 48000.0, 256, false);
    EXPECT_NEAR(mono.low(), stereo.low(), 1e-6);

    // The copy starts with non-zero readings, so the exact zeros below show a reset.
    BandMeters m = stereo;
    const std::vector<float> bad { 1.0f, std::nanf(""), 1.0f };
    m.process(bad.data(), bad.data(), 3);
    EXPECT_EQ(m.low(), 0.0f);
    EXPECT_EQ(m.high(), 0.0f);
    const std::vector<float> ok(256, 0.25f);
    m.process(ok.data(), ok.data(), 256);
    EXPECT_GT(m.low(), 0.0f) << "measures again after the reset";
    m.process(nullptr, nullptr, 256);
    m.process(ok.data(), ok.data(), 0);
    EXPECT_TRUE(std::isfinite(m.low()));
}
