/*
 * Makes noise from one random generator shared by hiss and crackle. The hiss is low-passed noise
 * per channel less its slow average; a crackle is a random impulse that decays through a low-pass
 * common to both channels, slightly louder on the left. prepare sets the filters, so it comes
 * first.
 */
#include "sound/NoiseFloor.h"

#include <cmath>

namespace talvek::dsp
{
void NoiseFloor::prepare(double sampleRate) noexcept
{
    sr = sampleRate > 0.0 ? sampleRate : 44100.0;
    for (auto& f : hissLowPass)
        f.setLowPass(6000.0, 0.7071, sr);
    crackleLowPass.setLowPass(2500.0, 0.9, sr);
    reset();
}

void NoiseFloor::reset() noexcept
{
    for (auto& f : hissLowPass)
        f.reset();
    crackleLowPass.reset();
    average[0] = average[1] = 0.0;
    crackle = 0.0;
    crackleQuiet = true;
}

NoiseFloor::Frame NoiseFloor::hissAndCrackle(double amount) noexcept
{
    double hiss[2];
    for (int c = 0; c < 2; ++c)
    {
        const double lp = hissLowPass[c].process(rng.nextBipolar());
        average[c] += (lp - average[c]) * 0.01; // slow average: the low rumble of the hiss
        hiss[c] = lp - average[c];
    }

    // The chance per sample: at amount 0.5 and 48 kHz it is 8 / 48000, or one in 6000.
    if (rng.nextUnit() < noiseCrackleRate(amount) / sr)
    {
        // Two statements fix the order of the draws, which a single expression would leave open.
        const double r1 = rng.nextBipolar();
        const double r2 = rng.nextUnit();
        crackle = r1 * (0.4 + 0.6 * r2);
        crackleQuiet = false;
        ++crackles;
    }
    else if (!crackleQuiet)
    {
        crackle *= 0.3;
    }
    double k = 0.0;
    if (!crackleQuiet)
    {
        k = crackleLowPass.process(crackle);
        // The filter rings on after its input, so its state has to be quiet too.
        if (std::abs(crackle) < quiet && std::abs(crackleLowPass.z1) < quiet && std::abs(crackleLowPass.z2) < quiet)
        {
            crackle = 0.0;
            crackleLowPass.reset();
            crackleQuiet = true;
        }
    }

    const double hissGain = noiseHissGain(amount);
    Frame f { 0.25 * k * amount + hissGain * hiss[0], 0.2 * k * amount + hissGain * hiss[1] };
    if (!std::isfinite(f.left) || !std::isfinite(f.right))
    {
        reset();
        return {};
    }
    return f;
}
} // namespace talvek::dsp
