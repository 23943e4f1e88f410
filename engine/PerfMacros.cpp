/*
 * Applies sway, then fill, then energy to a copy of the knobs and returns it; each stage works on
 * the density the one before left.
 */
#include "engine/PerfMacros.h"

#include <algorithm>
#include <cmath>

namespace talvek
{
namespace
{
constexpr double twoPi = 6.283185307179586;

double clamp01(double x) noexcept
{
    return std::clamp(x, 0.0, 1.0);
}
} // namespace

Knobs applyPerfMacros(Knobs k, const PerfInputs& in) noexcept
{
    // Sway moves only at pattern starts, with periods of 24 and 40 loops.
    if (in.sway > 0.0)
    {
        const double n = double(in.unlockedLoops);
        k[kDensity] = clamp01(k[kDensity] + in.sway * 0.18 * std::sin(twoPi * n / 24.0));
        // The 1.3 phase moves color even at loop 0: at full sway by 0.25 * sin(1.3), about 0.24.
        k[kColor] = clamp01(k[kColor] + in.sway * 0.25 * std::sin(twoPi * n / 40.0 + 1.3));
    }
    if (in.fillHeld)
        k[kDensity] = std::min(k[kDensity] + 0.35, 1.0);

    const double e = in.energy;
    if (e > 0.0)
    {
        k[kDensity] = std::min(k[kDensity] + 0.3 * e, 1.0);
        k[kDubDensity] = std::min(k[kDubDensity] + 0.2 * e, 1.0);
        k[kPercDensity] = std::min(k[kPercDensity] + 0.3 * e, 1.0);
    }
    else if (e < 0.0)
    {
        // Scaling keeps a share at the bottom: energy -1 leaves 0.15 of density and 0.6 of
        // dubDensity.
        k[kDensity] = k[kDensity] * (1.0 + 0.85 * e);
        k[kAcid2Density] = k[kAcid2Density] * (1.0 + 0.85 * e);
        k[kDubDensity] = k[kDubDensity] * (1.0 + 0.4 * e);
    }
    return k;
}
} // namespace talvek
