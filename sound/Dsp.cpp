/*
 * Works out the coefficients for the biquad's three responses, each setter dividing by a0 and
 * leaving z1 and z2 alone, so retuning keeps the filter's running state.
 */
#include "sound/Dsp.h"

namespace talvek::dsp
{
namespace
{
struct Prewarp
{
    double cosW, alpha;
};

Prewarp prewarp(double freqHz, double q, double sampleRate) noexcept
{
    // Only the top is limited: at 48000 Hz, 30000 becomes 21600.
    const double f = std::min(freqHz, 0.45 * sampleRate);
    const double w = twoPi * f / sampleRate;
    return { std::cos(w), std::sin(w) / (2.0 * q) };
}
} // namespace

void Biquad::setLowPass(double freqHz, double q, double sampleRate) noexcept
{
    const Prewarp p = prewarp(freqHz, q, sampleRate);
    const double a0 = 1.0 + p.alpha;
    b0 = (1.0 - p.cosW) * 0.5 / a0;
    b1 = (1.0 - p.cosW) / a0;
    b2 = b0;
    a1 = -2.0 * p.cosW / a0;
    a2 = (1.0 - p.alpha) / a0;
}

void Biquad::setHighPass(double freqHz, double q, double sampleRate) noexcept
{
    const Prewarp p = prewarp(freqHz, q, sampleRate);
    const double a0 = 1.0 + p.alpha;
    b0 = (1.0 + p.cosW) * 0.5 / a0;
    // b0 + b1 + b2 is 0, so a constant input settles to silence.
    b1 = -(1.0 + p.cosW) / a0;
    b2 = b0;
    a1 = -2.0 * p.cosW / a0;
    a2 = (1.0 - p.alpha) / a0;
}

void Biquad::setBandPass(double freqHz, double q, double sampleRate) noexcept
{
    const Prewarp p = prewarp(freqHz, q, sampleRate);
    const double a0 = 1.0 + p.alpha;
    // No extra factor of q here, which keeps the peak at unity for any q.
    b0 = p.alpha / a0;
    b1 = 0.0;
    b2 = -p.alpha / a0;
    a1 = -2.0 * p.cosW / a0;
    a2 = (1.0 - p.alpha) / a0;
}
} // namespace talvek::dsp
