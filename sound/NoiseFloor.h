#pragma once
// Vinyl-style noise floor: a faint stereo hiss with its DC drift removed, and random crackles
// whose rate grows with the amount (2 + 12 x amount per second). Audio thread, per sample; does
// nothing and draws no random numbers while the amount is 0. Between crackles, once a crackle
// and its low-pass have died away below 1e-10, they are put to exactly 0 and the low-pass is
// skipped until the next one (the output moves by less than 1e-9 for it).

#include "sound/Dsp.h"

#include <cstdint>

namespace talvek::dsp
{
class NoiseFloor
{
public:
    struct Frame
    {
        double left = 0.0, right = 0.0;
    };

    // Designs the 6 kHz hiss and 2.5 kHz crackle low-passes and clears the filters.
    void prepare(double sampleRate) noexcept;
    // Clears the filters, the slow averages and the crackle; the generator runs on.
    void reset() noexcept;

    // amount: the smoothed noise amount 0..1. Inline, so that a caller pays only the test
    // while the noise is off.
    Frame process(double amount) noexcept { return isAudible(amount) ? hissAndCrackle(amount) : Frame {}; }
    static bool isAudible(double amount) noexcept { return amount > 0.0001; }

    // Crackles started since construction.
    uint64_t cracklesStarted() const noexcept { return crackles; }

private:
    Frame hissAndCrackle(double amount) noexcept;

    static constexpr double quiet = 1e-10; // a crackle tail below this is put to 0

    XorShift32 rng {}; // fixed seed 0x6A09E667
    Biquad hissLowPass[2];
    Biquad crackleLowPass;
    double average[2] {};
    double crackle = 0.0;
    bool crackleQuiet = true; // the crackle and its low-pass are exactly 0
    double sr = 44100.0;
    uint64_t crackles = 0;
};

// The noise amount 0..1 as crackles per second on average: 2 to 14.
inline double noiseCrackleRate(double amount) noexcept { return 2.0 + 12.0 * amount; }
// The hiss's gain: 0.03 x amount^2, so it stays faint until the amount is well up.
inline double noiseHissGain(double amount) noexcept { return 0.03 * amount * amount; }
} // namespace talvek::dsp
