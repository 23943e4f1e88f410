#include "sound/Reverb.h"

#include "sound/Dsp.h"

#include <algorithm>
#include <cmath>

namespace talvek::dsp
{
namespace
{
// Mutually prime-ish lengths in seconds.
constexpr double combSeconds[Reverb::numCombs] = { 0.0313, 0.0379, 0.0411, 0.0473, 0.0539, 0.0593, 0.0671, 0.0737 };
constexpr double allPassSeconds[Reverb::numAllPasses] = { 0.0047, 0.0036, 0.0127, 0.0093 };
constexpr double allPassGain = 0.7;

uint32_t lineLength(double sr, double seconds)
{
    return static_cast<uint32_t>(std::max<std::size_t>(2, static_cast<std::size_t>(std::floor(sr * seconds))));
}

std::size_t ringSizeFor(uint32_t length)
{
    std::size_t n = 1;
    while (n < length)
        n <<= 1;
    return n;
}
} // namespace

void Reverb::prepare(double sampleRate)
{
    sr = sampleRate > 0.0 ? sampleRate : 44100.0;
    uint32_t longestComb = 0, longestAllPass = 0;
    for (int i = 0; i < numCombs; ++i)
    {
        combLengths[static_cast<std::size_t>(i)] = lineLength(sr, combSeconds[i]);
        longestComb = std::max(longestComb, combLengths[static_cast<std::size_t>(i)]);
    }
    for (int i = 0; i < numAllPasses; ++i)
    {
        allPassLengths[static_cast<std::size_t>(i)] = lineLength(sr, allPassSeconds[i]);
        longestAllPass = std::max(longestAllPass, allPassLengths[static_cast<std::size_t>(i)]);
    }
    longestLine = std::max(longestComb, longestAllPass);
    const std::size_t combRing = ringSizeFor(longestComb), allPassRing = ringSizeFor(longestAllPass);
    combMask = static_cast<uint32_t>(combRing - 1);
    allPassMask = static_cast<uint32_t>(allPassRing - 1);
    const std::size_t total = numCombs * combRing + numAllPasses * allPassRing;
    if (rings.size() != total)
        rings.assign(total, 0.0f);
    for (std::size_t i = 0; i < numCombs; ++i)
        combLine[i] = rings.data() + i * combRing;
    for (std::size_t i = 0; i < numAllPasses; ++i)
        allPassLine[i] = rings.data() + numCombs * combRing + i * allPassRing;
    clear();
    decaySeconds = 2.6;
    dampingHz = 7000.0;
    computeGains();
    prepared = true;
}

void Reverb::clear() noexcept
{
    std::fill(rings.begin(), rings.end(), 0.0f);
    for (Pair& d : damp)
        d = Pair { 0.0, 0.0 };
    writeCount = 0;
    quietSamples = 0;
    resting = true;
}

void Reverb::computeGains() noexcept
{
    for (int k = 0; k < numCombs / 2; ++k)
        gain[k] = Pair { reverbCombGain(combLengths[static_cast<std::size_t>(k)], decaySeconds, sr),
                         reverbCombGain(combLengths[static_cast<std::size_t>(k + 4)], decaySeconds, sr) };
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

// Whether everything written this sample is below restLevel (a sum of squares: a NaN is loud).
bool Reverb::isQuiet(const double* diffused, const Pair* written) noexcept
{
    Pair e = written[0] * written[0] + written[1] * written[1] + written[2] * written[2] + written[3] * written[3];
    double energy = e[0] + e[1];
    for (int i = 0; i < numAllPasses; ++i)
        energy += diffused[i] * diffused[i];
    return energy < restLevel * restLevel;
}

bool Reverb::filtersAtRest() const noexcept
{
    for (const Pair& d : damp)
        if (!(std::abs(d[0]) < restLevel && std::abs(d[1]) < restLevel))
            return false;
    return true;
}

Reverb::Output Reverb::work(double input) noexcept
{
    if (!prepared)
        return {};
    resting = false;

    const uint32_t now = writeCount++;
    double x = input;
    double diffused[numAllPasses];
    for (int i = 0; i < numAllPasses; ++i)
    {
        float* line = allPassLine[static_cast<std::size_t>(i)];
        const double b = line[(now - allPassLengths[static_cast<std::size_t>(i)]) & allPassMask];
        const double v = x - allPassGain * b;
        line[now & allPassMask] = static_cast<float>(v);
        diffused[i] = v;
        x = b + allPassGain * v;
    }
    const double invSqrt8 = 1.0 / std::sqrt(8.0);
    const double u = x * invSqrt8;

    // Lane pair k holds combs k and k + 4.
    Pair r[numCombs / 2];
    Pair h[numCombs / 2];
    for (int k = 0; k < numCombs / 2; ++k)
    {
        const auto a = static_cast<std::size_t>(k), b = static_cast<std::size_t>(k + 4);
        r[k] = Pair { combLine[a][(now - combLengths[a]) & combMask], combLine[b][(now - combLengths[b]) & combMask] };
        damp[k] += (r[k] - damp[k]) * dampingCoef;
        h[k] = damp[k] * gain[k];
    }

    // Unnormalised 8-point Hadamard transform in Sylvester order: the spans 1 and 2 pair whole
    // lane pairs, the span 4 pairs the two lanes of each.
    const Pair a0 = h[0] + h[1], a1 = h[0] - h[1], a2 = h[2] + h[3], a3 = h[2] - h[3];
    h[0] = a0 + a2;
    h[2] = a0 - a2;
    h[1] = a1 + a3;
    h[3] = a1 - a3;
    const uint32_t at = now & combMask;
    Pair written[numCombs / 2];
    for (int k = 0; k < numCombs / 2; ++k)
    {
        const Pair swapped = __builtin_shufflevector(h[k], h[k], 1, 0);
        const Pair mixed = __builtin_shufflevector(h[k] + swapped, h[k] - swapped, 0, 2);
        const Pair w = u + mixed * invSqrt8;
        combLine[static_cast<std::size_t>(k)][at] = static_cast<float>(w[0]);
        combLine[static_cast<std::size_t>(k + 4)][at] = static_cast<float>(w[1]);
        written[k] = w;
    }

    // Left: combs 0, 2, 4, 6; right: 1, 3, 5, 7, each summed in that order.
    const Pair sum = __builtin_shufflevector(r[0], r[1], 0, 2) + __builtin_shufflevector(r[2], r[3], 0, 2)
        + __builtin_shufflevector(r[0], r[1], 1, 3) + __builtin_shufflevector(r[2], r[3], 1, 3);
    const Output out { outputGain * sum[0], outputGain * sum[1] };
    if (!std::isfinite(out.left) || !std::isfinite(out.right))
    {
        clear();
        return {};
    }

    if (input != 0.0)
        quietSamples = 0;
    else if (isQuiet(diffused, written))
    {
        if (++quietSamples >= longestLine && filtersAtRest())
            clear();
    }
    else
        quietSamples = 0;
    return out;
}
} // namespace talvek::dsp
