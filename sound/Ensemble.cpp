#include "sound/Ensemble.h"

#include "sound/Dsp.h"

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
} // namespace

void Ensemble::prepare(double sampleRate)
{
    sr = sampleRate > 0.0 ? sampleRate : 44100.0;
    line.setSize(static_cast<std::size_t>(std::floor(0.03 * sr)) + 4);
    for (int i = 0; i < 3; ++i)
    {
        increments[static_cast<std::size_t>(2 * i)] = taps[i].slowHz / sr;
        increments[static_cast<std::size_t>(2 * i + 1)] = taps[i].fastHz / sr;
    }
    reset();
}

void Ensemble::reset() noexcept
{
    line.clear();
    writeIndex = 0;
    phases.fill(0.0);
}

Ensemble::Frame Ensemble::process(double chordBus, double amount) noexcept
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
    for (std::size_t i = 0; i < phases.size(); ++i)
        advancePhase(phases[i], increments[i]);

    f.dry = chordBus * ensembleDryGain(amount);
    if (amount > 0.0001)
    {
        double tap[3];
        for (int i = 0; i < 3; ++i)
        {
            const double seconds = taps[i].baseSeconds
                + slowDepth * std::sin(twoPi * phases[static_cast<std::size_t>(2 * i)])
                + fastDepth * std::sin(twoPi * phases[static_cast<std::size_t>(2 * i + 1)]);
            tap[i] = line.readBehind(writeIndex, seconds * sr);
        }
        const double wet = ensembleWetGain(amount);
        f.wetLeft = wet * (0.9877 * tap[0] + 0.7071 * tap[1] + 0.1564 * tap[2]);
        f.wetRight = wet * (0.1564 * tap[0] + 0.7071 * tap[1] + 0.9877 * tap[2]);
    }
    writeIndex = line.next(writeIndex);
    return f;
}
} // namespace talvek::dsp
