#pragma once
// Oscillator banks of the chord stabs and the pad: two detuned PolyBLEP saws per note, their
// starting phases drawn from a fixed-seed generator so that renders are repeatable.
//
// Two banks give the same sum. PerSampleSaws advances every saw and evaluates its PolyBLEP each
// sample: the plain form, kept as the reference the tests hold the other to. SawBank does the
// work only at the edges: between two edges every saw is a straight ramp, so the sum is one
// ramp whose slope is twice the summed increments, and a saw needs attention only on the sample
// before its wrap and the sample after it, where its PolyBLEP residual is not zero.

#include "sound/Dsp.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace talvek::dsp
{
// Detune factors of a note's two saws.
inline constexpr double chordFlat = 0.9948148855014217;  // -9 cents
inline constexpr double chordSharp = 1.005212140041476;  // +9 cents
inline constexpr double padFlat = 0.9959648048147479;    // -7 cents
inline constexpr double padSharp = 1.004051543955916;    // +7 cents

// Up to five notes of two saws.
inline constexpr int maxChordSaws = 10;

// Sets oscillators 2i and 2i + 1 for MIDI note `note` (increments in cycles per sample).
inline void setNotePair(double* phase, double* increment, int i, int note, double flat,
                        double sharp, double sampleRate, PhaseLcg& random) noexcept
{
    const double f = noteToHz(static_cast<double>(note));
    increment[2 * i] = f * flat / sampleRate;
    increment[2 * i + 1] = f * sharp / sampleRate;
    random.nextPair(phase[2 * i], phase[2 * i + 1]);
}

// Advances `count` saws by one sample and returns their sum.
inline double sumSaws(double* phase, const double* increment, int count) noexcept
{
    double s = 0.0;
    for (int i = 0; i < count; ++i)
        s += blepSaw(advancePhase(phase[i], increment[i]), increment[i]);
    return s;
}

// Every saw advanced and its PolyBLEP evaluated each sample.
struct PerSampleSaws
{
    double phase[maxChordSaws] {};
    double increment[maxChordSaws] {};
    int count = 0;

    int size() const noexcept { return count; }
    void clear() noexcept { count = 0; }
    // Adds a note's two saws (nothing when the bank is full).
    void addNote(int note, double flat, double sharp, double sampleRate, PhaseLcg& random) noexcept
    {
        if (count > maxChordSaws - 2)
            return;
        setNotePair(phase, increment, count / 2, note, flat, sharp, sampleRate, random);
        count += 2;
    }
    // The sum of the saws at the next sample.
    double next() noexcept { return sumSaws(phase, increment, count); }
};

// The same saws (same phases, increments and PolyBLEP) with the work at the edges only. Each
// scheduled saw keeps its phase at one sample and works out the phase at another as
// phase + samples x increment, which rounds differently from adding the increment sample by
// sample. The difference from PerSampleSaws' sum shows on the samples beside an edge and grows
// with the per-sample phases' rounding: below 1e-7 after a minute of a chord, and below 1e-9
// of the peak once through the voices' filters (tests/sound/DubTest.cpp measures both). A
// saw at or above half the sample rate has an edge at nearly every sample and is simply
// advanced per sample, exactly as PerSampleSaws does.
class SawBank
{
public:
    int size() const noexcept { return count; }
    void clear() noexcept
    {
        count = 0;
        ramp = slope = 0.0;
        edgeAt = preAt = quiet = 0;
        pendingResidual = pendingDrops = 0.0;
        pending = false;
        edgesToResync = 0;
    }
    void addNote(int note, double flat, double sharp, double sampleRate, PhaseLcg& random) noexcept
    {
        if (count > maxChordSaws - 2)
            return;
        double phase[2], increment[2];
        setNotePair(phase, increment, 0, note, flat, sharp, sampleRate, random);
        addSaw(phase[0], increment[0]);
        addSaw(phase[1], increment[1]);
    }
    double next() noexcept
    {
        if (quiet > 0)
        {
            --quiet;
            ramp += slope;
            return ramp;
        }
        return edgeSample();
    }

private:
    struct Saw
    {
        double phase = 0.0;     // at sample `from`
        double increment = 0.0; // cycles per sample
        int64_t from = 0;
        bool perSample = false; // at or above half the sample rate
    };

    // Samples after the one at phase p (below 1) until the last one before the phase reaches 1.
    static int64_t samplesToLastBeforeWrap(double p, double increment) noexcept
    {
        const double x = std::min((1.0 - p) / increment, 1.0e15);
        auto j = static_cast<int64_t>(x);
        if (j > 0 && p + static_cast<double>(j) * increment >= 1.0)
            --j; // x was whole: that sample already reaches 1
        return j;
    }

    int64_t nextIndex() const noexcept { return edgeAt - quiet; }

    void addSaw(double phase, double increment) noexcept
    {
        int64_t& edge = edges[count];
        Saw& s = saws[count++];
        const int64_t n = nextIndex();
        s.increment = increment;
        s.from = n;
        edge = n;
        s.perSample = !(increment > 0.0 && increment < 0.5);
        if (s.perSample)
        {
            s.phase = phase; // advanced before use, as PerSampleSaws does
        }
        else
        {
            // Its phase at the next sample, as advancePhase gives it.
            double p = phase + increment;
            if (p >= 1.0)
            {
                // That sample is just past a wrap: only the rising half of its residual.
                p -= 1.0;
                const double r = 1.0 - std::min(p / increment, 1.0);
                pendingResidual += r * r;
                pending = true;
            }
            edge = n + samplesToLastBeforeWrap(p, increment);
            s.phase = p;
            slope += 2.0 * increment;
        }
        // The next sample scans every saw and sums the ramp afresh with the new one in it.
        edgeAt = preAt = n;
        quiet = 0;
        edgesToResync = 0;
    }

    // The straight parts' sum at sample k, from each saw's phase (before any moves on).
    double straightSum(int64_t k) const noexcept
    {
        double sum = 0.0;
        for (int i = 0; i < count; ++i)
        {
            const Saw& s = saws[i];
            if (!s.perSample)
                sum += 2.0 * (s.phase + static_cast<double>(k - s.from) * s.increment) - 1.0;
        }
        return sum;
    }

    // A saw on the last sample k before its wrap: returns the falling half of its PolyBLEP
    // residual, -u^2, where u is how far past the wrap sample k + 1 lands, in samples; adds
    // the rising half, (1 - u)^2, and the ramp's drop of 2 to sample k + 1; moves the saw on
    // to k + 1 and its edge to the last sample before its next wrap.
    double wrap(Saw& s, int64_t& edge, int64_t k) noexcept
    {
        if (s.perSample)
        {
            edge = k + 1;
            return blepSaw(advancePhase(s.phase, s.increment), s.increment);
        }
        const double p = s.phase + static_cast<double>(k - s.from) * s.increment;
        const double after = std::max(p + s.increment - 1.0, 0.0);
        const double u = std::min(after / s.increment, 1.0);
        const double r = 1.0 - u;
        pendingResidual += r * r;
        pendingDrops += 2.0;
        pending = true;
        s.phase = after;
        s.from = k + 1;
        edge = k + 1 + samplesToLastBeforeWrap(after, s.increment);
        return -(u * u);
    }

    double edgeSample() noexcept
    {
        const int64_t k = edgeAt;
        double residual = 0.0, drops = 0.0;
        if (pending)
        {
            // The sample after one or more wraps.
            residual = pendingResidual;
            drops = pendingDrops;
            pendingResidual = pendingDrops = 0.0;
            pending = false;
        }
        if (k == preAt)
        {
            // Between resyncs the ramp only adds its slope and drops 2 at each wrap; a fresh
            // sum now and then keeps its rounding from adding up over a long chord.
            const bool resync = edgesToResync <= 0;
            const double fresh = resync ? straightSum(k) : 0.0;
            int64_t next = std::numeric_limits<int64_t>::max();
            const int n = count;
            for (int i = 0; i < n; ++i)
            {
                if (edges[i] == k)
                    residual += wrap(saws[i], edges[i], k);
                next = std::min(next, edges[i]);
            }
            preAt = next;
            ramp = resync ? fresh : ramp + slope - drops;
            edgesToResync = resync ? 32 : edgesToResync - 1;
        }
        else
        {
            ramp += slope - drops;
        }
        edgeAt = pending ? k + 1 : preAt;
        quiet = edgeAt - k - 1;
        return ramp + residual;
    }

    Saw saws[maxChordSaws] {};
    int64_t edges[maxChordSaws] {}; // per saw, the last sample before its next wrap
    int count = 0;
    double ramp = 0.0;  // the straight parts' sum at the last sample
    double slope = 0.0; // its change per sample between edges
    int64_t edgeAt = 0; // the next sample with an edge: one before a wrap or one after
    int64_t preAt = 0;  // the next sample before a wrap (the smallest of `edges`)
    int64_t quiet = 0;  // samples still to give before edgeAt
    double pendingResidual = 0.0, pendingDrops = 0.0; // for the sample after a wrap
    bool pending = false;
    int edgesToResync = 0;
};

// tan x for the filters' prewarp, |x| <= 0.45 pi (cutoffs up to 0.45 x the sample rate): the
// [9/10] Pade approximant from Lambert's continued fraction x / (1 - x^2 / (3 - x^2 / (5 - ...))),
// integer coefficients held exactly. Within 3e-15 relative there (rounding only; measured in
// tests/sound/DubTest.cpp); odd; NaN gives NaN. Not for larger |x|: the pole is not at pi / 2.
inline double prewarpTan(double x) noexcept
{
    const double s = x * x;
    const double num = (((55.0 * s - 25740.0) * s + 2837835.0) * s - 91891800.0) * s + 654729075.0;
    const double den = ((((-s + 1485.0) * s - 315315.0) * s + 18918900.0) * s - 310134825.0) * s + 654729075.0;
    return x * num / den;
}

// How the chord voices compute. ChordMath is what plays; ExactChordMath is the plain
// per-sample form the tests compare it with.
struct ChordMath
{
    using Saws = SawBank;
    // The pad's LFO phase from its sample count rather than summed sample by sample, so that
    // the resting pad need not step it.
    static constexpr bool countedLfo = true;
    // The stabs' cutoff envelope stepped by eight samples' decay at each filter update, where
    // it is read, rather than by one sample's at every sample.
    static constexpr bool sweepPerUpdate = true;
    static double tan(double x) noexcept { return prewarpTan(x); }
};
struct ExactChordMath
{
    using Saws = PerSampleSaws;
    static constexpr bool countedLfo = false;
    static constexpr bool sweepPerUpdate = false;
    static double tan(double x) noexcept { return std::tan(x); }
};
} // namespace talvek::dsp
