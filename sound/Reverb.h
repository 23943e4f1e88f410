#pragma once
// Eight-line feedback delay network reverb: four series all-passes diffuse the input, eight
// damped combs mixed through a Hadamard matrix give the tail. prepare sizes the lines on the
// host thread; the audio thread's non-finite recovery calls it again at the same rate, which
// only clears (no allocation). setDecay and process are audio-thread only.

#include "sound/Dsp.h"
#include "sound/FloatLine.h"

#include <array>

namespace talvek::dsp
{
class Reverb
{
public:
    static constexpr int numCombs = 8;
    static constexpr int numAllPasses = 4;

    struct Output
    {
        double left = 0.0, right = 0.0;
    };

    Reverb() noexcept = default;

    // Sizes and clears the lines for the rate, sets the decay to 2.6 s and the damping to 7 kHz.
    void prepare(double sampleRate);
    bool isPrepared() const noexcept { return prepared; }

    // Decay time T (60 dB, seconds) and damping frequency (Hz); the gains are recomputed only
    // when T moved by 0.01 s or more or the damping by 1 Hz or more.
    void setDecay(double decaySeconds, double dampingHz) noexcept;
    double getDecaySeconds() const noexcept { return decaySeconds; }
    double getDampingHz() const noexcept { return dampingHz; }

    Output process(double input) noexcept;

    int combLength(int i) const noexcept { return combs[static_cast<std::size_t>(i)].line.size(); }

private:
    struct Comb
    {
        FloatLine line;
        int index = 0;
        double gain = 0.0;
        double damp = 0.0; // one-pole low-pass state
    };
    struct AllPass
    {
        FloatLine line;
        int index = 0;
    };

    void computeGains() noexcept;
    void clear() noexcept;

    std::array<Comb, numCombs> combs {};
    std::array<AllPass, numAllPasses> allPasses {};
    double outputGain = 0.3;
    double dampingCoef = 0.0;
    double sr = 44100.0;
    double decaySeconds = 2.6;
    double dampingHz = 7000.0;
    bool prepared = false;
};

// Knob-to-unit curves of the reverb (knobs 0..1).

// The size knob as the decay time T (60 dB): 1.2 s to 7.8 s.
inline double reverbDecaySeconds(double size) noexcept { return 1.2 * std::exp2(2.7 * clamp01(size)); }
// The dark knob as the damping frequency: 12000 Hz down to 375 Hz.
inline double reverbDampingHz(double dark) noexcept { return 12000.0 * std::exp2(-5.0 * clamp01(dark)); }
// Feedback gain of a comb of the given length that loses 60 dB in decaySeconds.
inline double reverbCombGain(double lengthSamples, double decaySeconds, double sampleRate) noexcept
{
    return std::pow(10.0, -3.0 * lengthSamples / (decaySeconds * sampleRate));
}
} // namespace talvek::dsp
