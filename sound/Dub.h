#pragma once
// The chord stabs: eight polyphonic voices of up to five notes, each note two detuned saws
// through a resonant trapezoidal state-variable low-pass whose cutoff falls from an envelope
// peak. Audio thread only.

#include "sound/Dsp.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace talvek::dsp
{
// The chord filter's knob curve in Hz: 60 Hz at 0, seven and a half octaves per knob unit. The
// Filter pad and energy may lift the knob past 1, and the curve follows them up; below 0 it stays
// at the bottom. share scales the whole curve (the pad's filter sits at 0.8 of the stabs').
inline double chordCurveHz(double c, double share = 1.0) noexcept
{
    return c < 0.0 ? share * 60.0 : share * 60.0 * std::exp2(7.5 * c);
}

// A chord's cutoff in Hz from its knob value c: the curve times wobble (drift's slow swing, 1 for
// none), at most 12 kHz.
inline double chordCutoffHz(double c, double wobble = 1.0) noexcept
{
    return std::min(chordCurveHz(c) * wobble, 12000.0);
}

class Dub
{
public:
    static constexpr int numVoices = 8;
    static constexpr int maxNotes = 5;
    static constexpr int maxOscs = 2 * maxNotes;

    struct Voice
    {
        bool active = false;
        int64_t start = 0;   // sample index
        int64_t length = 0;  // samples
        int oscCount = 0;    // two per note
        double phase[maxOscs] {};
        double increment[maxOscs] {}; // cycles per sample
        double gain = 0.0;            // 0.35 / notes
        double cutoff = 0.0;          // Hz
        double envRange = 0.0;        // Hz above the cutoff, decaying
        double envRangeDecay = 0.0;   // per-sample factor
        double amp = 0.0;
        double ampDecay = 0.0;        // per-sample factor
        double damping = 1.0;         // 1 / Q
        double resoComp = 1.0;
        int64_t attackSamples = 0;
        SvfLowPass filter {};
    };

    // Settings (written once per block).
    double q = 2.2;
    double envDepth = 2.0;  // cutoff multiplier at the envelope peak
    double attack = 0.004;  // seconds

    Voice voices[numVoices] {};
    double sampleRate = 44100.0;
    PhaseLcg random { PhaseLcg::chordSeed };

    // Host thread before playback: silences every voice.
    void prepare(double sampleRate) noexcept;

    // Starts a chord of `count` MIDI notes (the first five sound) at sample `time`; cutoff in Hz,
    // length in seconds (the chord's decay length; the voice lasts 2 x length + 0.1 + attack).
    void trigger(int64_t time, const int* notes, int count, double cutoff, double length) noexcept;
    // Adds a note to the newest sounding chord (nothing when none sounds or it has five).
    void addNote(int note) noexcept;

    // The chord sum at sample t.
    double render(int64_t t) noexcept;

    // Clears every voice's filter (recovery from a non-finite output).
    void clearFilters() noexcept;
    // Ends every voice at once and clears its filter (the master's non-finite recovery).
    void silence() noexcept;
    int activeCount() const noexcept;

private:
    int64_t holdSamples = 264; // 6 ms at full level after the attack
};
} // namespace talvek::dsp
