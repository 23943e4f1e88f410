#include "sound/Ensemble.h"

#include "sound/Dsp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

using namespace talvek::dsp;

namespace
{
// The ensemble with a libm sine per LFO and sample and phases summed in double, and no resting
// path: the reference the cheaper modulation is held to.
class ExactEnsemble
{
public:
    explicit ExactEnsemble(double rate) : sr(rate)
    {
        line.setSize(static_cast<std::size_t>(std::floor(0.03 * sr)) + 4);
        for (int i = 0; i < 3; ++i)
        {
            increments[2 * i] = taps[i].slowHz / sr;
            increments[2 * i + 1] = taps[i].fastHz / sr;
        }
    }

    Ensemble::Frame process(double chordBus, double amount)
    {
        Ensemble::Frame f;
        if (!std::isfinite(chordBus))
        {
            line.clear();
            writeIndex = 0;
            std::fill(std::begin(phases), std::end(phases), 0.0);
            return f;
        }
        line.set(writeIndex, chordBus);
        for (int i = 0; i < 6; ++i)
            advancePhase(phases[i], increments[i]);
        f.dry = chordBus * ensembleDryGain(amount);
        if (amount > 0.0001)
        {
            double tap[3];
            for (int i = 0; i < 3; ++i)
            {
                const double seconds = taps[i].baseSeconds + 0.003 * std::sin(twoPi * phases[2 * i])
                    + 0.0004 * std::sin(twoPi * phases[2 * i + 1]);
                tap[i] = line.readBehind(writeIndex, seconds * sr);
            }
            const double wet = ensembleWetGain(amount);
            f.wetLeft = wet * (0.9877 * tap[0] + 0.7071 * tap[1] + 0.1564 * tap[2]);
            f.wetRight = wet * (0.1564 * tap[0] + 0.7071 * tap[1] + 0.9877 * tap[2]);
        }
        writeIndex = line.next(writeIndex);
        return f;
    }

private:
    struct Tap
    {
        double baseSeconds, slowHz, fastHz;
    };
    static constexpr Tap taps[3] = { { 0.012, 0.61, 5.5 }, { 0.016, 0.73, 6.3 }, { 0.014, 0.67, 5.9 } };
    double sr;
    FloatLine line;
    int writeIndex = 0;
    double phases[6] {}, increments[6] {};
};

// A chord bus that exercises every path: a bright chord (up to 0.9 of Nyquist, where a delay
// error shows most), gaps of exact silence longer and shorter than the line, a value too small
// for the float line, a non-finite sample, and the amount resting at 0 and coming back.
struct Input
{
    double bus, amount;
};
std::vector<Input> testInput(double sr, double seconds)
{
    const auto n = static_cast<std::size_t>(seconds * sr);
    std::vector<Input> in(n);
    const double freqs[] = { 110.0, 1234.5, 7000.0, 0.45 * sr };
    for (std::size_t i = 0; i < n; ++i)
    {
        const double t = static_cast<double>(i) / sr;
        double x = 0.0;
        for (double f : freqs)
            x += 0.24 * std::sin(twoPi * f * t + f);
        const double cycle = std::fmod(t, 1.3);
        if ((cycle > 0.6 && cycle < 0.95) || (cycle > 1.1 && cycle < 1.102))
            x = 0.0;
        if (cycle > 0.7 && cycle < 0.7005)
            x = 1e-300; // stored as 0 in the float line
        in[i].bus = x;
        const double a = std::fmod(t, 2.9) / 1.2;
        in[i].amount = a < 1.0 ? a : std::max(0.0, 2.0 - a); // up, then down to rest at 0
    }
    in[static_cast<std::size_t>(2.05 * sr)].bus = std::numeric_limits<double>::quiet_NaN();
    return in;
}
} // namespace

// The rotating LFOs (resynchronised from an exact phase count, with fastSinTurns) stay within
// 1e-6 of full scale of the libm sines' output on every sample, through rests and a reset;
// the dry side is bit for bit the same.
TEST(Ensemble, MatchesExactSineModulationWithinAMillionth)
{
    constexpr double bound = 1e-6; // -120 dB of a full-scale chord bus
    for (double sr : { 44100.0, 48000.0, 96000.0 })
    {
        Ensemble e;
        e.prepare(sr);
        ExactEnsemble ref(sr);
        double worst = 0.0, wetPeak = 0.0;
        std::size_t i = 0;
        for (const Input& in : testInput(sr, 9.0))
        {
            const Ensemble::Frame a = e.process(in.bus, in.amount), b = ref.process(in.bus, in.amount);
            ASSERT_EQ(a.dry, b.dry) << sr << " at " << i;
            worst = std::max({ worst, std::abs(a.wetLeft - b.wetLeft), std::abs(a.wetRight - b.wetRight) });
            wetPeak = std::max(wetPeak, std::abs(b.wetLeft));
            ++i;
        }
        EXPECT_LT(worst, bound) << sr;
        EXPECT_GT(wetPeak, 0.3) << sr; // the wet side did sound
        std::printf("ensemble at %.0f Hz: largest wet difference %.3g (%.1f dB)\n", sr, worst,
                    20.0 * std::log10(std::max(worst, 1e-300)));
    }
}

// Once the bus has been silent for the line's length the taps give exact zeros, and sound
// coming back is heard after the shortest tap delay, not before.
TEST(Ensemble, SilenceGivesExactZerosAndSoundComesBackOnTime)
{
    const double sr = 48000.0;
    Ensemble e;
    e.prepare(sr);
    for (int i = 0; i < 4800; ++i)
        e.process(0.5 * std::sin(0.05 * i), 1.0);
    const auto lineLength = static_cast<int>(0.03 * sr) + 4;
    for (int i = 0; i < lineLength; ++i)
        e.process(0.0, 1.0);
    for (int i = 0; i < 48000; ++i)
    {
        const Ensemble::Frame f = e.process(0.0, 1.0);
        ASSERT_EQ(f.wetLeft, 0.0);
        ASSERT_EQ(f.wetRight, 0.0);
        ASSERT_EQ(f.dry, 0.0);
    }
    int first = -1;
    for (int i = 0; i < lineLength && first < 0; ++i)
        if (e.process(i == 0 ? 1.0 : 0.0, 1.0).wetLeft != 0.0)
            first = i;
    EXPECT_GE(first, static_cast<int>(0.0086 * sr) - 2);
    EXPECT_LE(first, static_cast<int>(0.0124 * sr) + 2);
}
