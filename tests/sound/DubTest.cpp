#include "sound/ChordOsc.h"
#include "sound/Dub.h"
#include "sound/Pad.h"

#include "sound/Measure.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <cstring>
#include <vector>

using namespace talvek::dsp;
using namespace talvek::test;

namespace
{
template <typename Voice>
std::vector<float> render(Voice& v, int64_t from, size_t n)
{
    std::vector<float> y(n);
    for (size_t i = 0; i < n; ++i)
        y[i] = static_cast<float>(v.render(from + static_cast<int64_t>(i)));
    return y;
}

const int minor7[4] = { 57, 60, 64, 67 };
} // namespace

TEST(Dub, NinthChordTakesTheOldestVoice)
{
    Dub d;
    d.prepare(48000.0);
    // Starts out of index order: voice 5 gets the earliest start.
    const int64_t starts[8] = { 700, 600, 500, 400, 300, 100, 200, 800 };
    for (int64_t s : starts)
        d.trigger(s, minor7, 4, 1000.0, 2.0);
    EXPECT_EQ(d.activeCount(), 8);
    d.trigger(900, minor7, 3, 1000.0, 2.0);
    EXPECT_EQ(d.voices[5].start, 900);
    EXPECT_EQ(d.voices[5].saws.size(), 6);
    EXPECT_EQ(d.activeCount(), 8);
    // Equal starts: the lowest index.
    Dub e;
    e.prepare(48000.0);
    for (int i = 0; i < 9; ++i)
        e.trigger(0, minor7, 1, 1000.0, 2.0);
    EXPECT_EQ(e.voices[0].saws.size(), 2);
    EXPECT_EQ(e.activeCount(), 8);
    // No notes: nothing happens.
    Dub f;
    f.prepare(48000.0);
    f.trigger(0, minor7, 0, 1000.0, 2.0);
    EXPECT_EQ(f.activeCount(), 0);
}

TEST(Dub, AtMostFiveNotesSound)
{
    const int seven[7] = { 48, 52, 55, 59, 62, 65, 69 };
    Dub a, b;
    a.prepare(44100.0);
    b.prepare(44100.0);
    a.trigger(0, seven, 7, 2000.0, 0.5);
    b.trigger(0, seven, 5, 2000.0, 0.5);
    EXPECT_EQ(a.voices[0].saws.size(), 10);
    EXPECT_EQ(render(a, 0, 20000), render(b, 0, 20000));

    // addNote on five notes, or with nothing sounding, changes nothing.
    a.addNote(72);
    EXPECT_EQ(a.voices[0].saws.size(), 10);
    Dub c;
    c.prepare(44100.0);
    c.addNote(60);
    EXPECT_EQ(c.activeCount(), 0);
    // addNote goes to the newest chord and rebalances its gain.
    c.trigger(0, minor7, 2, 2000.0, 0.5);
    c.trigger(10, minor7, 2, 2000.0, 0.5);
    c.addNote(72);
    EXPECT_EQ(c.voices[1].saws.size(), 6);
    EXPECT_DOUBLE_EQ(c.voices[1].gain, 0.35 / 3);
    EXPECT_EQ(c.voices[0].saws.size(), 4);
}

TEST(Dub, ChordLastsExactlyItsLength)
{
    for (double sr : { 44100.0, 48000.0 })
    {
        Dub d;
        d.prepare(sr);
        d.attack = 0.004;
        const int64_t start = 100;
        d.trigger(start, minor7, 4, 800.0, 0.5);
        const auto len = static_cast<int64_t>(std::floor(1.104 * sr));
        EXPECT_EQ(d.voices[0].length, len);
        const std::vector<float> y = render(d, 0, static_cast<size_t>(start + len + 1000));
        for (int64_t i = 0; i < start; ++i)
            ASSERT_EQ(y[static_cast<size_t>(i)], 0.0f);
        EXPECT_NE(y[static_cast<size_t>(start + len - 1)], 0.0f) << sr;
        for (size_t i = static_cast<size_t>(start + len); i < y.size(); ++i)
            ASSERT_EQ(y[i], 0.0f) << "at " << i << ", " << sr;
        EXPECT_EQ(d.activeCount(), 0);
        // The amplitude decays with a time constant of a third of the chord's length in
        // seconds: compare two windows after the hold (the filter envelope has closed by then).
        const auto w = static_cast<size_t>(0.1 * sr);
        const auto t1 = static_cast<size_t>(start + 0.5 * sr), t2 = static_cast<size_t>(start + 0.8 * sr);
        const double tau = (t2 - t1) / sr / std::log(rms(y, t1, t1 + w) / rms(y, t2, t2 + w));
        EXPECT_NEAR(tau, 0.5 / 3.0, 0.02) << sr;
    }
}

