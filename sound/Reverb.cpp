#include "sound/Reverb.h"

#include "sound/Dsp.h"

#include <cmath>

namespace talvek::dsp
{
namespace
{
// Mutually prime-ish lengths in seconds.
constexpr double combSeconds[Reverb::numCombs] = { 0.0313, 0.0379, 0.0411, 0.0473, 0.0539, 0.0593, 0.0671, 0.0737 };
constexpr double allPassSeconds[Reverb::numAllPasses] = { 0.0047, 0.0036, 0.0127, 0.0093 };
constexpr double allPassGain = 0.7;

std::size_t lineLength(double sr, double seconds)
{
    return std::max<std::size_t>(2, static_cast<std::size_t>(std::floor(sr * seconds)));
}

// Unnormalised 8-point Hadamard transform in Sylvester order, in place.
inline void hadamard8(double* h) noexcept
{
    for (int span = 1; span < 8; span <<= 1)
        for (int i = 0; i < 8; i += span << 1)
            for (int j = i; j < i + span; ++j)
            {
                const double a = h[j], b = h[j + span];
                h[j] = a + b;
                h[j + span] = a - b;
            }
}
} // namespace

void Reverb::prepare(double sampleRate)
{
    sr = sampleRate > 0.0 ? sampleRate : 44100.0;
    for (int i = 0; i < numCombs; ++i)
        combs[static_cast<std::size_t>(i)].line.setSize(lineLength(sr, combSeconds[i]));
    for (int i = 0; i < numAllPasses; ++i)
        allPasses[static_cast<std::size_t>(i)].line.setSize(lineLength(sr, allPassSeconds[i]));
    clear();
    decaySeconds = 2.6;
    dampingHz = 7000.0;
    computeGains();
    prepared = true;
}

void Reverb::clear() noexcept
{
    for (auto& c : combs)
    {
        c.line.clear();
        c.index = 0;
        c.damp = 0.0;
    }
    for (auto& a : allPasses)
    {
        a.line.clear();
        a.index = 0;
    }
}

void Reverb::computeGains() noexcept
{
    for (auto& c : combs)
        c.gain = reverbCombGain(c.line.size(), decaySeconds, sr);
    dampingCoef = 1.0 - std::exp(-twoPi * dampingHz / sr);
}

void Reverb::setDecay(double newDecaySeconds, double newDampingHz) noexcept
{
    if (!prepared || !std::isfinite(newDecaySeconds) || !std::isfinite(newDampingHz) || newDecaySeconds <= 0.0)
        return;
    if (std::abs(newDecaySeconds - decaySeconds) < 0.01 && std::abs(newDampingHz - dampingHz) < 1.0)
        return;
    decaySeconds = newDecaySeconds;
    dampingHz = newDampingHz;
    computeGains();
}

Reverb::Output Reverb::process(double input) noexcept
{
    if (!prepared)
        return {};

    double x = input;
    for (auto& a : allPasses)
    {
        const double b = a.line.get(a.index);
        const double v = x - allPassGain * b;
        a.line.set(a.index, v);
        a.index = a.line.next(a.index);
        x = b + allPassGain * v;
    }
    const double invSqrt8 = 1.0 / std::sqrt(8.0);
    const double u = x * invSqrt8;

    double r[numCombs];
    double h[numCombs];
    for (int i = 0; i < numCombs; ++i)
    {
        Comb& c = combs[static_cast<std::size_t>(i)];
        r[i] = c.line.get(c.index);
        c.damp += (r[i] - c.damp) * dampingCoef;
        h[i] = c.damp * c.gain;
    }
    hadamard8(h);
    for (int i = 0; i < numCombs; ++i)
    {
        Comb& c = combs[static_cast<std::size_t>(i)];
        c.line.set(c.index, u + h[i] * invSqrt8);
        c.index = c.line.next(c.index);
    }

    Output out { outputGain * (r[0] + r[2] + r[4] + r[6]), outputGain * (r[1] + r[3] + r[5] + r[7]) };
    if (!std::isfinite(out.left) || !std::isfinite(out.right))
    {
        clear();
        return {};
    }
    return out;
}
} // namespace talvek::dsp
