#pragma once
// Three-tap chorus ensemble on the chord bus: three slowly and quickly modulated taps at about
// 12, 14 and 16 ms, panned left, centre and right. prepare on the host thread; process on the
// audio thread, one sample at a time, never allocating.

#include "sound/FloatLine.h"

#include <array>

namespace talvek::dsp
{
class Ensemble
{
public:
    struct Frame
    {
        double dry = 0.0;   // chord bus x (1 - 0.4 amount)
        double wetLeft = 0.0;  // 0.6 x amount x wet
        double wetRight = 0.0;
    };

    // Line of floor(0.03 sr) + 4 samples, cleared; phases back to 0.
    void prepare(double sampleRate);
    void reset() noexcept;

    // chordBus: this sample of the chord bus; amount: the smoothed ensemble amount 0..1.
    Frame process(double chordBus, double amount) noexcept;

private:
    FloatLine line;
    int writeIndex = 0;
    double sr = 44100.0;
    // Slow and fast phase (0..1) of each tap, with their per-sample increments.
    std::array<double, 6> phases {};
    std::array<double, 6> increments {};
};

// The ensemble amount 0..1: the dry chord bus goes down to 0.6 while the taps come up to 0.6.
inline double ensembleDryGain(double amount) noexcept { return 1.0 - 0.4 * amount; }
inline double ensembleWetGain(double amount) noexcept { return 0.6 * amount; }
} // namespace talvek::dsp