TEST(Dub, ResonanceCompensationAndRecovery)
{
    Dub d;
    d.prepare(48000.0);
    d.q = 2.2 * std::exp2(3.0 * (1.0 - 0.35) / 0.65);
    EXPECT_NEAR(d.q, 17.6, 1e-9);
    d.trigger(0, minor7, 4, 500.0, 1.0);
    EXPECT_DOUBLE_EQ(d.voices[0].resoComp, 1.0 / (1.0 + 0.08 * 15.4));

    // A non-finite filter state clears that voice's filter; the chord keeps sounding.
    render(d, 0, 1000);
    d.voices[0].filter.ic1 = std::nan("");
    const std::vector<float> y = render(d, 1000, 4000);
    for (float s : y)
        ASSERT_TRUE(std::isfinite(s));
    EXPECT_GT(rms(y, 1000, 4000), 1e-3);
}

TEST(Pad, RisesIn450msFallsIn600msAndIgnoresTheSameChord)
{
    const double sr = 48000.0;
    Pad p;
    p.prepare(sr);
    // One high note: its two saws beat at f x 0.0081 (8.5 Hz at C6), so windows of whole beat
    // periods measure the level cleanly; the cutoff sits above the band.
    const int note[1] = { 84 };
    const double f = 440.0 * std::exp2((84 - 69) / 12.0);
    const auto beat = static_cast<size_t>(std::round(sr / (f * (1.004051543955916 - 0.9959648048147479))));
    ASSERT_TRUE(p.setChord(0, note, 1, 20000.0));
    std::vector<float> y = render(p, 0, static_cast<size_t>(6.0 * sr));
    const double full = rms(y, static_cast<size_t>(5.0 * sr), static_cast<size_t>(5.0 * sr) + 4 * beat);
    auto levelAt = [&](const std::vector<float>& x, double t) {
        const auto c = static_cast<size_t>(t * sr);
        return rms(x, c - beat / 2, c + beat / 2) / full;
    };
    for (double t : { 0.3, 0.6 })
        EXPECT_NEAR(-t / std::log(1.0 - levelAt(y, t)), 0.45, 0.03) << t;

    // The same notes again change nothing: the render matches one without the call.
    Pad q = p;
    EXPECT_FALSE(q.setChord(6 * 48000, note, 1, 20000.0));
    EXPECT_EQ(render(q, 6 * 48000, 4800), render(p, 6 * 48000, 4800));

    // Release: a 0.6 s fall, and silence at the end.
    p.releaseAll(6 * 48000);
    std::vector<float> z = render(p, 6 * 48000, static_cast<size_t>(12.0 * sr));
    const double r1 = levelAt(z, 0.5), r2 = levelAt(z, 1.5);
    EXPECT_NEAR(1.0 / std::log(r1 / r2), 0.6, 0.03);
    EXPECT_FALSE(p.isSounding());
    EXPECT_EQ(z.back(), 0.0f);
}

