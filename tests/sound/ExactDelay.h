#pragma once
// The tape delay and the hat echo exactly as they computed before their cheap paths: libm tanh
// and sin, phases accumulated in double, every stage run over silence. The tests hold the
// current effects to these within stated bounds; nothing outside the tests uses them.

#include "sound/Delay.h"
#include "sound/Dsp.h"
#include "sound/FloatLine.h"

#include <algorithm>
#include <cmath>

namespace talvek::test
{
using namespace talvek::dsp;

namespace exactdelay
{
constexpr double butterworthQ = 0.7071;
inline std::size_t delayLineLength(double sr) { return static_cast<std::size_t>(std::floor(4.1 * sr)) + 4; }
inline std::size_t widenerLength(double sr) { return static_cast<std::size_t>(std::floor(0.017 * sr)) + 1; }
constexpr double widenDirect = 0.9724;
constexpr double widenCross = 0.2334;
} // namespace exactdelay
using namespace exactdelay;

class ExactTapeDelay
{
public:
    struct Frame
    {
        double input = 0.0;        // the input after the freeze mute (the reverb hears it)
        double left = 0.0;         // the channels' outputs before the widener
        double right = 0.0;
        double stereoLeft = 0.0;   // what the mix adds
        double stereoRight = 0.0;
        double delaySamples = 1.0; // the modulated delay read this sample (the hat echo reads it too)
    };

    // Lines of floor(4.1 sr) + 4 samples, the widener of floor(0.017 sr) + 1; clears
    // everything and sets the low-cut to 220 Hz and the tone to toneHz.
    void prepare(double sampleRate, double toneHz = 11314.0);
    // Clears the lines, the widener and the filter states (non-finite recovery).
    void reset() noexcept;
    bool isPrepared() const noexcept { return !left.empty(); }

    // Designs both channels' filters at once (first settings after prepare).
    void setFilters(double toneHz, double lowCutHz) noexcept;
    // Every 32nd call: redesigns a filter whose smoothed frequency is still more than 0.5 Hz
    // from its target, at the smoothed frequency.
    void trackFilters(double toneHz, double toneTargetHz, double lowCutHz, double lowCutTargetHz) noexcept;

    // One sample: rawInput is the summed send before the freeze mute.
    Frame process(double rawInput, const DelaySettings& s) noexcept;

    int lineLength() const noexcept { return left.size(); }

private:
    void advance() noexcept
    {
        writeIndex = left.next(writeIndex);
        widenerIndex = widener.next(widenerIndex);
    }

    double sr = 44100.0;
    FloatLine left, right, widener;
    int writeIndex = 0, widenerIndex = 0;
    double wowPhase = 0.0, flutterPhase = 0.0; // 0..1
    Biquad lowCut[2], tone[2];
    unsigned filterCounter = 0;
};

// Echo of the drums' hat send: the delay's time, its own line, a 1.5 kHz .. 9 kHz band and a
// widener of its own. Skips its filters while nothing is sent and the line has died away.
class ExactHatEcho
{
public:
    struct Frame
    {
        double input = 0.0; // send x 4 x (1 - freeze)
        double echo = 0.0;  // the filtered read (he)
        double stereoLeft = 0.0;
        double stereoRight = 0.0;
    };

    // Line and widener of the same lengths as the delay's; clears them and designs the band.
    void prepare(double sampleRate);
    void reset() noexcept;

    // hasSend: the drums rendered this block; send: their hat send this sample;
    // delaySamples: the delay's modulated read; feedback: the smoothed delay feedback.
    Frame process(bool hasSend, double send, double delaySamples, double feedback, double freeze) noexcept;

