#pragma once
// Three-tap chorus ensemble on the chord bus: three slowly and quickly modulated taps at about
// 12, 14 and 16 ms, panned left, centre and right. prepare on the host thread; process on the
// audio thread, one sample at a time, never allocating.

#include "sound/FloatLine.h"

#include <array>
#include <climits>
#include <cstdint>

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
    // Silence in and a line of zeros give silence out at the cost of a sample count: a line
    // holding nothing but zeros reads the same from any position, so it is neither written nor
    // turned, and the modulation phases are worked out from the count when sound comes back.
    Frame process(double chordBus, double amount) noexcept
    {
        if (chordBus == 0.0 && zeroRun >= silentAfter)
        {
            ++clock;
            return { chordBus, 0.0, 0.0 }; // chordBus is +-0 here, which is also the dry gain's product
        }
        return processSounding(chordBus, amount);
    }

private:
    Frame processSounding(double chordBus, double amount) noexcept;
    void syncModulation() noexcept;
    void turnModulation() noexcept;
    double readTap(double delay) const noexcept;

    static constexpr int numLfos = 6; // the slow ones of taps 0, 1, 2, then their fast ones

    FloatLine line; // lineLength samples and a guard sample copying the first
    int lineLength = 0;
    int writeIndex = 0;
    double sr = 44100.0;
    // Samples since the last one that was not stored as 0 (every sample of the line is 0 once
    // this reaches silentAfter, the line's size).
    int zeroRun = 0;
    int silentAfter = INT_MAX;
    // Samples processed since the reset; LFO i is at clock x increments[i] turns (2^-64 turns
    // a unit, so the phase wraps by itself and is exact however many samples went by).
    std::uint64_t clock = 0;
    std::array<std::uint64_t, numLfos> increments {};
    // Each LFO's sine at this sample and the one before, times its depth in samples, carried on
    // by the two-term recurrence
    // and set again from the phase (fastSinTurns) every syncPeriod samples and after the wet side
    // rested, so that rounding never builds up.
    static constexpr std::uint64_t syncPeriod = 256;
    std::array<double, numLfos> sine {}, previousSine {};
    std::array<double, numLfos> twoCos {}; // 2 cos of one sample's step
    std::uint64_t turnedAt = 0; // the clock when sine and cosine were last brought up to date
    std::array<double, numLfos> depthSamples {};
    std::array<double, 3> baseSamples {}; // a tap's delay is base + sine[tap] + sine[tap + 3]
};

// The ensemble amount 0..1: the dry chord bus goes down to 0.6 while the taps come up to 0.6.
inline double ensembleDryGain(double amount) noexcept { return 1.0 - 0.4 * amount; }
inline double ensembleWetGain(double amount) noexcept { return 0.6 * amount; }
} // namespace talvek::dsp
