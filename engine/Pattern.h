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

// computePattern line by line, for callers that change one latent at a time and look at the
// pattern after each change (mutation and drift try up to 40 edits a call on the audio thread):
// the knobs are clamped and the lengths, rotations and rotated overrides worked out once, and an
// edit rebuilds only the lines that read the edited field. Every line comes out exactly as
// computePattern makes it. Holds a pointer to overrides, which must outlive it unchanged.
class PatternBuilder
{
public:
    // The lines rebuild() may report.
    enum Line : uint32_t
    {
        lineAcid = 1,
        lineAcid2 = 2,
        linePerc = 4,
        lineChords = 8,
        lineSub = 16
    };

    PatternBuilder(const Knobs& knobs, const Overrides* overrides) noexcept;
    PatternBuilder(const PatternBuilder&) = delete; // may point at its own rotated overrides
    PatternBuilder& operator=(const PatternBuilder&) = delete;

    // The whole pattern, as computePattern(latents, knobs, overrides) gives it.
    Pattern build(const Latents& latents) const noexcept;

    // p was built from latents that differed from these at most in field: brings p up to date
    // and returns the lines rebuilt (0 for a field no line reads).
    uint32_t rebuild(const Latents& latents, int field, Pattern& p) const noexcept;

private:
    const Overrides* generatorOverrides() const noexcept;
    void placeAcidRow(const AcidRow& row, AcidRow& played) const noexcept;
    void unplaceAcidRow(const AcidRow& played, AcidRow& row) const noexcept;
    // field < 0: the whole line; else from the first stage that reads it.
    void placeAcid(const Latents& lat, Pattern& p, int field) const noexcept;
    void placeAcid2(const Latents& lat, Pattern& p, int field) const noexcept;
    void placePerc(const Latents& lat, Pattern& p) const noexcept;
    void placeChords(const Latents& lat, Pattern& p) const noexcept;
    void placeSub(const Latents& lat, Pattern& p) const noexcept;

    Knobs k;
    int scaleIndex = 0, scaleCount = 7;
    int len = 1, rawDub = 1, dubLen = 1, acidRot = 0, dubRot = 0;
    bool subFollow = false;
    const Overrides* overrides = nullptr;
    bool rotated = false; // the lines read work, the overrides in generator order
    Overrides work {};
};

// One acid line in generator step order (no rotation): fills out[0 .. len-1]. The knobs give
// algo, color, range, accent, feel, cell and idiom; density and slide are passed in so both lines
// share the generator. overrides ("acid" and "acc" rows) are indexed by generator step here.
void acidLine(const Latents& latents, const Knobs& knobs, int len, int scaleCount,
              AcidFields fields, AcidRow& out, double density, double slide,
              const Overrides* overrides) noexcept;
} // namespace talvek
