#pragma once
// The performance macros laid over the knobs that are played: slow sway of density and color,
// the Fill pad's density boost and the energy macro. They never move the knobs themselves.

#include "engine/PatternDna.h"

#include <cstdint>

namespace talvek
{
struct PerfInputs
{
    double sway = 0.0;          // 0..1
    int64_t unlockedLoops = 0;  // loops played since play start while unlocked
    bool fillHeld = false;
    double energy = 0.0;        // -1..1
};

Knobs applyPerfMacros(Knobs k, const PerfInputs& in) noexcept;
} // namespace talvek
