/*
 * Sets up, clears and retunes the tape delay and the hat echo; the per-sample paths are inline in
 * the header. Each prepare sizes the lines, derives limits and coefficients from the sample rate,
 * then calls reset, which leaves the object at rest. The wobble has no running phase: it is
 * recomputed from the sample clock. Lengths and filter Q are shared, so one read position fits
 * both lines.
 */
#include "sound/Delay.h"

#include "sound/FastMath.h"

#include <cmath>
#include <cstring>

namespace talvek::dsp
{
namespace
{
constexpr double butterworthQ = 0.7071;

std::size_t delayLineLength(double sr) { return static_cast<std::size_t>(std::floor(4.1 * sr)) + 4; }
std::size_t widenerLength(double sr) { return static_cast<std::size_t>(std::floor(0.017 * sr)) + 1; }

// Wow at 0.5 Hz and flutter at 6.3 Hz (their depths: delaydetail::wobbleDepth).
constexpr double wowHz = 0.5, flutterHz = 6.3;

// A phase step of hz / sr turns in units of 2^-64 turns.
std::uint64_t phaseStep(double hz, double sr) { return static_cast<std::uint64_t>(std::round(std::ldexp(hz / sr, 64))); }

// A 2^64-scaled phase as turns in [-1/2, 1/2) (sin of it is the sin of the wrapped phase).
double phaseTurns(std::uint64_t phase) noexcept
{
    // The signed cast does the wrap: three quarters of 2^64 reads as -1/4 turn.
    return static_cast<double>(static_cast<std::int64_t>(phase)) * 0x1p-64;
}

} // namespace

double delayTimeSamples(int dly, double bpm, double sampleRate) noexcept
{
    static constexpr double beats[7] = { 0.5, 0.75, 1.0, 1.5, 2.0, 3.0, 4.0 };
    // A NaN or infinite tempo counts as 126 bpm. Example: dly 3 at 120 bpm gives 1.5 x 60 / 120 =
    // 0.75 s, or 36000 samples at 48 kHz; dly 6 at 20 bpm would be 12 s and is held to 3.9 s.
    const double tempo = std::isfinite(bpm) ? std::max(bpm, 20.0) : 126.0;
    return std::min(beats[std::clamp(dly, 0, 6)] * 60.0 / tempo, 3.9) * sampleRate;
}

// ---------------------------------------------------------------------------------------------
void TapeDelay::StereoBiquad::design(const Biquad& d) noexcept
{
    b0 = StereoSample { d.b0, d.b0 };
    b1 = StereoSample { d.b1, d.b1 };
    b2 = StereoSample { d.b2, d.b2 };
    a1 = StereoSample { d.a1, d.a1 };
    a2 = StereoSample { d.a2, d.a2 };
}

bool TapeDelay::StereoBiquad::isQuiet() const noexcept
{
    constexpr double q = quietLevel;
    // A NaN state fails these comparisons, so it never counts as quiet.
    return std::abs(z1[0]) < q && std::abs(z1[1]) < q && std::abs(z2[0]) < q && std::abs(z2[1]) < q;
}

void TapeDelay::prepare(double sampleRate, double toneHz)
{
    sr = sampleRate > 0.0 ? sampleRate : 44100.0;
    length = static_cast<int>(delayLineLength(sr));
    // At this delay the read lands three frames ahead of the write position, still on the oldest
    // frames.
    maxDelay = static_cast<double>(length - 3);
    const auto frames = 2 * static_cast<std::size_t>(length + 1);
    // With an unchanged rate the size matches and nothing is allocated; reset below does the
    // clearing.
    if (tape.size() != frames)
        tape.assign(frames, 0.0f);
    widener.setSize(widenerLength(sr));
    widenerSize = widener.size();
    restAfter = length + widenerSize;
    writeIndex = widenerIndex = 0;
    clock = 0;
    wowStep = phaseStep(wowHz, sr);
    flutterStep = phaseStep(flutterHz, sr);
    const double wowAngle = twoPi * phaseTurns(wowStep), flutterAngle = twoPi * phaseTurns(flutterStep);
    stepSin = StereoSample { std::sin(wowAngle), std::sin(flutterAngle) };
    stepCos = StereoSample { std::cos(wowAngle), std::cos(flutterAngle) };
    // The first aged sample cannot follow on from this value, so it takes its sines from
    // setWobble.
    wobbleClock = noClock;
    filterCounter = 0;
    setFilters(toneHz, 220.0);
    reset();
}

void TapeDelay::reset() noexcept
{
    std::fill(tape.begin(), tape.end(), 0.0f);
    widener.clear();
    lowCut.reset();
    tone.reset();
    // Everything is zero now: at rest until something is sent.
    quietSamples = restAfter;
    // Stays false before prepare. The clock and write positions are left alone, so the wobble runs
    // on through a recovery.
    resting = isPrepared();
}

void TapeDelay::setFilters(double toneHz, double lowCutHz) noexcept
{
    Biquad d;
    d.setLowPass(toneHz, butterworthQ, sr);
    // Only coefficients are copied; the filter's state carries on across a redesign.
    tone.design(d);
    d.setHighPass(lowCutHz, butterworthQ, sr);
    lowCut.design(d);
}

void TapeDelay::retuneFilters(double toneHz, double toneTargetHz, double lowCutHz, double lowCutTargetHz) noexcept
{
    Biquad d;
    if (std::abs(toneHz - toneTargetHz) > 0.5)
    {
        d.setLowPass(toneHz, butterworthQ, sr);
        tone.design(d);
    }
    if (std::abs(lowCutHz - lowCutTargetHz) > 0.5)
    {
        d.setHighPass(lowCutHz, butterworthQ, sr);
        lowCut.design(d);
    }
}

void TapeDelay::setWobble() noexcept
{
    // The product overflows on purpose: whole turns drop out modulo 2^64.
    const double wow = phaseTurns(clock * wowStep), flutter = phaseTurns(clock * flutterStep);
    wobbleSin = StereoSample { fastSinTurns(wow), fastSinTurns(flutter) };
    wobbleCos = StereoSample { fastSinTurns(wow + 0.25), fastSinTurns(flutter + 0.25) };
}

double TapeDelay::modulatedDelay(const DelaySettings& s) noexcept { return readPosition(s); }

void TapeDelay::rest() noexcept
{
    // The lines keep what they hold (all below quietLevel), so the write position does not
    // matter and stands still; the modulation follows the clock.
    lowCut.reset();
    tone.reset();
    resting = true;
}

// ---------------------------------------------------------------------------------------------
void HatEcho::prepare(double sampleRate)
{
    const double sr = sampleRate > 0.0 ? sampleRate : 44100.0;
    length = static_cast<int>(delayLineLength(sr));
    maxDelay = static_cast<double>(length - 3);
    if (line.size() != static_cast<std::size_t>(length + 1))
        line.assign(static_cast<std::size_t>(length + 1), 0.0f);
    widener.setSize(widenerLength(sr));
    widenerSize = widener.size();
    // Must be set before reset, which copies it into quietSamples so that the echo starts silent.
    silentAfter = length + widenerSize;
    highPass.setHighPass(1500.0, butterworthQ, sr);
    lowPass.setLowPass(9000.0, butterworthQ, sr);
    writeIndex = widenerIndex = 0;
    reset();
}

void HatEcho::reset() noexcept
{
    std::fill(line.begin(), line.end(), 0.0f);
    widener.clear();
    highPass.reset();
    lowPass.reset();
    quietSamples = silentAfter;
}

} // namespace talvek::dsp
