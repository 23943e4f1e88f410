/*
 * Averages the channels, splits the result with two one-pole low-passes (the high band is the
 * signal minus its low-pass) and smooths the mean square of both bands per block. The filter steps
 * are 0 until prepare runs. Roots are taken only on reading.
 */
#include "sound/Meters.h"

#include "sound/Dsp.h"

#include <cmath>

namespace talvek::dsp
{
void BandMeters::prepare(double sampleRate) noexcept
{
    sr = sampleRate > 0.0 ? sampleRate : 44100.0;
    lowCoef = 1.0 - std::exp(-twoPi * 150.0 / sr);
    highCoef = 1.0 - std::exp(-twoPi * 2000.0 / sr);
    reset();
}

void BandMeters::reset() noexcept
{
    lowState = highState = 0.0;
    lowMeanSquare = highMeanSquare = 0.0;
}

void BandMeters::process(const float* left, const float* right, int numFrames) noexcept
{
    if (left == nullptr || numFrames <= 0)
        return;
    double lowSum = 0.0, highSum = 0.0;
    for (int i = 0; i < numFrames; ++i)
    {
        const double m = right != nullptr ? 0.5 * (static_cast<double>(left[i]) + right[i]) : left[i];
        lowState += (m - lowState) * lowCoef;
        highState += (m - highState) * highCoef;
        const double high = m - highState;
        lowSum += lowState * lowState;
        highSum += high * high;
    }
    const double n = numFrames;
    // At 48 kHz a block of 480 frames gives 480 / 2880, so k is about 0.154.
    const double k = 1.0 - std::exp(-n / (0.06 * sr)); // 60 ms across blocks of any size
    lowMeanSquare += (lowSum / n - lowMeanSquare) * k;
    highMeanSquare += (highSum / n - highMeanSquare) * k;
    // A NaN would stay in these recursions for good, so the filter states are cleared along with
    // the means.
    if (!std::isfinite(lowMeanSquare) || !std::isfinite(highMeanSquare))
        reset();
}

float BandMeters::low() const noexcept { return static_cast<float>(std::sqrt(lowMeanSquare)); }
float BandMeters::high() const noexcept { return static_cast<float>(std::sqrt(highMeanSquare)); }
} // namespace talvek::dsp
