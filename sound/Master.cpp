#include "sound/Master.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace talvek::dsp
{
void Master::prepare(double sampleRate) noexcept
{
    const double sr = sampleRate > 0.0 ? sampleRate : 44100.0;
    attack = std::exp(-1.0 / (0.004 * sr));
    release = std::exp(-1.0 / (0.15 * sr));
    reset();
}

double Master::shapedAbove(double v, double a) noexcept
{
    const double shaped = 0.8 + 0.2 * std::tanh((a - 0.8) / 0.2);
    return v < 0.0 ? -shaped : shaped;
}

inline Master::Frame Master::compressSample(State& s, double attack, double release, double left,
                                            double right) noexcept
{
    const double peak = std::max(std::abs(left), std::abs(right));
    // Below 0.25 (-12 dBFS, x < -6) the curve gives no reduction: no logarithm needed.
    double y = 0.0;
    if (!(peak < 0.25))
    {
        if (!(peak <= std::numeric_limits<double>::max()))
        {
            s.reduction = 0.0;
            return { left, right }; // infinite or NaN: the caller's finite check silences it
        }
        y = reductionDb(fastLevelDb(peak) + 6.0);
    }
    const double c = y > s.reduction ? attack : release;
    s.reduction = y + (s.reduction - y) * c;
    if (y == 0.0 && s.reduction < restDb)
        s.reduction = 0.0;
    // 1 dB make-up: unity at -6 dBFS, where the knee gives 1 dB of reduction. The gain is only
    // recomputed when the reduction moved (it rests at exactly 0 through quiet passages).
    if (s.reduction != s.gainFor)
    {
        s.gainFor = s.reduction;
        const double octaves = compressorGainOctaves(s.reduction);
        const double d = octaves - s.octaves;
        s.octaves = octaves;
        // A release moves the gain by under 2e-4 octaves a sample, an attack by up to 0.03:
        // below 1e-3 the cubic for 2^d is within 1e-14, and 4096 such steps drift by < 1e-10.
        if (std::abs(d) < 1e-3 && s.stepsSinceExact < exactEvery)
        {
            constexpr double ln2 = 0.69314718055994531;
            constexpr double c2 = ln2 * ln2 / 2.0, c3 = ln2 * ln2 * ln2 / 6.0; // Taylor terms of 2^d
            s.gain *= 1.0 + d * (ln2 + d * (c2 + d * c3));
            ++s.stepsSinceExact;
        }
        else
        {
            s.gain = fastExp2(octaves);
            s.stepsSinceExact = 0;
        }
    }
    return { softClip(left * s.gain), softClip(right * s.gain) };
}

Master::Frame Master::compress(double left, double right) noexcept
{
    return compressSample(state, attack, release, left, right);
}

void Master::process(double* left, double* right, int numFrames) noexcept
{
    if (state.reduction == 0.0)
    {
        // At rest, a block of silence (+0 or -0 throughout: the bits but the sign are 0) stays
        // as it is. A plain OR over the bits, so that the scan is cheap.
        std::uint64_t bits = 0;
        for (int i = 0; i < numFrames; ++i)
            bits |= (std::bit_cast<std::uint64_t>(left[i]) | std::bit_cast<std::uint64_t>(right[i])) << 1;
        if (bits == 0)
            return;
    }
    // The state in locals: the buffers are doubles too and might otherwise alias it.
    State s = state;
    const double a = attack, r = release;
    for (int i = 0; i < numFrames; ++i)
    {
        const double l = left[i], rr = right[i];
        if (l == 0.0 && rr == 0.0 && s.reduction == 0.0)
            continue; // at rest: the silent frame stays as it is
        const Frame f = compressSample(s, a, r, l, rr);
        left[i] = f.left;
        right[i] = f.right;
    }
    state = s;
}
} // namespace talvek::dsp
