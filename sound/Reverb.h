#pragma once
// Eight-line feedback delay network reverb: four series all-passes diffuse the input, eight
// damped combs mixed through a Hadamard matrix give the tail. prepare sizes the lines on the
// host thread; the audio thread's non-finite recovery calls it again at the same rate, which
// only clears (no allocation). setDecay and process are audio-thread only.
//
// The network runs in float (lines, filters and the matrix): against the same network in double
// the output differs by less than -120 dB of its peak. The eight combs are worked as two groups
// of four lanes. They share one table of rows of eight: each comb writes its value into the row
// it will be read from, its length ahead, so the eight reads of a sample are one row. The
// all-passes are lines of their own. Rows and lines run on one offset through slack samples
// beyond their length, so a tap is one load; when the offset reaches the slack, what is still
// to be read moves back to the start.
//
// Once the input has been exactly zero and every value written to the lines and the combs'
// filters has stayed below restLevel for the longest line, the reverb clears itself and rests:
// it returns exact zeros without working until a non-zero sample arrives, and then starts again
// from silence exactly as a freshly prepared reverb would. The moment is decided per sample.

#include "sound/Dsp.h"

#include <array>
#include <cstdint>
#include <vector>

namespace talvek::dsp
{
class Reverb
{
public:
    static constexpr int numCombs = 8;
    static constexpr int numAllPasses = 4;
    // The level (-120 dB) every value held in the lines must have fallen below before the
    // reverb rests; the tail it cuts is at most about 3.4x this at the output.
    static constexpr double restLevel = 1.0e-6;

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

    // Resting (or unprepared) with a zero input: exact zeros without a call.
    Output process(double input) noexcept { return resting && input == 0.0 ? Output {} : work(input); }

    int combLength(int i) const noexcept { return static_cast<int>(combLengths[static_cast<std::size_t>(i)]); }
    // True while the reverb is silent and skips its work (also right after prepare).
    bool isResting() const noexcept { return resting; }

private:
    // Four lanes of float: combs 0-3 or 4-7.
    using Quad = float __attribute__((vector_size(16)));
    static constexpr int slack = 4096;

    Output work(double input) noexcept;
    void slide() noexcept;
    void computeGains() noexcept;
    void clear() noexcept;
    bool filtersAtRest() const noexcept;

    std::vector<float> combRows; // slack + the longest comb rows of numCombs
    std::array<std::size_t, numCombs> combAhead {}; // where comb i writes, from the row read
    std::vector<float> lines; // each all-pass: its length, then the slack
    // All-pass i is read at allPassRead[i][offset] and written its length further on.
    std::array<float*, numAllPasses> allPassRead {}, allPassWrite {};
    int offset = 0; // 0 .. slack
    std::array<uint32_t, numCombs> combLengths {};
    std::array<uint32_t, numAllPasses> allPassLengths {};
    uint32_t longestLine = 0, longestComb = 0;
    uint32_t quietSamples = 0; // samples since the input or a written value was above restLevel
    bool resting = true;

    Quad damp[2] {}; // one-pole low-pass states
    Quad gain[2] {};
    float dampingCoef = 0.0f;
    double outputGain = 0.3;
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
