#include "sound/Master.h"

#include <algorithm>
#include <cmath>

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

Master::Frame Master::compress(double left, double right) noexcept
{
    const double peak = std::max(std::abs(left), std::abs(right));
    // Below 0.25 (-12 dBFS, x < -6) the curve gives no reduction: no logarithm needed.
    const double y = peak < 0.25 ? 0.0 : reductionDb(fastLevelDb(peak) + 6.0);
    const double c = y > reduction ? attack : release;
    reduction = y + (reduction - y) * c;
    if (y == 0.0 && reduction < restDb)
        reduction = 0.0;
    if (!std::isfinite(reduction))
    {
        reset();
        return { left, right }; // the caller's finite check silences this sample
    }
    // 1 dB make-up: unity at -6 dBFS, where the knee gives 1 dB of reduction. The gain is only
    // recomputed when the reduction moved (it rests at exactly 0 through quiet passages).
    if (reduction != gainFor)
    {
        gainFor = reduction;
        gain = fastCompressorGain(reduction);
    }
    return { softClip(left * gain), softClip(right * gain) };
}
} // namespace talvek::dsp
