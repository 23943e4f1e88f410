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

// What an acid line's rules take from the (clamped) knobs and the length, worked out once for
// a knob record; both lines share them.
struct AcidRules
{
    int algo = 0, tones = 0, cell = 2, feel = 0, spread = 2;
    bool idiom = false, offbeatStart = false;
    double color = 0.0, range = 0.0, accent = 0.0;
    std::array<int, numSteps> src {};          // the latent step generator step n reads
    std::array<uint32_t, numSteps> readers {}; // per latent step: the generator steps reading it

    AcidRules() = default;
    AcidRules(const Knobs& clamped, int len) noexcept;
};

// computePattern line by line, for callers that change one latent at a time and look at the
// pattern after each change (mutation and drift try up to 40 edits a call on the audio thread):
// the knobs are clamped and the lengths, rotations, rotated overrides and which steps read
// which latent worked out once, and an edit redoes only the steps that read the edited latent.
// Every line comes out exactly as computePattern makes it. Holds a pointer to overrides, which
// must outlive it unchanged.
class PatternBuilder
{
public:
    // The lines of a pattern, to ask for some of them.
    enum Line : uint32_t
    {
        lineAcid = 1,
        lineAcid2 = 2,
        linePerc = 4,
        lineChords = 8,
        lineSub = 16,
        allLines = 31
    };

    // Played steps (bit i: step i) a step-local rebuild may have changed, per line; a step
    // outside these is exactly as it was.
    struct Changes
    {
        uint32_t acid = 0, acid2 = 0, perc = 0, dub = 0, bass = 0;
    };

    PatternBuilder(const Knobs& knobs, const Overrides* overrides) noexcept;
    PatternBuilder(const PatternBuilder&) = delete; // may point at its own rotated overrides
    PatternBuilder& operator=(const PatternBuilder&) = delete;

    // The whole pattern, as computePattern(latents, knobs, overrides) gives it; lines not asked
    // for stay cleared (a sub that follows the chords brings them along).
    Pattern build(const Latents& latents, uint32_t lines = allLines) const noexcept;

    // p was built from latents that differed from these at most in latents[step][field]:
    // brings the given lines of p up to date, redoing only the steps whose rules read that
    // latent (and, where a line carries a value along the row, the steps after). Lines not
    // asked for are left as they were; a sub that follows the chords brings them along.
    Changes rebuildStep(const Latents& latents, int step, int field, Pattern& p,
                        uint32_t lines = allLines) const noexcept;

private:
    const Overrides* generatorOverrides() const noexcept;
    void placeAcidRow(const AcidRow& row, AcidRow& played) const noexcept;
    void placeAcid(const Latents& lat, Pattern& p) const noexcept;
    void placeAcid2(const Latents& lat, Pattern& p) const noexcept;
    void placePerc(const Latents& lat, Pattern& p) const noexcept;
    void placeChords(const Latents& lat, Pattern& p) const noexcept;
    void placeSub(const Latents& lat, Pattern& p) const noexcept;
    // One step of a line; inline (defined in the builder's own file), as a whole build calls
    // them for every step.
    inline PercStep percStep(const Latents& lat, int i) const noexcept;
    inline DubStep chordStep(const Latents& lat, int i, const Overrides* w) const noexcept;
    inline BassStep subStep(const Latents& lat, int i) const noexcept;
    void pedalLengths(std::array<BassStep, numSteps>& bass) const noexcept;
    // Generator steps changed.
    uint32_t restepAcid(const Latents& lat, int step, int field, AcidFields fields, AcidRow& played,
                        double density, double slide, const Overrides* ov) const noexcept;
    // Played steps changed.
    uint32_t restepChords(const Latents& lat, int step, int field, Pattern& p) const noexcept;
    uint32_t restepSub(const Latents& lat, int step, Pattern& p) const noexcept;

    // k, len and acid are set up in this order, each from the one before.
    Knobs k;
    int len = 1;
    AcidRules acid;
    int scaleIndex = 0, scaleCount = 7;
    int rawDub = 1, dubLen = 1, acidRot = 0, dubRot = 0;
    bool subFollow = false;
    const Overrides* overrides = nullptr;
    bool rotated = false; // the lines read work, the overrides in generator order
    Overrides work {};
    // chord rules
    int dubFeel = 0, segment = 8, dubSpread = 0;
    double moveThreshold = 0.0;
    std::array<uint32_t, numSteps> dubReaders {}; // per latent step: the chord steps reading it
    // sub rules
    int bassStyle = 0, bassFill = 0, fifth = -1;
    double fullness = 0.0;
};

// One acid line in generator step order (no rotation): fills out[0 .. len-1]. The knobs give
// algo, color, range, accent, feel, cell and idiom; density and slide are passed in so both lines
// share the generator. overrides ("acid" and "acc" rows) are indexed by generator step here.
void acidLine(const Latents& latents, const Knobs& knobs, int len, int scaleCount,
              AcidFields fields, AcidRow& out, double density, double slide,
              const Overrides* overrides) noexcept;
} // namespace talvek
