// The acid voice's output bit for bit, as recorded before its per-sample work was trimmed: both
// waves, both filter models, warmth off, part way, full and out of range, and a warmth move in
// the middle of each render (the voice keeps what the knob sets until the knob moves). A rewrite
// of the voice that is meant to be exact must keep every hash.
#include "sound/Acid303.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

using namespace talvek::dsp;

namespace
{
struct Recorded
{
    int wave, filterMode;
    double warm;
    uint64_t hash; // FNV-1a 64 of the float samples' bytes
};

const Recorded recorded[] = {
    { 0, 0, 0.00, 0x82e69717f02b89a2ull },
    { 0, 0, 0.35, 0x72b3b6205566d786ull },
    { 0, 0, 1.00, 0x8549cac4c08ceb1aull },
    { 0, 0, -1.00, 0x4a054ae74836ff95ull },
    { 0, 1, 0.00, 0xb4e34da22b2d3d25ull },
    { 0, 1, 0.35, 0x54571f7b0ad25e6bull },
    { 0, 1, 1.00, 0xe1be78f0cd4afc71ull },
    { 0, 1, -1.00, 0x054925724ffa6e0cull },
    { 1, 0, 0.00, 0x2c341ee402039e6full },
    { 1, 0, 0.35, 0x390a96fb145ea18cull },
    { 1, 0, 1.00, 0xb43c333bc42d16dbull },
    { 1, 0, -1.00, 0xc2b2a8275e1606cfull },
    { 1, 1, 0.00, 0xd4d830bb54a18904ull },
    { 1, 1, 0.35, 0xf1bd869902b37de0ull },
    { 1, 1, 1.00, 0x1bec855bd3825393ull },
    { 1, 1, -1.00, 0x84a2c583c8c25c60ull },
};

uint64_t renderHash(int wave, int filterMode, double warm)
{
    Acid303 a;
    a.prepare(48000.0);
    a.wave = wave;
    a.filterMode = filterMode;
    a.warm = warm;
    a.reso = 0.85;
    uint64_t h = 1469598103934665603ull;
    for (int64_t t = 0; t < 96000; ++t)
    {
        // A note every 1/8 s: three pitches, accents on every other, a slide on every fourth.
        const int64_t n = t / 6000;
        if (t % 6000 == 0)
            a.noteOn(t, 55.0 * double(1 + n % 3), n % 2 != 0, n % 4 == 3, 300.0 + 100.0 * double(n % 5));
        if (t % 6000 == 4000)
            a.noteOff(t);
        if (t == 50000 && warm >= 0.0)
            a.warm = warm * 0.5 + 0.1;
        const float s = a.tick(t);
        uint32_t b = 0;
        std::memcpy(&b, &s, sizeof b);
        for (int i = 0; i < 4; ++i)
            h = (h ^ ((b >> (8 * i)) & 255u)) * 1099511628211ull;
    }
    return h;
}

TEST(Acid303Exact, RendersAsRecorded)
{
    for (const Recorded& r : recorded)
        EXPECT_EQ(renderHash(r.wave, r.filterMode, r.warm), r.hash)
            << "wave " << r.wave << ", filter " << r.filterMode << ", warm " << r.warm;
}
} // namespace
