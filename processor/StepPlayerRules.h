#pragma once
// Small rules the stages of step playback share: choice tables, knob rounding, scale steps, the
// drift wobble. Internal to the step player.

#include "engine/Maths.h"
#include "engine/Pattern.h"
#include "processor/SequencerTypes.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace talvek::steprules
{
constexpr int morphValues[] = { 0, 1, 2, 4, 8 };  // morph loops by the "morph" choice
constexpr int chainValues[] = { 1, 2, 4, 8, 16 }; // loops per chained slot by "chainEvery"
constexpr int rsEvery[] = { 1, 2, 4, 8 };         // loops by "every" and "rootSeqEvery"
constexpr int rateDivs[] = { 1, 2, 4 };           // steps per chord step by "dubRate"

constexpr double twoPi = 6.283185307179586;

// A choice's entry: its index truncated and clamped into the table.
template <size_t N>
int fromTable(const int (&table)[N], double choice) noexcept
{
    return table[size_t(std::clamp(choice, 0.0, double(N - 1)))];
}

// Knob values as integers; the bounds only keep the later arithmetic inside int.
inline int rounded(double v) noexcept
{
    return roundedInt(v, -1000000, 1000000, 0);
}

// Semitones above the root of scale index i, which may leave the scale by whole octaves.
inline int scaleSemitones(const Pattern& p, int i) noexcept
{
    const int s = std::max(p.scaleCount, 1);
    return 12 * int(floorDiv(i, s)) + p.scale[size_t(floorMod(i, s))];
}

// The slow cutoff wobble of drift, one cycle per eight loops; phase sets each line apart.
inline double driftWobble(double loopPos, double phase, double drift) noexcept
{
    return std::exp2(std::sin(twoPi * loopPos / 8.0 + phase) * drift * 1.2);
}

// The voices play any note; MIDI carries only 0..127.
inline bool validNote(int n) noexcept
{
    return n >= 0 && n < 128;
}
} // namespace talvek::steprules
