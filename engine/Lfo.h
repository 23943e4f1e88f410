#pragma once
// The two low-frequency oscillators. Their clock is the pattern itself: the position counts
// pattern loops since the transport started, so the modulation stays locked to the music. The
// offsets are in knob units (depth 1 swings a target by ±0.5 of its range) and are added to the
// targets' knob values by the sound settings. Pure functions; safe on any thread.

#include <array>
#include <cstdint>

namespace talvek
{
enum LfoShape : int32_t
{
    lfoSine = 0, // also every value outside 0..4
    lfoTri = 1,
    lfoRamp = 2,
    lfoSampleHold = 3, // four held values per cycle
    lfoDraw = 4,       // the 16 drawn points, stepped or eased
    numLfoShapes = 5
};

enum LfoTarget : int32_t
{
    lfoCutoff = 0,
    lfoReso = 1,
    lfoDecay = 2,
    lfoEnvMod = 3,
    lfoDubCutoff = 4,
    lfoSend = 5, // both delay sends
    lfoFeedback = 6,
    lfoDrive = 7,
    lfoAcid2Cutoff = 8,
    lfoTone = 9,
    numLfoTargets = 10 // any target outside 0..9 disables its oscillator
};

extern const char* const lfoShapeLabels[numLfoShapes];
extern const char* const lfoTargetLabels[numLfoTargets];
extern const char* const lfoTargetIds[numLfoTargets]; // the page's ids

constexpr int numLfoRates = 6;
constexpr int numLfoPoints = 16;

// Pattern loops per cycle by rate index; indices outside are clamped into the table.
extern const double lfoRates[numLfoRates];

// One oscillator's settings.
struct LfoSet
{
    int32_t shape = lfoSine;
    int32_t rate = 0;
    int32_t target = lfoCutoff;
    double depth = 0.0;              // -1..1; 0 disables the oscillator
    const double* drawn = nullptr;   // 16 points in -1..1 for Draw, or none
    bool steps = false;              // Draw holds each point instead of easing to the next
};

using LfoOffsets = std::array<double, numLfoTargets>;

// The oscillator's value in -1..1 at position x (pattern loops), before depth. index 0 is the
// first oscillator and 1 the second: their sample-and-hold sequences differ.
double lfoValue(const LfoSet& set, double x, int index) noexcept;

// Both oscillators at position x: one offset per LfoTarget; both may add to the same target.
LfoOffsets lfoOffsets(const LfoSet& first, const LfoSet& second, double x) noexcept;
} // namespace talvek