    bool isSilent() const noexcept { return quietSamples >= silentAfter; }

private:
    FloatLine line, widener;
    int writeIndex = 0, widenerIndex = 0;
    Biquad highPass, lowPass;
    int quietSamples = 0; // samples in a row with everything below 1e-7
    int silentAfter = 1;  // a whole pass through both lines
};

// ---------------------------------------------------------------------------------------------
inline void ExactTapeDelay::prepare(double sampleRate, double toneHz)
{
    sr = sampleRate > 0.0 ? sampleRate : 44100.0;
    left.setSize(delayLineLength(sr));
    right.setSize(delayLineLength(sr));
    widener.setSize(widenerLength(sr));
    writeIndex = widenerIndex = 0;
    wowPhase = flutterPhase = 0.0;
    filterCounter = 0;
    setFilters(toneHz, 220.0);
    reset();
}

inline void ExactTapeDelay::reset() noexcept
{
    left.clear();
    right.clear();
    widener.clear();
    for (int c = 0; c < 2; ++c)
    {
        lowCut[c].reset();
        tone[c].reset();
    }
}

inline void ExactTapeDelay::setFilters(double toneHz, double lowCutHz) noexcept
{
    for (int c = 0; c < 2; ++c)
    {
        tone[c].setLowPass(toneHz, butterworthQ, sr);
        lowCut[c].setHighPass(lowCutHz, butterworthQ, sr);
    }
}

inline void ExactTapeDelay::trackFilters(double toneHz, double toneTargetHz, double lowCutHz, double lowCutTargetHz) noexcept
{
    if ((filterCounter++ & 31u) != 0)
        return;
    if (std::abs(toneHz - toneTargetHz) > 0.5)
        for (auto& f : tone)
            f.setLowPass(toneHz, butterworthQ, sr);
    if (std::abs(lowCutHz - lowCutTargetHz) > 0.5)
        for (auto& f : lowCut)
            f.setHighPass(lowCutHz, butterworthQ, sr);
}

inline ExactTapeDelay::Frame ExactTapeDelay::process(double rawInput, const DelaySettings& s) noexcept
{
    Frame f;
    if (left.empty())
        return f;

    f.input = rawInput * (1.0 - s.freeze);

    // Wow at 0.5 Hz and flutter at 6.3 Hz, scaled by the tape age.
    advancePhase(wowPhase, 0.5 / sr);
    advancePhase(flutterPhase, 6.3 / sr);
    // Without age the wobble is exactly 0: skip the two sines.
    const double wobble = s.age != 0.0
        ? (0.004 * std::sin(twoPi * wowPhase) + 0.00035 * std::sin(twoPi * flutterPhase)) * s.age * sr
        : 0.0;
    const double maxDelay = static_cast<double>(left.size() - 3);
    f.delaySamples = std::clamp(wobble + s.timeSamples, 1.0, maxDelay);

    const double readL = left.readBehind(writeIndex, f.delaySamples);
    const double readR = right.readBehind(writeIndex, f.delaySamples);

    const double k = tapeSaturationDrive(s.age);
    auto colour = [&](int c, double v) {
        double filtered = tone[c].process(lowCut[c].process(v));
        if (s.age > 0.0001)
            filtered = std::tanh(k * filtered) / k;
        // Frozen, the loop cycles unfiltered so that it neither dulls nor fades.
        return v * s.freeze + filtered * (1.0 - s.freeze);
    };
    f.left = colour(0, readL);
    f.right = colour(1, readR);

    if (!std::isfinite(f.left) || !std::isfinite(f.right))
    {
        reset();
        advance();
        return Frame {};
    }

    const double fb = s.freeze + (1.0 - s.freeze) * s.feedback;
    left.set(writeIndex, f.input + fb * (f.right * s.ping + f.left * (1.0 - s.ping)));
    right.set(writeIndex, f.left * fb * s.ping);
    const double w = widener.get(widenerIndex);
    widener.set(widenerIndex, 0.9 * f.left);
    advance();

    const double direct = 0.9 * f.left;
    f.stereoLeft = s.ping * 0.9 * f.left + (1.0 - s.ping) * (widenDirect * direct + widenCross * w);
    f.stereoRight = s.ping * 0.9 * f.right + (1.0 - s.ping) * (widenCross * direct + widenDirect * w);
    return f;
}

// ---------------------------------------------------------------------------------------------
inline void ExactHatEcho::prepare(double sampleRate)
{
    const double sr = sampleRate > 0.0 ? sampleRate : 44100.0;
    line.setSize(delayLineLength(sr));
    widener.setSize(widenerLength(sr));
    silentAfter = line.size() + widener.size();
    highPass.setHighPass(1500.0, butterworthQ, sr);
    lowPass.setLowPass(9000.0, butterworthQ, sr);
    writeIndex = widenerIndex = 0;
    reset();
}

inline void ExactHatEcho::reset() noexcept
{
    // The indices run on, in step with the delay's, which a reset does not move either.
    line.clear();
    widener.clear();
    highPass.reset();
    lowPass.reset();
    quietSamples = silentAfter;
}

inline ExactHatEcho::Frame ExactHatEcho::process(bool hasSend, double send, double delaySamples, double feedback, double freeze) noexcept
{
    Frame f;
    if (line.empty())
        return f;

    if (!hasSend && isSilent())
    {
        line.set(writeIndex, 0.0);
        writeIndex = line.next(writeIndex);
        widener.set(widenerIndex, 0.0);
        widenerIndex = widener.next(widenerIndex);
        return f;
    }

    f.input = hasSend ? send * 4.0 * (1.0 - freeze) : 0.0;
    const double d = std::clamp(delaySamples, 1.0, static_cast<double>(line.size() - 3));
    f.echo = lowPass.process(highPass.process(line.readBehind(writeIndex, d)));
    if (!std::isfinite(f.echo) || !std::isfinite(f.input))
    {
        reset();
        writeIndex = line.next(writeIndex);
        widenerIndex = widener.next(widenerIndex);
        return Frame {};
    }

    const double written = f.input + f.echo * (1.0 - freeze) * std::min(feedback, 0.95);
    line.set(writeIndex, written);
    writeIndex = line.next(writeIndex);

    const double w2 = widener.get(widenerIndex);
    widener.set(widenerIndex, f.echo);
    widenerIndex = widener.next(widenerIndex);

    constexpr double quiet = 1e-7;
    if (std::abs(written) < quiet && std::abs(f.echo) < quiet && std::abs(w2) < quiet)
    {
        if (quietSamples < silentAfter)
            ++quietSamples;
    }
    else
        quietSamples = 0;

    f.stereoLeft = 0.9 * (widenDirect * w2 + widenCross * f.echo);
    f.stereoRight = 0.9 * (widenCross * w2 + widenDirect * f.echo);
    return f;
}
} // namespace talvek::test
