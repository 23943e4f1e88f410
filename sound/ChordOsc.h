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
// sample: the sum stays within 1e-9 of PerSampleSaws' over minutes (a test measures it). A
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
        edgeAt = quiet = 0;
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
        double past = 0.0;      // on the sample after a wrap: its phase / increment
        int64_t from = 0;
        int64_t edge = 0;       // the next sample that needs this saw (the one before or after a wrap)
        bool wrapped = false;   // `edge` is the sample after a wrap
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
        Saw& s = saws[count++];
        const int64_t n = nextIndex();
        s.increment = increment;
        s.from = n;
        s.edge = n;
        s.wrapped = false;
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
                p -= 1.0;
                s.wrapped = true;
                s.past = std::min(p / increment, 1.0);
            }
            else
            {
                s.edge = n + samplesToLastBeforeWrap(p, increment);
            }
            s.phase = p;
            slope += 2.0 * increment;
        }
        // The next sample recomputes the ramp with the new saw in it.
        edgeAt = n;
        quiet = 0;
    }

    double edgeSample() noexcept
    {
        const int64_t k = edgeAt;
        double sum = 0.0;      // the saws' straight parts, 2 p - 1
        double residual = 0.0; // PolyBLEP residuals (and the per-sample saws whole)
        int64_t next = std::numeric_limits<int64_t>::max();
        for (int i = 0; i < count; ++i)
        {
            Saw& s = saws[i];
            if (s.perSample)
            {
                residual += blepSaw(advancePhase(s.phase, s.increment), s.increment);
                next = k + 1;
                continue;
            }
            const double p = s.phase + static_cast<double>(k - s.from) * s.increment;
            if (s.edge == k)
            {
                if (s.wrapped)
                {
                    // Just past the edge: the rising half of the residual, (1 - u)^2.
                    const double r = 1.0 - s.past;
                    residual += r * r;
                    s.wrapped = false;
                    s.edge = k + samplesToLastBeforeWrap(p, s.increment);
                }
                else
                {
                    // Just before it: u is how far past the edge the next sample lands, in
                    // samples; the falling half of the residual is -u^2.
                    const double after = p + s.increment - 1.0;
                    const double u = std::clamp(after / s.increment, 0.0, 1.0);
                    residual -= u * u;
                    s.past = u;
                    s.wrapped = true;
                    s.phase = std::max(after, 0.0);
                    s.from = k + 1;
                    s.edge = k + 1;
                }
            }
            sum += 2.0 * p - 1.0;
            next = std::min(next, s.edge);
        }
        ramp = sum;
        edgeAt = next;
        quiet = next - k - 1;
        return sum + residual;
    }

    Saw saws[maxChordSaws] {};
    int count = 0;
    double ramp = 0.0;  // the straight parts' sum at the last sample
    double slope = 0.0; // its change per sample between edges
    int64_t edgeAt = 0; // the next sample with an edge
    int64_t quiet = 0;  // samples still to give before it
};

// How the chord voices compute. ChordMath is what plays; ExactChordMath is the plain
// per-sample form the tests compare it with.
struct ChordMath
{
    using Saws = SawBank;
    // The pad's LFO phase from its sample count rather than summed sample by sample, so that
    // the resting pad need not step it.
    static constexpr bool countedLfo = true;
};
struct ExactChordMath
{
    using Saws = PerSampleSaws;
    static constexpr bool countedLfo = false;
};
} // namespace talvek::dsp
