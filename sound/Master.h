#pragma once
// The master stage after the mix: a peak compressor (4 ms attack, 150 ms release, soft knee
// 12 dB wide, 3:1 above it, +1 dB make-up) and a soft clipper above 0.8 that never exceeds 1.
// Audio thread, per sample.

#include "sound/FastMath.h"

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

    // A falling reduction below this many dB (the peak below the knee) is taken as none: the
    // compressor comes to rest, about 3.3 s after 4 dB of reduction, instead of creeping
    // through the denormals for minutes. Only a falling one: a rising one cut back to 0 at
    // every sample would hold off a small reduction for good.
    static constexpr double restDb = 1e-9;

    void prepare(double sampleRate) noexcept;
    void reset() noexcept { state.reduction = 0.0; }

    // Compresses, then soft-clips both channels (the master volume is applied by the mix). A
    // non-finite input comes back non-finite, for the caller's check.
    Frame process(double left, double right) noexcept
    {
        // At rest a silent sample stays as it is: no reduction to smooth, and 0 x gain is 0.
        if (left == 0.0 && right == 0.0 && state.reduction == 0.0)
            return { left, right };
        return compress(left, right);
    }
    // The same for numFrames frames in place, one after the other.
    void process(double* left, double* right, int numFrames) noexcept;

    // Gain reduction in dB for a stereo peak at x = peak dBFS + 6 (static curve).
    static double reductionDb(double x) noexcept
    {
        if (x >= 6.0)
            return 2.0 * x / 3.0;
        if (x > -6.0)
            return (x + 6.0) * (x + 6.0) / 36.0;
        return 0.0;
    }
    // Soft clip: unchanged up to 0.8, then 0.8 + 0.2 tanh((|v| - 0.8) / 0.2); below 1 always.
    static double softClip(double v) noexcept
    {
        const double a = std::abs(v);
        if (!(a > 0.8))
            return v;
        return shapedAbove(v, a);
    }

    double reductionNow() const noexcept { return state.reduction; }

private:
    struct State
    {
        double reduction = 0.0; // smoothed, dB; never -0
        double gain = 1.0;      // make-up and reduction as a factor, for gainFor
        double gainFor = -1.0;  // the reduction that gain belongs to
        double octaves = 0.0;   // log2 of the gain, for gainFor
        int stepsSinceExact = exactEvery; // gain updates by small steps since the last fastExp2
    };
    // The gain follows a small change of the reduction by one short polynomial step instead of
    // a whole fastExp2, and is computed afresh at least this often.
    static constexpr int exactEvery = 4096;
    Frame compress(double left, double right) noexcept;
    static Frame compressSample(State& s, double attack, double release, double left, double right) noexcept;
    static double shapedAbove(double v, double a) noexcept;

    double attack = 0.0, release = 0.0; // per-sample factors
    State state {};
};

// The compressor's gain for a reduction in dB, with the 1 dB make-up: unity at 1 dB of reduction.
inline double compressorGain(double reductionDb) noexcept { return std::pow(10.0, (1.0 - reductionDb) / 20.0); }
// log2 of compressorGain.
inline double compressorGainOctaves(double reductionDb) noexcept
{
    constexpr double log2TenOver20 = 0.16609640474436813; // log2(10) / 20
    return (1.0 - reductionDb) * log2TenOver20;
}
// compressorGain by fastExp2: within 1e-8 of it, relative.
inline double fastCompressorGain(double reductionDb) noexcept { return fastExp2(compressorGainOctaves(reductionDb)); }
// 20 log10 x by fastLog2 for a positive level: within 7e-9 dB.
inline double fastLevelDb(double x) noexcept
{
    constexpr double dbPerOctave = 6.0205999132796239; // 20 log10(2)
    return dbPerOctave * fastLog2(x);
}
} // namespace talvek::dsp
