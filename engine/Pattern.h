#pragma once
// The pattern generator: turns 32 latent steps, the generator knobs and the hand edits into the
// concrete steps of every line for one loop. A pure function: no state, no randomness, no
// allocation, so it is safe on the audio thread, where step playback calls it every sixteenth.

#include "engine/Maths.h"
#include "engine/MusicTables.h"
#include "engine/PatternDna.h"

#include <array>

namespace talvek
{
struct AcidStep
{
    bool on = false;
    int note = 0;   // scale index, -3 .. scaleCount + 2 (outside 0..scaleCount-1 wraps an octave)
    int oct = 0;    // -1, 0 or +1
    bool acc = false;
    bool slide = false; // glide from this step into the next

    bool operator==(const AcidStep&) const = default;
};

struct DubStep
{
    bool on = false;
    int move = 0;      // scale index of the chord's root: 0, 3, 4, 5 or 6
    int spreadOct = 0; // -1 .. 2 octaves

    bool operator==(const DubStep&) const = default;
};

struct BassStep
{
    bool on = false;
    int degree = 0; // scale index of the note
    int len = 1;    // sixteenths the note lasts, >= 1
    int alt = 0;    // 1: one octave up

    bool operator==(const BassStep&) const = default;
};

struct PercStep
{
    int hat = 0;          // 0 none, 1 closed, 2 open
    bool rim = false;
    bool openPos = false; // the generator step was the third sixteenth of its beat

    bool operator==(const PercStep&) const = default;
};

using AcidRow = std::array<AcidStep, numSteps>;

// One loop of every line, in played step order. Steps at or beyond a line's length stay cleared.
struct Pattern
{
    int len = 1;    // acid and percussion length, 1..32
    int dubLen = 1; // chord and sub-bass length, 1..32
    const int* scale = scales[0].data(); // row of scales, scaleCount entries
    int scaleCount = 7;
    AcidRow acid {};
    std::array<DubStep, numSteps> dub {};
    std::array<BassStep, numSteps> bass {};
    std::array<PercStep, numSteps> perc {};
    AcidRow acid2 {};

    bool operator==(const Pattern&) const = default;
};

// The generator's view of a knob record: every entry clamped to its range, a non-finite entry
// replaced by its default. Leaves valid records unchanged.
Knobs clampKnobs(const Knobs& knobs) noexcept;

// overrides may be null (nothing forced); its rows are indexed by played position.
// The played pattern's length from the "steps" knob: nearest step, 1..32; a value that is not
// finite plays the default 16.
inline int patternLength(double stepsKnob) noexcept
{
    return roundedInt(stepsKnob, 1, numSteps, 16);
}

Pattern computePattern(const Latents& latents, const Knobs& knobs,
                       const Overrides* overrides = nullptr) noexcept;

// One acid line in generator step order (no rotation): fills out[0 .. len-1]. The knobs give
// algo, color, range, accent, feel, cell and idiom; density and slide are passed in so both lines
// share the generator. overrides ("acid" and "acc" rows) are indexed by generator step here.
void acidLine(const Latents& latents, const Knobs& knobs, int len, int scaleCount,
              AcidFields fields, AcidRow& out, double density, double slide,
              const Overrides* overrides) noexcept;
} // namespace talvek
