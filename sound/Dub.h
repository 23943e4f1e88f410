#pragma once
// The chord stabs: eight polyphonic voices of up to five notes, each note two detuned saws
// through a resonant trapezoidal state-variable low-pass whose cutoff falls from an envelope
// peak. Audio thread only.

#include "sound/ChordOsc.h"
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

// Math is ChordMath (what plays, see `Dub`) or ExactChordMath (the plain per-sample form).
template <class Math>
class BasicDub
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
        typename Math::Saws saws {}; // two per note
        double gain = 0.0;            // 0.35 / notes
        double cutoff = 0.0;          // Hz
        double envRange = 0.0;        // Hz above the cutoff, decaying
        double envRangeDecay = 0.0;   // per-sample factor (per update of the filter, 8 samples, with sweepPerUpdate)
        double amp = 0.0;
        double ampDecay = 0.0;        // per-sample factor
        double damping = 1.0;         // 1 / Q
        double resoComp = 1.0;
        int64_t attackSamples = 0;
        int64_t decayFrom = 0;        // the sample the level starts to fall: attack + hold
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

    // The chord sum at sample t: exactly 0, for a few instructions, while no voice is active.
    double render(int64_t t) noexcept { return activeVoices == 0 ? 0.0 : renderActive(t); }
    // The chord sums of samples from..from + n - 1 into out, the same values as n calls of
    // render. Voices only start through trigger, so once none is active the rest is 0.
    void render(int64_t from, int n, double* out) noexcept;

    // Clears every voice's filter (recovery from a non-finite output).
    void clearFilters() noexcept;
    // Ends every voice at once and clears its filter (the master's non-finite recovery).
    void silence() noexcept;
    int activeCount() const noexcept;

private:
    double renderActive(int64_t t) noexcept;
    double activeSample(int64_t t) noexcept;
    double dropNonFinite(const double* parts, int64_t t) noexcept;
    static double stepVoice(Voice& v, int64_t d, double sampleRate) noexcept;
    static void updateFilter(Voice& v, double sampleRate) noexcept;
    void setActive(int i, bool on) noexcept;

    int64_t holdSamples = 264; // 6 ms at full level after the attack
    uint32_t activeVoices = 0; // bit i: voices[i].active
};

// The chord stabs as they play.
using Dub = BasicDub<ChordMath>;

// Knob-to-unit curves of the chord stabs (knobs 0..1).

// The resonance knob as the filter's Q: 0.718 at 0, 2.2 at 0.35, 17.6 at 1.
inline double chordFilterQ(double reso) noexcept { return 2.2 * std::exp2(3.0 * (clamp01(reso) - 0.35) / 0.65); }
// The envelope knob as the cutoff multiplier at the envelope's peak: 1 to 16.
inline double chordEnvDepth(double env) noexcept { return std::exp2(4.0 * clamp01(env)); }
// The attack knob as seconds: 4 ms to 0.804 s, most of the knob's travel near the short end.
inline double chordAttackSeconds(double attack) noexcept
{
    const double a = clamp01(attack);
    return 0.004 + 0.8 * a * a;
}
// The level of a voice at filter Q q: resonant settings are turned down so they do not jump out.
inline double chordResoComp(double q) noexcept { return 1.0 / (1.0 + 0.08 * std::max(q - 2.2, 0.0)); }
// For a chord of decay length L seconds: the voice lasts 2 L + 0.1 s + the attack, the envelope's
// cutoff range decays with time constant L / 4 and the level with L / 3.
inline int64_t chordVoiceSamples(double lengthSeconds, double attackSeconds, double sampleRate) noexcept
{
    return static_cast<int64_t>(std::floor((2.0 * lengthSeconds + 0.1 + attackSeconds) * sampleRate));
}
inline double chordEnvSeconds(double lengthSeconds) noexcept { return 0.25 * lengthSeconds; }
inline double chordAmpSeconds(double lengthSeconds) noexcept { return lengthSeconds / 3.0; }
} // namespace talvek::dsp
