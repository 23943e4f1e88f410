// The acid voice's output against renders recorded from the voice before its per-sample work was
// made cheaper: both waves, both filter models, warmth off, part way, full and out of range, and
// a warmth move in the middle of each render (the voice keeps what the knob sets until the knob
// moves). The recorded file keeps every 239th sample of each two-second render (a stride prime
// to the note grid, so the points fall at every position within the notes); the renders must stay
// within a residual peak of -90 dB of the recorded peak there.
//
// TALVEK_RECORD_ACID_RENDERS=1 writes the file anew, for a change meant to alter the sound.
#include "sound/Acid303.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace talvek::dsp;

namespace
{
struct Case
{
    int wave, filterMode;
    double warm;
};

const Case cases[] = {
    { 0, 0, 0.00 }, { 0, 0, 0.35 }, { 0, 0, 1.00 }, { 0, 0, -1.00 }, //
    { 0, 1, 0.00 }, { 0, 1, 0.35 }, { 0, 1, 1.00 }, { 0, 1, -1.00 }, //
    { 1, 0, 0.00 }, { 1, 0, 0.35 }, { 1, 0, 1.00 }, { 1, 0, -1.00 }, //
    { 1, 1, 0.00 }, { 1, 1, 0.35 }, { 1, 1, 1.00 }, { 1, 1, -1.00 },
};

constexpr int64_t renderLength = 96000; // 2 s at 48 kHz
constexpr int64_t stride = 239;
constexpr double allowedResidualDb = -90.0;

std::vector<float> render(const Case& c)
{
    Acid303 a;
    a.prepare(48000.0);
    a.wave = c.wave;
    a.filterMode = c.filterMode;
    a.warm = c.warm;
    a.reso = 0.85;
    std::vector<float> y(static_cast<size_t>(renderLength));
    for (int64_t t = 0; t < renderLength; ++t)
    {
        // A note every 1/8 s: three pitches, accents on every other, a slide on every fourth.
        const int64_t n = t / 6000;
        if (t % 6000 == 0)
            a.noteOn(t, 55.0 * double(1 + n % 3), n % 2 != 0, n % 4 == 3, 300.0 + 100.0 * double(n % 5));
        if (t % 6000 == 4000)
            a.noteOff(t);
        if (t == 50000 && c.warm >= 0.0)
            a.warm = c.warm * 0.5 + 0.1;
        y[static_cast<size_t>(t)] = a.tick(t);
    }
    return y;
}

std::string caseKey(const Case& c)
{
    char b[64];
    std::snprintf(b, sizeof b, "%d\t%d\t%.2f", c.wave, c.filterMode, c.warm);
    return b;
}

std::string fixturePath()
{
    return std::string(TALVEK_SOURCE_DIR) + "/tests/fixtures/sound/acid303-renders.tsv";
}

// One line per case: wave, filter, warm, then the kept samples, each exact as a float.
void record()
{
    std::ofstream out(fixturePath());
    out << "# wave\tfilter\twarm\tsamples 0, 239, 478, ... of a 2 s render at 48 kHz (see Acid303ExactTest.cpp)\n";
    for (const Case& c : cases)
    {
        const std::vector<float> y = render(c);
        out << caseKey(c);
        char b[32];
        for (int64_t t = 0; t < renderLength; t += stride)
        {
            std::snprintf(b, sizeof b, "\t%.9g", static_cast<double>(y[static_cast<size_t>(t)]));
            out << b;
        }
        out << '\n';
    }
}

std::vector<float> recordedSamples(const Case& c)
{
    std::ifstream in(fixturePath());
    const std::string key = caseKey(c) + '\t';
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, key.size(), key) == 0)
        {
            std::istringstream fields(line.substr(key.size()));
            std::vector<float> v;
            for (double x; fields >> x;)
                v.push_back(static_cast<float>(x));
            return v;
        }
    return {};
}

TEST(Acid303Exact, RendersStayWithinTheirToleranceOfTheRecordedOnes)
{
    if (const char* rec = std::getenv("TALVEK_RECORD_ACID_RENDERS"); rec != nullptr && std::strcmp(rec, "1") == 0)
    {
        record();
        GTEST_SKIP() << "recorded into " << fixturePath();
    }
    const size_t points = static_cast<size_t>((renderLength + stride - 1) / stride);
    for (const Case& c : cases)
    {
        const std::vector<float> want = recordedSamples(c);
        ASSERT_EQ(want.size(), points) << caseKey(c) << " in " << fixturePath();
        const std::vector<float> got = render(c);
        double peak = 0.0, residual = 0.0;
        for (size_t i = 0; i < points; ++i)
        {
            const double w = want[i], g = got[i * static_cast<size_t>(stride)];
            peak = std::max(peak, std::abs(w));
            residual = std::max(residual, std::abs(g - w));
        }
        ASSERT_GT(peak, 0.1) << caseKey(c);
        const double db = residual > 0.0 ? 20.0 * std::log10(residual / peak) : -999.0;
        EXPECT_LT(db, allowedResidualDb) << "wave " << c.wave << ", filter " << c.filterMode << ", warm " << c.warm;
        std::printf("wave %d filter %d warm %5.2f: residual peak %7.1f dB of the recorded peak %.3f\n", c.wave,
                    c.filterMode, c.warm, db, peak);
    }
}
} // namespace
