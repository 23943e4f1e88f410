#pragma once
// Oscillator banks of the chord stabs and the pad: two detuned PolyBLEP saws per note, their
// starting phases drawn from a fixed-seed generator so that renders are repeatable.

#include "sound/Dsp.h"

namespace talvek::dsp
{
// Detune factors of a note's two saws.
inline constexpr double chordFlat = 0.9948148855014217;  // -9 cents
inline constexpr double chordSharp = 1.005212140041476;  // +9 cents
inline constexpr double padFlat = 0.9959648048147479;    // -7 cents
inline constexpr double padSharp = 1.004051543955916;    // +7 cents

// Sets oscillators 2i and 2i + 1 for MIDI note `note` (increments in cycles per sample).
inline void setNotePair(double* phase, double* increment, int i, int note, double flat,
                        double sharp, double sampleRate, PhaseLcg& random) noexcept
{
    const double f = noteToHz(static_cast<double>(note));
    increment[2 * i] = f * flat / sampleRate;
    increment[2 * i + 1] = f * sharp / sampleRate;
    random.nextPair(phase[2 * i], phase[2 * i + 1]);
}

// Advances `count` saws by one sample and returns their sum.
inline double sumSaws(double* phase, const double* increment, int count) noexcept
{
    double s = 0.0;
    for (int i = 0; i < count; ++i)
        s += blepSaw(advancePhase(phase[i], increment[i]), increment[i]);
    return s;
}
} // namespace talvek::dsp
