#pragma once
// The master stage after the mix: a peak compressor (4 ms attack, 150 ms release, soft knee
// 12 dB wide, 3:1 above it, +1 dB make-up) and a soft clipper above 0.8 that never exceeds 1.
// Audio thread, per sample.

#include <cmath>

namespace talvek::dsp
{
class Master
{
public:
    struct Frame
    {
        double left = 0.0, right = 0.0;
    };

    void prepare(double sampleRate) noexcept;
    void reset() noexcept { reduction = 0.0; }

    // Compresses, then soft-clips both channels (the master volume is applied by the mix).
    Frame process(double left, double right) noexcept;

    // Gain reduction in dB for a stereo peak at x = peak dBFS + 6 (static curve).
    static double reductionDb(double x) noexcept;
    // Soft clip: unchanged up to 0.8, then 0.8 + 0.2 tanh((|v| - 0.8) / 0.2); below 1 always.
    static double softClip(double v) noexcept;

    double reductionNow() const noexcept { return reduction; }

private:
    double attack = 0.0, release = 0.0; // per-sample factors
    double reduction = 0.0;             // smoothed, dB
    double gain = 1.0;                  // make-up and reduction as a factor, for gainFor
    double gainFor = -1.0;              // the reduction that gain belongs to
};

// The compressor's gain for a reduction in dB, with the 1 dB make-up: unity at 1 dB of reduction.
inline double compressorGain(double reductionDb) noexcept { return std::pow(10.0, (1.0 - reductionDb) / 20.0); }
} // namespace talvek::dsp
