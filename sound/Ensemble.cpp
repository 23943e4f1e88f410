#include "sound/Ensemble.h"

#include "sound/Dsp.h"
#include "sound/FastMath.h"

#include <cmath>

namespace talvek::dsp
{
namespace
{
// Per tap: base delay (s), then slow and fast modulation rates (Hz). Depths 3 ms and 0.4 ms.
struct Tap
{
    double baseSeconds, slowHz, fastHz;
};
constexpr Tap taps[3] = { { 0.012, 0.61, 5.5 }, { 0.016, 0.73, 6.3 }, { 0.014, 0.67, 5.9 } };
constexpr double slowDepth = 0.003;
constexpr double fastDepth = 0.0004;

constexpr double turnsPerUnit = 0x1p-64;

// A phase of 2^-64 turns a unit as turns in [-1/2, 1/2).
double turnsOf(std::uint64_t phase) noexcept
{
    return static_cast<double>(static_cast<std::int64_t>(phase)) * turnsPerUnit;
}
} // namespace

void Ensemble::prepare(double sampleRate)
{
    sr = sampleRate > 0.0 ? sampleRate : 44100.0;
    lineLength = static_cast<int>(std::floor(0.03 * sr)) + 4;
    line.setSize(static_cast<std::size_t>(lineLength) + 1);
    silentAfter = lineLength;
    for (int i = 0; i < 3; ++i)
    {
        const auto slow = static_cast<std::size_t>(i), fast = static_cast<std::size_t>(i + 3);
        increments[slow] = static_cast<std::uint64_t>(std::round(std::ldexp(taps[i].slowHz / sr, 64)));
        increments[fast] = static_cast<std::uint64_t>(std::round(std::ldexp(taps[i].fastHz / sr, 64)));
        baseSamples[slow] = taps[i].baseSeconds * sr;
        depthSamples[slow] = slowDepth * sr;
        depthSamples[fast] = fastDepth * sr;
    }
    for (std::size_t i = 0; i < increments.size(); ++i)
    {
        const double step = twoPi * static_cast<double>(increments[i]) * turnsPerUnit;
        twoCos[i] = 2.0 * std::cos(step);
    }
    reset();
}

void Ensemble::reset() noexcept
{
    line.clear();
    writeIndex = 0;
    zeroRun = silentAfter; // the line is all zeros now
    clock = 0;
    turnedAt = 0;
}

void Ensemble::syncModulation() noexcept
{
    for (std::size_t i = 0; i < increments.size(); ++i)
    {
        const std::uint64_t phase = clock * increments[i];
        sine[i] = depthSamples[i] * fastSinTurns(turnsOf(phase));
        previousSine[i] = depthSamples[i] * fastSinTurns(turnsOf(phase - increments[i]));
    }
}

// sin((n + 1) w) = 2 cos w sin(n w) - sin((n - 1) w).
inline void Ensemble::turnModulation() noexcept
{
    for (std::size_t i = 0; i < sine.size(); ++i)
    {
        const double next = twoCos[i] * sine[i] - previousSine[i];
        previousSine[i] = sine[i];
        sine[i] = next;
    }
}

// Linear between the two samples around delay (at least 1, below the line's length) behind
// the write position; the guard sample past the end copies the first, so no second wrap.
inline double Ensemble::readTap(double delay) const noexcept
{
    const float* x = line.data();
    const int whole = static_cast<int>(delay);
    const double towardNewer = 1.0 - (delay - whole); // delay - whole is exact for delay >= 1
    int older = writeIndex - whole - 1;
    older += older < 0 ? lineLength : 0;
    const double a = x[older], b = x[older + 1];
    return a + (b - a) * towardNewer;
}

Ensemble::Frame Ensemble::processSounding(double chordBus, double amount) noexcept
{
    Frame f;
    if (line.empty())
        return f;
    if (!std::isfinite(chordBus))
    {
        reset();
        return f;
    }

    line.set(writeIndex, chordBus);
    if (writeIndex == 0)
        line.set(lineLength, chordBus);
    if (line.get(writeIndex) != 0.0f)
        zeroRun = 0;
    else if (zeroRun < silentAfter)
        ++zeroRun;
    ++clock;

    f.dry = chordBus * ensembleDryGain(amount);
    if (amount > 0.0001)
    {
        if (turnedAt + 1 == clock && clock % syncPeriod != 0)
            turnModulation();
        else
            syncModulation();
        turnedAt = clock;

        double tap[3];
        for (std::size_t i = 0; i < 3; ++i)
            tap[i] = readTap(baseSamples[i] + sine[i] + sine[i + 3]);
        const double wet = ensembleWetGain(amount);
        f.wetLeft = wet * (0.9877 * tap[0] + 0.7071 * tap[1] + 0.1564 * tap[2]);
        f.wetRight = wet * (0.1564 * tap[0] + 0.7071 * tap[1] + 0.9877 * tap[2]);
    }
    writeIndex = writeIndex + 1 < lineLength ? writeIndex + 1 : 0;
    return f;
}
} // namespace talvek::dsp