TEST(Pad, NewChordCrossfades)
{
    Pad p;
    p.prepare(44100.0);
    const int a[3] = { 57, 60, 64 }, b[3] = { 55, 59, 62 };
    EXPECT_TRUE(p.setChord(0, a, 3, 3000.0));
    render(p, 0, 44100);
    EXPECT_TRUE(p.setChord(44100, b, 3, 3000.0));
    EXPECT_EQ(p.slots[1 - p.current].release, 44100);
    render(p, 44100, 22050);
    // Half a second on: the old chord has fallen by exp(-0.5 / 0.6), the new one risen to
    // 1 - exp(-0.5 / 0.45).
    const Pad::Slot& rising = p.slots[p.current];
    const Pad::Slot& falling = p.slots[1 - p.current];
    const double before = 1.0 - std::exp(-1.0 / 0.45);
    EXPECT_NEAR(falling.level, before * std::exp(-0.5 / 0.6), 0.002);
    EXPECT_NEAR(rising.level, 1.0 - std::exp(-0.5 / 0.45), 0.002);
    EXPECT_EQ(falling.target, 0.0);
}

namespace
{
// FNV-1a 64 over the bytes of each double sample.
struct Fnv
{
    uint64_t h = 1469598103934665603ull;
    void add(double s)
    {
        uint64_t b = 0;
        std::memcpy(&b, &s, sizeof b);
        for (int i = 0; i < 8; ++i)
            h = (h ^ ((b >> (8 * i)) & 255u)) * 1099511628211ull;
    }
};

struct DubCase
{
    const char* name;
    double sr, q, envDepth, attack;
    int root, spread, maxCount; // chord i: maxCount notes from root + (i % 4) x 2, `spread` apart; count cycles when maxCount > 5
    double cutoff, length, every, seconds;
    bool addNotes;
};

const DubCase dubCases[] = {
    { "default", 48000.0, 2.2, 4.0, 0.004, 57, 3, 4, 700.0, 0.57, 0.2381, 3.0, false },
    { "resonant, slow attack, up to seven notes, added notes", 44100.0, 17.6, 16.0, 0.204, 48, 4, 7, 3000.0, 1.4, 0.15, 3.0, true },
    { "high notes at a low rate", 22050.0, 0.718, 1.0, 0.004, 110, 4, 4, 12000.0, 0.3, 0.1, 2.0, false },
    { "low and long", 48000.0, 5.0, 2.0, 0.05, 24, 5, 3, 60.0, 3.0, 1.0, 4.0, false },
};

// Chords triggered a block ahead (so some start inside a block) and rendered sample by sample.
template <class Stabs>
std::vector<double> renderDubCase(const DubCase& c)
{
    Stabs d;
    d.prepare(c.sr);
    d.q = c.q;
    d.envDepth = c.envDepth;
    d.attack = c.attack;
    const auto total = static_cast<int64_t>(c.seconds * c.sr);
    const auto every = static_cast<int64_t>(c.every * c.sr);
    const int64_t block = 64;
    std::vector<double> y(static_cast<size_t>(total));
    int64_t next = 7, index = 0;
    for (int64_t t = 0; t < total; ++t)
    {
        if (t % block == 0)
            for (; next < t + block; next += every, ++index)
            {
                int notes[7];
                const int count = c.maxCount > 5 ? 1 + static_cast<int>(index % 7) : c.maxCount;
                for (int k = 0; k < count; ++k)
                    notes[k] = std::min(c.root + static_cast<int>(index % 4) * 2 + k * c.spread, 127);
                d.trigger(next, notes, count, c.cutoff * (1.0 + 0.1 * static_cast<double>(index % 3)), c.length);
            }
        if (c.addNotes && t % every == every / 2)
            d.addNote(c.root + 19 + static_cast<int>(t % 5));
        y[static_cast<size_t>(t)] = d.render(t);
    }
    return y;
}

struct PadCase
{
    const char* name;
    double sr;
    int root, spread, count;
    double cutoff, every, releaseAt, restartAt, seconds;
};

const PadCase padCases[] = {
    { "crossfades, release, rest and restart", 48000.0, 57, 3, 4, 900.0, 1.0, 4.0, 12.0, 13.0 },
    { "fast changes, repeats, seven notes", 44100.0, 45, 4, 7, 20000.0, 0.25, 2.0, 2.3, 3.0 },
    { "high notes at a low rate", 22050.0, 110, 8, 3, 5000.0, 0.5, 1.5, 1.7, 2.0 },
};

// Chords given a block ahead; every other change repeats the current chord (which changes
// nothing); all released at releaseAt; a new chord at restartAt.
template <class PadT>
std::vector<double> renderPadCase(const PadCase& c)
{
    PadT p;
    p.prepare(c.sr);
    const auto total = static_cast<int64_t>(c.seconds * c.sr);
    const auto every = static_cast<int64_t>(c.every * c.sr);
    const auto releaseAt = static_cast<int64_t>(c.releaseAt * c.sr);
    const auto restartAt = static_cast<int64_t>(c.restartAt * c.sr);
    const int64_t block = 64;
    std::vector<double> y(static_cast<size_t>(total));
    int64_t next = 5, index = 0;
    auto chord = [&](int64_t time, int64_t i) {
        int notes[7];
        for (int k = 0; k < c.count; ++k)
            notes[k] = std::min(c.root + static_cast<int>((i / 2) % 3) * 2 + k * c.spread, 127);
        p.setChord(time, notes, c.count, c.cutoff);
    };
    for (int64_t t = 0; t < total; ++t)
    {
        if (t % block == 0)
        {
            for (; next < t + block && next < releaseAt; next += every, ++index)
                chord(next, index);
            if (releaseAt >= t && releaseAt < t + block)
                p.releaseAll(releaseAt);
            if (restartAt >= t && restartAt < t + block)
                chord(restartAt + 3, 7);
        }
        y[static_cast<size_t>(t)] = p.render(t);
    }
    return y;
}

uint64_t hashOf(const std::vector<double>& y)
{
    Fnv f;
    for (double s : y)
        f.add(s);
    return f.h;
}
} // namespace

