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

double Master::reductionDb(double x) noexcept
{
    if (x >= 6.0)
        return 2.0 * x / 3.0;
    if (x > -6.0)
        return (x + 6.0) * (x + 6.0) / 36.0;
    return 0.0;
}

double Master::softClip(double v) noexcept
{
    const double a = std::abs(v);
    if (!(a > 0.8))
        return v;
    const double shaped = 0.8 + 0.2 * std::tanh((a - 0.8) / 0.2);
    return v < 0.0 ? -shaped : shaped;
}

Master::Frame Master::process(double left, double right) noexcept
{
    const double peak = std::max(std::abs(left), std::abs(right));
    // Below 0.25 (-12 dBFS, x < -6) the curve gives no reduction: no logarithm needed.
    const double y = peak < 0.25 ? 0.0 : reductionDb(20.0 * std::log10(peak) + 6.0);
    const double c = y > reduction ? attack : release;
    reduction = y + (reduction - y) * c;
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
        gain = compressorGain(reduction);
    }
    return { softClip(left * gain), softClip(right * gain) };
}
} // namespace talvek::dsp
