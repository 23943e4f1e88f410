#include "engine/Lfo.h"

#include <algorithm>
#include <cmath>

namespace talvek
{
const char* const lfoShapeLabels[numLfoShapes] = { "Sine", "Tri", "Ramp", "S&H", "Draw" };

const char* const lfoTargetLabels[numLfoTargets] = {
    "Cutoff", "Reso", "Decay", "Env", "Chords Cutoff", "Delay Send", "Delay Feedback", "Drive",
    "Acid 2 Cutoff", "Echo Tone",
};

const char* const lfoTargetIds[numLfoTargets] = {
    "cutoff", "reso", "decay", "envmod", "dubCutoff", "send", "fb", "drive", "acid2Cutoff", "tone",
};

const double lfoRates[numLfoRates] = { 0.25, 0.5, 1, 2, 4, 8 };

namespace
{
constexpr double pi = 3.141592653589793;
constexpr double twoPi = 6.283185307179586;

double frac(double x) noexcept
{
    return x - std::floor(x);
}
} // namespace

double lfoValue(const LfoSet& set, double x, int index) noexcept
{
    const double p = x / lfoRates[std::clamp(set.rate, 0, numLfoRates - 1)];
    // A position that is not a number gives no modulation (the drawn shape would index with it).
    if (!std::isfinite(p))
        return 0.0;
    const double f = p - std::floor(p);
    switch (set.shape)
    {
    case lfoTri:
        return 1.0 - 4.0 * std::fabs(frac(p + 0.25) - 0.5);
    case lfoRamp:
        return 2.0 * f - 1.0;
    case lfoSampleHold:
    {
        // A hash of the quarter-cycle index, offset for the second oscillator.
        const double k = index == 0 ? 0.0 : 78.233;
        return frac(std::sin(std::floor(4.0 * p) * 12.9898 + k) * 43758.5453) * 2.0 - 1.0;
    }
    case lfoDraw:
    {
        if (set.drawn == nullptr)
            return 0.0;
        const double u = 16.0 * f;
        // f can round up to exactly 1 for a tiny negative p; the last segment takes it.
        const int i = std::min(int(std::floor(u)), numLfoPoints - 1);
        const double a = set.drawn[i];
        if (set.steps)
            return a;
        const double b = set.drawn[(i + 1) % numLfoPoints]; // the last point joins the first
        return a + (b - a) * (1.0 - std::cos(pi * (u - double(i)))) * 0.5;
    }
    default:
        return std::sin(twoPi * p);
    }
}

LfoOffsets lfoOffsets(const LfoSet& first, const LfoSet& second, double x) noexcept
{
    LfoOffsets out {};
    const LfoSet* sets[2] = { &first, &second };
    for (int n = 0; n < 2; ++n)
    {
        const LfoSet& set = *sets[n];
        if (set.depth == 0 || set.target < 0 || set.target >= numLfoTargets)
            continue;
        out[std::size_t(set.target)] += set.depth * lfoValue(set, x, n) * 0.5;
    }
    return out;
}
} // namespace talvek