// The stabs' and the pad's renders bit for bit, as recorded from the code before their
// oscillators were scheduled by edges. TALVEK_RECORD_CHORD_HASHES=1 prints the table anew.
TEST(ChordExact, RendersAsRecorded)
{
    const bool print = std::getenv("TALVEK_RECORD_CHORD_HASHES") != nullptr;
    const uint64_t dubHashes[] = { 0x6d56bfb77b477f80ull, 0x0ed311afcd1f4609ull, 0x6f703f51eb15d3e4ull,
                                   0x1b595d443c27877eull };
    const uint64_t padHashes[] = { 0x978057d64a634b8dull, 0xb258f4e633e7f764ull, 0x5b1a38b12af601abull };
    for (size_t i = 0; i < std::size(dubCases); ++i)
    {
        const uint64_t h = hashOf(renderDubCase<BasicDub<ExactChordMath>>(dubCases[i]));
        if (print)
            std::printf("dub %s: 0x%016llxull\n", dubCases[i].name, static_cast<unsigned long long>(h));
        EXPECT_EQ(h, dubHashes[i]) << dubCases[i].name;
    }
    for (size_t i = 0; i < std::size(padCases); ++i)
    {
        const uint64_t h = hashOf(renderPadCase<BasicPad<ExactChordMath>>(padCases[i]));
        if (print)
            std::printf("pad %s: 0x%016llxull\n", padCases[i].name, static_cast<unsigned long long>(h));
        EXPECT_EQ(h, padHashes[i]) << padCases[i].name;
    }
}

namespace
{
// The largest sample difference between two renders, relative to the first one's peak.
double residualRelative(const std::vector<double>& exact, const std::vector<double>& fast)
{
    double peak = 0.0, worst = 0.0;
    for (size_t i = 0; i < exact.size(); ++i)
    {
        peak = std::max(peak, std::abs(exact[i]));
        worst = std::max(worst, std::abs(exact[i] - fast[i]));
    }
    return worst / peak;
}
} // namespace

