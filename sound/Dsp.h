#pragma once
// Small DSP building blocks shared by every voice and effect. Arithmetic is double; the
// callers keep their sample buffers and delay lines in float. Everything here is header-only,
// allocation-free and safe to call per sample on the audio thread.

#include "engine/XorShift.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/Maths.h"

namespace talvek::dsp
{
inline constexpr double pi = 3.14159265358979323846;
inline constexpr double twoPi = 2.0 * pi;

using talvek::clamp01;

// Equal-tempered frequency in Hz of a (possibly fractional) MIDI note, A4 = 69 = 440 Hz.
inline double noteToHz(double note) noexcept { return 440.0 * std::exp2((note - 69.0) / 12.0); }

// Per-sample decay factor that falls to 1/e after tau seconds: exp(-1 / (tau x sr)).
inline double decayFactor(double tauSeconds, double sampleRate) noexcept
{
    return std::exp(-1.0 / (tauSeconds * sampleRate));
}

// One-pole smoothing step for time constant tau: 1 - exp(-1 / (tau x sr)).
inline double smoothingCoef(double tauSeconds, double sampleRate) noexcept
{
    return 1.0 - decayFactor(tauSeconds, sampleRate);
}

// value += (target - value) x coef.
inline void smoothToward(double& value, double target, double coef) noexcept
{
    value += (target - value) * coef;
}

// A value that approaches its target by one smoothing step per sample.
struct Smoothed
{
    double value = 0.0;
    double target = 0.0;

    void snap() noexcept { value = target; }
    double step(double coef) noexcept
    {
        value += (target - value) * coef;
        return value;
    }
    // True when one more step would leave the value exactly as it is (the same bits). The step
    // is a function of the value and the target alone, so while the target stays, every later
    // step leaves it there too and may be skipped. A value stuck a few units in the last place
    // from its target counts: the step is too small to move it. NaN never counts.
    bool isSettled(double coef) const noexcept
    {
        const double next = value + (target - value) * coef;
        return next == value && std::signbit(next) == std::signbit(value);
    }
};

// PolyBLEP residual for a unit-height edge at phase 0 (phase p in 0..1, increment dt in
// cycles per sample). Subtract it from a rising saw; add/subtract it at a square's edges.
inline double polyBlep(double p, double dt) noexcept
{
    if (p < dt)
    {
        const double t = p / dt;
        return t + t - t * t - 1.0;
    }
    if (p > 1.0 - dt)
    {
        const double t = (p - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

// Advances a 0..1 phase by inc (inc below 1) and wraps it.
inline double advancePhase(double& phase, double inc) noexcept
{
    phase += inc;
    if (phase >= 1.0)
        phase -= 1.0;
    return phase;
}

// Band-limited saw in -1..1 at phase p with increment dt.
inline double blepSaw(double p, double dt) noexcept { return 2.0 * p - 1.0 - polyBlep(p, dt); }

// Cookbook (RBJ) biquad in transposed direct form II. Every design clamps the frequency to
// 0.45 x the sample rate so that the prewarp stays well away from Nyquist.
struct Biquad
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0; // normalised by a0
    double z1 = 0.0, z2 = 0.0;

    void setLowPass(double freqHz, double q, double sampleRate) noexcept;
    void setHighPass(double freqHz, double q, double sampleRate) noexcept;
    void setBandPass(double freqHz, double q, double sampleRate) noexcept; // 0 dB peak gain

    double process(double x) noexcept
    {
        const double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
    void reset() noexcept { z1 = z2 = 0.0; }
};

// Trapezoidal (zero-delay feedback) state-variable low-pass with tan pre-warping.
// damping = 1 / Q. Coefficients a1..a3 may be updated at a lower rate than the audio.
struct SvfLowPass
{
    double ic1 = 0.0, ic2 = 0.0;
    double a1 = 1.0, a2 = 0.0, a3 = 0.0;

    // fc in Hz, limited to 0.45 x the sample rate.
    void setCoefficients(double fcHz, double damping, double sampleRate) noexcept
    {
        setWarped(std::tan(warpAngle(fcHz, sampleRate)), damping);
    }
    // pi fc / sample rate with fc limited as above: the angle whose tangent is g.
    static double warpAngle(double fcHz, double sampleRate) noexcept
    {
        return pi * std::min(fcHz, 0.45 * sampleRate) / sampleRate;
    }
    // The coefficients from g = tan(warpAngle), for a caller with its own tangent.
    void setWarped(double g, double damping) noexcept
    {
        a1 = 1.0 / (1.0 + g * (g + damping));
        a2 = g * a1;
        a3 = g * a2;
    }

    // Returns the low-pass output.
    double process(double x) noexcept
    {
        const double v3 = x - ic2;
        const double v1 = a1 * ic1 + a2 * v3;
        const double v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2.0 * v1 - ic1;
        ic2 = 2.0 * v2 - ic2;
        return v2;
    }
    void reset() noexcept { ic1 = ic2 = 0.0; }
};

// xorshift32 with shifts 13, 17, 5: the noise sources, the drum chances, drift and jitter.
struct XorShift32
{
    uint32_t state = 0x6A09E667u; // never 0

    uint32_t next() noexcept
    {
        state = xorshift32(state);
        return state;
    }
    // x x 2^-31 - 1: -1 .. just below 1.
    double nextBipolar() noexcept { return static_cast<double>(next()) * (1.0 / 2147483648.0) - 1.0; }
    // x / 2^32: 0 .. just below 1.
    double nextUnit() noexcept { return static_cast<double>(next()) * (1.0 / 4294967296.0); }
};

// The 32-bit linear congruential generator x x 1664525 + 1013904223 that gives the chord and
// pad oscillators their starting phases.
struct PhaseLcg
{
    static constexpr uint32_t chordSeed = 0x9E3779B9u;
    static constexpr uint32_t padSeed = 0x85EBCA6Bu;

    uint32_t state = chordSeed;

    uint32_t next() noexcept
    {
        state = state * 1664525u + 1013904223u;
        return state;
    }
    // Top 24 bits as a phase in 0..1.
    static double toPhase(uint32_t x) noexcept { return static_cast<double>(x >> 8) * (1.0 / 16777216.0); }

    // The two starting phases of one detuned note pair, drawn as two steps of the generator.
    void nextPair(double& phaseA, double& phaseB) noexcept
    {
        phaseA = toPhase(next());
        phaseB = toPhase(next());
    }
};

// The 32-bit linear congruential generator x x 1103515245 + 12345 behind the acid pitch drift.
struct DriftLcg
{
    static constexpr uint32_t seed = 22222u;

    uint32_t state = seed;

    uint32_t next() noexcept
    {
        state = state * 1103515245u + 12345u;
        return state;
    }
    // x / 2^32 x 2 - 1: -1 .. just below 1.
    double nextBipolar() noexcept { return static_cast<double>(next()) / 4294967296.0 * 2.0 - 1.0; }
};
} // namespace talvek::dsp
