#pragma once
// The numeric rules every layer shares: one clamp to the unit range and one way of turning a
// knob's value into an integer, so that a value reads the same wherever it is used.

#include <algorithm>
#include <cmath>

namespace talvek
{
// Limits to 0..1; a NaN becomes 0 so that one bad value cannot stick in a smoothed target.
constexpr double clamp01(double v) noexcept
{
    return v > 0.0 ? (v < 1.0 ? v : 1.0) : 0.0;
}

// A knob's value as an integer: nearest, halves up, then limited to lo..hi; a value that is not
// finite gives fallback.
inline int roundedInt(double v, int lo, int hi, int fallback) noexcept
{
    return std::isfinite(v) ? int(std::clamp(std::floor(v + 0.5), double(lo), double(hi))) : fallback;
}
} // namespace talvek
