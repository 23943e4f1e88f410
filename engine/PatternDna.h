#pragma once
// Pattern DNA: the seeded random generator, the 32 latent steps a seed grows into, and the two
// plain records that travel with them (the 30 generator knobs and the per-step hand edits).
// Plain data and pure functions only: no locking, no allocation.

#include <array>
#include <cstddef>
#include <cstdint>

namespace talvek
{
constexpr int numSteps = 32;
constexpr int numFields = 17;
constexpr int numKnobs = 30;

// mulberry32 on a 32-bit state; every seeded pattern decision draws from it.
struct Mulberry32
{
    uint32_t state = 0;

    // One draw in [0, 1); advances the state.
    double next() noexcept
    {
        state += 0x6D2B79F5u;
        uint32_t t = (state ^ (state >> 15)) * (state | 1u);
        t ^= t + (t ^ (t >> 7)) * (t | 61u);
        return double(t ^ (t >> 14)) / 4294967296.0;
    }
};

// One step's DNA: 17 values in [0, 1), indexed by the field numbers below.
struct Latent
{
    std::array<double, numFields> v {};

    double& operator[](int i) noexcept { return v[std::size_t(i)]; }
    double operator[](int i) const noexcept { return v[std::size_t(i)]; }
    bool operator==(const Latent&) const = default;
};

using Latents = std::array<Latent, numSteps>;

// The largest value a latent may hold: the double just below 1 (what std::nextafter(1.0, 0.0)
// gives). The generator scales latents by table sizes, so a 1 would index one past the end.
constexpr double latentMax = 1.0 - 0x1p-53;

// A latent value brought into [0, latentMax]: negatives become 0, 1 and above become latentMax,
// and a NaN becomes 0.
constexpr double clampLatent(double v) noexcept
{
    return v >= 0.0 ? (v < latentMax ? v : latentMax) : 0.0;
}

enum Field : int
{
    fOn, fP1, fP2, fOct, fAcc, fSl, fDub, fChord, fHat, fOpen, fRim, fOn2, fPa, fPb, fOct2, fAcc2, fSl2
};

// The 17 field names followed by a null entry.
extern const char* const fieldNames[numFields + 1];

// Which latent fields feed one acid line.
struct AcidFields
{
    int on, p1, p2, oct, acc, sl;
};
constexpr AcidFields acid1Fields { 0, 1, 2, 3, 4, 5 };
constexpr AcidFields acid2Fields { 11, 12, 13, 14, 15, 16 };

Latents makeLatents(uint32_t seed) noexcept;

// The generator knobs as plain parameter values, in knobIds order.
enum KnobIndex : int
{
    kAlgo, kRoot, kScale, kSteps, kDensity, kColor, kAccent, kSlide, kRange, kGate, kAcidOct,
    kDubDensity, kChord, kBassDensity, kDubSteps, kPercDensity, kPercOpen, kAcid2Density,
    kAcid2Slide, kAcid2Oct, kAcidOffset, kDubOffset, kFeel, kDubFeel, kCell, kIdiom, kDubOct,
    kSubFollow, kBassStyle, kDubSpread
};

extern const char* const knobIds[numKnobs];

struct KnobRange
{
    double min, max;
    bool integral; // choice, integer or switch: readers round it
};
extern const KnobRange knobRanges[numKnobs];

struct Knobs
{
    std::array<double, numKnobs> v {};

    double& operator[](int i) noexcept { return v[std::size_t(i)]; }
    double operator[](int i) const noexcept { return v[std::size_t(i)]; }
    bool operator==(const Knobs&) const = default;
};

extern const Knobs defaultKnobs;

// Index of a knob id in knobIds, or -1.
int knobIndex(const char* id) noexcept;

extern const char* const algoNames[5];
extern const char* const scaleNames[7];
extern const char* const chordNames[4];

// Hand edits pinned over the generated steps, indexed by played step position.
struct Overrides
{
    std::array<int8_t, numSteps> acid {}; // acid 1 gate: >0 on, <0 off
    std::array<int8_t, numSteps> dub {};  // chord gate, same coding
    std::array<int8_t, numSteps> acc {};  // acid 1 accent, same coding
    std::array<int8_t, numSteps> cond {}; // StepCondition of the acid step
    std::array<int8_t, numSteps> condDub {};

    bool operator==(const Overrides&) const = default;
};

extern const char* const overrideRowNames[5];
} // namespace talvek
