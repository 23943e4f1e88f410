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
constexpr float allPassGain = 0.7f;

uint32_t lineLength(double sr, double seconds)
{
    return static_cast<uint32_t>(std::max<std::size_t>(2, static_cast<std::size_t>(std::floor(sr * seconds))));
}
} // namespace

void Reverb::prepare(double sampleRate)
{
    sr = sampleRate > 0.0 ? sampleRate : 44100.0;
    std::size_t total = 0;
    longestComb = 0;
    for (std::size_t i = 0; i < numCombs; ++i)
    {
        combLengths[i] = lineLength(sr, combSeconds[i]);
        combAhead[i] = numCombs * combLengths[i] + i;
        longestComb = std::max(longestComb, combLengths[i]);
    }
    longestLine = longestComb;
    for (std::size_t i = 0; i < numAllPasses; ++i)
    {
        allPassLengths[i] = lineLength(sr, allPassSeconds[i]);
        total += allPassLengths[i] + slack;
        longestLine = std::max(longestLine, allPassLengths[i]);
    }
    if (lines.size() != total)
        lines.assign(total, 0.0f);
    const std::size_t rows = numCombs * static_cast<std::size_t>(slack + longestComb);
    if (combRows.size() != rows)
        combRows.assign(rows, 0.0f);
    float* at = lines.data();
    for (std::size_t i = 0; i < numAllPasses; ++i)
    {
        allPassRead[i] = at;
        allPassWrite[i] = at + allPassLengths[i];
        at += allPassLengths[i] + slack;
    }
    clear();
    decaySeconds = 2.6;
    dampingHz = 7000.0;
    computeGains();
    prepared = true;
}

void Reverb::clear() noexcept
{
    std::fill(lines.begin(), lines.end(), 0.0f);
    std::fill(combRows.begin(), combRows.end(), 0.0f);
    damp[0] = damp[1] = Quad {};
    offset = 0;
    quietSamples = 0;
    resting = true;
}

namespace
{
// Copies n floats forward from from to to (to before from), four at a time. Written out rather
// than left to memmove, whose string instructions for large sizes count one per byte in the
// instruction-count gate.
void moveBack(const float* from, float* to, uint32_t n) noexcept
{
    // The rows are only float-aligned: the moves go through memcpy, which every compiler turns
    // into unaligned 16-byte loads and stores (a cast to the vector type would promise 16-byte
    // alignment, which clang then uses).
    using Quad = float __attribute__((vector_size(16)));
    uint32_t i = 0;
    for (; i + 8 <= n; i += 8)
    {
        Quad a, b;
        __builtin_memcpy(&a, from + i, sizeof a);
        __builtin_memcpy(&b, from + i + 4, sizeof b);
        asm("" : "+x"(a), "+x"(b)); // keeps the loop a loop of 16-byte moves
        __builtin_memcpy(to + i, &a, sizeof a);
        __builtin_memcpy(to + i + 4, &b, sizeof b);
    }
    for (; i < n; ++i)
    {
        float a = from[i];
        asm("" : "+x"(a));
        to[i] = a;
    }
}
} // namespace

// The next length samples each line reads sit at its end, and so do the rows the combs have
// written ahead: move them to the start.
void Reverb::slide() noexcept
{
    moveBack(combRows.data() + numCombs * slack, combRows.data(), numCombs * longestComb);
    for (std::size_t i = 0; i < numAllPasses; ++i)
        moveBack(allPassRead[i] + slack, allPassRead[i], allPassLengths[i]);
    offset = 0;
}

void Reverb::computeGains() noexcept
{
    for (int k = 0; k < 2; ++k)
        for (int j = 0; j < 4; ++j)
            gain[k][j] = static_cast<float>(
                reverbCombGain(combLengths[static_cast<std::size_t>(4 * k + j)], decaySeconds, sr));
    dampingCoef = static_cast<float>(1.0 - std::exp(-twoPi * dampingHz / sr));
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

bool Reverb::filtersAtRest() const noexcept
{
    for (const Quad& d : damp)
        for (int j = 0; j < 4; ++j)
            if (!(std::abs(d[j]) < static_cast<float>(restLevel)))
                return false;
    return true;
}

namespace
{
using Quad = float __attribute__((vector_size(16)));

// One butterfly of the Hadamard transform inside a group of four lanes: lanes a and a + span
// become their sum and difference (span 1 or 2), as a + b and a + (-b), which is a - b exactly.
template <int span>
inline Quad butterfly(Quad q) noexcept
{
    if constexpr (span == 1)
        return __builtin_shufflevector(q, q, 0, 0, 2, 2) + __builtin_shufflevector(q, q, 1, 1, 3, 3) * Quad { 1.0f, -1.0f, 1.0f, -1.0f };
    else
        return __builtin_shufflevector(q, q, 0, 1, 0, 1) + __builtin_shufflevector(q, q, 2, 3, 2, 3) * Quad { 1.0f, 1.0f, -1.0f, -1.0f };
}
} // namespace

Reverb::Output Reverb::work(double input) noexcept
{
    if (!prepared)
        return {};
    resting = false;
    if (offset == slack)
        slide();
    const int at = offset++;

    float x = static_cast<float>(input);
    float energy = x * x; // of what is written this sample, to know when it is quiet
    for (std::size_t i = 0; i < numAllPasses; ++i)
    {
        const float b = allPassRead[i][at];
        const float v = x - allPassGain * b;
        allPassWrite[i][at] = v;
        energy += v * v;
        x = b + allPassGain * v;
    }
    const float invSqrt8 = 0.35355339059327373f;
    const float u = x * invSqrt8;

    float* const row = combRows.data() + numCombs * static_cast<std::size_t>(at);
    Quad r0, r1;
    __builtin_memcpy(&r0, row, sizeof r0);
    __builtin_memcpy(&r1, row + 4, sizeof r1);
    damp[0] += (r0 - damp[0]) * dampingCoef;
    damp[1] += (r1 - damp[1]) * dampingCoef;
    // Unnormalised 8-point Hadamard transform in Sylvester order.
    const Quad h0 = butterfly<2>(butterfly<1>(damp[0] * gain[0]));
    const Quad h1 = butterfly<2>(butterfly<1>(damp[1] * gain[1]));
    const Quad w0 = u + (h0 + h1) * invSqrt8;
    const Quad w1 = u + (h0 - h1) * invSqrt8;
    for (std::size_t j = 0; j < 4; ++j)
    {
        row[combAhead[j]] = w0[j];
        row[combAhead[j + 4]] = w1[j];
    }

    // Left: combs 0, 2, 4, 6; right: 1, 3, 5, 7.
    const Quad pairs = r0 + r1;
    const Output out { outputGain * static_cast<double>(pairs[0] + pairs[2]),
                       outputGain * static_cast<double>(pairs[1] + pairs[3]) };
    if (!std::isfinite(out.left) || !std::isfinite(out.right))
    {
        clear();
        return {};
    }

    if (input != 0.0)
        quietSamples = 0;
    else
    {
        const Quad e = w0 * w0 + w1 * w1;
        energy += (e[0] + e[1]) + (e[2] + e[3]);
        if (!(energy < static_cast<float>(restLevel * restLevel)))
            quietSamples = 0;
        else if (++quietSamples >= longestLine && filtersAtRest())
            clear();
    }
    return out;
}
} // namespace talvek::dsp
