#pragma once
// The pad: two chord slots that crossfade (0.45 s rise, 0.6 s fall) and sustain the current
// chord under the stabs, through one shared low-pass whose cutoff drifts with a slow LFO.
// Audio thread only.

#include "sound/ChordOsc.h"
#include "sound/Dsp.h"
#include "sound/Dub.h"

#include <cstdint>

namespace talvek::dsp
{
// The pad's filter cutoff in Hz from the chord knob value c: 0.8 of the stabs' curve, without
// their limit, so the sustained chord sits a little darker under them.
inline double padCutoffHz(double c) noexcept
{
    return chordCurveHz(c, 0.8);
}

// Math is ChordMath (what plays, see `Pad`) or ExactChordMath (the plain per-sample form).
template <class Math>
class BasicPad
{
public:
    static constexpr int maxNotes = 5;
    static constexpr int maxOscs = 2 * maxNotes;

    struct Slot
    {
        int count = 0;
        int notes[maxNotes] {};
        double noteCount = 1.0; // count, at least 1, as the divisor of the level
        typename Math::Saws saws {};
        double level = 0.0;
        double target = 0.0;
        int64_t start = -1;
        int64_t release = -1; // -1 = none

        bool isSilent() const noexcept { return level == 0.0 && target == 0.0 && release < 0; }
    };

    Slot slots[2] {};
    int current = 0;
    PhaseLcg random { PhaseLcg::padSeed };
    double baseCutoff = 400.0; // Hz
    double lfoPhase = 0.0;
    int64_t counter = 0;       // samples rendered
    SvfLowPass filter {};
    double sampleRate = 44100.0;
    double attackFactor = 0.0, releaseFactor = 0.0;

    // Host thread before playback: clears both slots and the filter.
    void prepare(double sampleRate) noexcept;

    // Gives a new chord (the first five of `count` notes) to the other slot from sample `time`
    // and releases the current one there. The same notes as the current slot's change nothing
    // (returns false). cutoff in Hz.
    bool setChord(int64_t time, const int* notes, int count, double cutoffHz) noexcept;
    // Releases every slot at sample `time`.
    void releaseAll(int64_t time) noexcept;
    bool isSounding() const noexcept { return !slots[0].isSilent() || !slots[1].isSilent(); }
    bool holds(const int* notes, int count) const noexcept;

    // The filtered pad signal at sample t. At rest (both slots silent and the filter rung out)
    // it is exactly 0 for a few instructions; it comes to rest on the sample where that holds.
    double render(int64_t t) noexcept
    {
        if (rests())
        {
            ++counter;
            return 0.0;
        }
        return renderAwake(t);
    }

    // The pad signal of samples from..from + n - 1 into out, the same values (and the same
    // count) as n calls of render. Only setChord wakes a resting pad, so once it rests the rest is 0.
    void render(int64_t from, int n, double* out) noexcept;

    // Silences both slots and clears the filter (recovery from a non-finite output).
    void silence() noexcept;

private:
    bool rests() const noexcept { return Math::countedLfo && resting; }
    double renderAwake(int64_t t) noexcept;
    double awakeSample(int64_t t) noexcept;
    double lfoPhaseAt(int64_t count) const noexcept;

    double lfoIncrement = 0.07 / 44100.0; // cycles per sample
    int64_t lfoFrom = 0; // counted LFO: lfoPhase is its phase after this many samples
    bool resting = false;
};

// The pad as it plays.
using Pad = BasicPad<ChordMath>;
} // namespace talvek::dsp