// The scheduled saws against the per-sample ones they stand for: the same generator, notes and
// added notes, sample by sample. Low notes (long ramps between edges), notes at and above half
// the sample rate (advanced per sample), five notes with a note added to a shorter chord part
// way, and a minute of one chord (the rounding of phase + n x increment against the per-sample
// sum, which grows with time).
TEST(ChordExact, ScheduledSawsMatchThePerSampleSaws)
{
    struct Case
    {
        const char* name;
        double sr;
        int notes[5];
        int count;
        double seconds;
        int added; // a note added a third of the way in (0: none)
    };
    const Case cases[] = {
        { "minor seventh", 48000.0, { 57, 60, 64, 67 }, 4, 4.0, 0 },
        { "low notes", 44100.0, { 12, 24, 31 }, 3, 6.0, 0 },
        { "near and above half the rate", 22050.0, { 118, 123, 127 }, 3, 2.0, 0 },
        { "five notes", 96000.0, { 48, 55, 62, 69, 76 }, 5, 3.0, 0 },
        { "a note added", 48000.0, { 50, 57 }, 2, 3.0, 81 },
        { "a minute of one chord", 48000.0, { 45, 52, 60, 64, 71 }, 5, 60.0, 0 },
    };
    for (const Case& c : cases)
    {
        PerSampleSaws exact;
        SawBank fast;
        PhaseLcg re { PhaseLcg::padSeed }, rf { PhaseLcg::padSeed };
        for (int i = 0; i < c.count; ++i)
        {
            exact.addNote(c.notes[i], padFlat, padSharp, c.sr, re);
            fast.addNote(c.notes[i], padFlat, padSharp, c.sr, rf);
        }
        const auto n = static_cast<int64_t>(c.seconds * c.sr);
        double worst = 0.0;
        for (int64_t t = 0; t < n; ++t)
        {
            if (c.added != 0 && t == n / 3)
            {
                exact.addNote(c.added, padFlat, padSharp, c.sr, re);
                fast.addNote(c.added, padFlat, padSharp, c.sr, rf);
            }
            worst = std::max(worst, std::abs(exact.next() - fast.next()));
        }
        std::printf("%s: largest difference %.3g\n", c.name, worst);
        EXPECT_EQ(fast.size(), exact.size()) << c.name;
        // On the samples beside an edge the PolyBLEP residual turns a phase difference d into
        // about 2 d / increment, and the per-sample phases' rounding adds up with time: 5.5e-8
        // after a minute here. 1e-7 is -146 dB of one saw's height.
        EXPECT_LT(worst, 1e-7) << c.name;
    }
}

// The filters' prewarp tangent against libm's over the whole range of cutoffs (0 to 0.45 of the
// sample rate, both signs), and its edges.
TEST(ChordExact, PrewarpTanMatchesTan)
{
    double worst = 0.0;
    const double top = 0.45 * pi;
    for (int i = -450000; i <= 450000; ++i)
    {
        const double x = top * i / 450000.0;
        const double e = x == 0.0 ? prewarpTan(x) : std::abs(prewarpTan(x) / std::tan(x) - 1.0);
        worst = std::max(worst, e);
    }
    std::printf("prewarpTan: largest relative error %.3g\n", worst);
    EXPECT_LT(worst, 3e-15);
    EXPECT_EQ(prewarpTan(0.0), 0.0);
    EXPECT_TRUE(std::signbit(prewarpTan(-0.0)));
    EXPECT_EQ(prewarpTan(1e-200), 1e-200);
    EXPECT_TRUE(std::isnan(prewarpTan(std::nan(""))));
}

// The stabs and the pad with the scheduled saws (and the pad's counted LFO, the stabs' sweep
// stepped per filter update and the rational prewarp tangent) against their per-sample form, over the recorded cases:
// within 1e-9 of each render's peak (-180 dB).
TEST(ChordExact, ScheduledSawsStayWithinTheirBoundOfThePerSampleRenders)
{
    for (const DubCase& c : dubCases)
    {
        const double r = residualRelative(renderDubCase<BasicDub<ExactChordMath>>(c), renderDubCase<Dub>(c));
        std::printf("dub %s: %.3g (%.1f dB)\n", c.name, r, 20 * std::log10(r));
        EXPECT_LT(r, 1e-9) << c.name;
    }
    for (const PadCase& c : padCases)
    {
        const double r = residualRelative(renderPadCase<BasicPad<ExactChordMath>>(c), renderPadCase<Pad>(c));
        std::printf("pad %s: %.3g (%.1f dB)\n", c.name, r, 20 * std::log10(r));
        EXPECT_LT(r, 1e-9) << c.name;
    }
}
