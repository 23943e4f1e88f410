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

// Haas-style widener mix of the direct and the ~17 ms older copy.
constexpr double widenDirect = 0.9724;
constexpr double widenCross = 0.2334;

// Wow at 0.5 Hz and flutter at 6.3 Hz: their depths in seconds of delay at full tape age.
constexpr double wowHz = 0.5, flutterHz = 6.3;
constexpr double wowDepth = 0.004, flutterDepth = 0.00035;

// A phase step of hz / sr turns in units of 2^-64 turns.
std::uint64_t phaseStep(double hz, double sr) { return static_cast<std::uint64_t>(std::round(std::ldexp(hz / sr, 64))); }

// A 2^64-scaled phase as turns in [-1/2, 1/2) (sin of it is the sin of the wrapped phase).
double phaseTurns(std::uint64_t phase) noexcept
{
    return static_cast<double>(static_cast<std::int64_t>(phase)) * 0x1p-64;
}

// A pair of floats as they sit in memory, for one load or store of a stereo frame.
using FloatPair = float __attribute__((vector_size(8)));

bool isFinite(StereoSample v) noexcept
{
#if defined(__SSE2__)
    // v - v is 0 in a finite lane and NaN in a lane holding an infinity or NaN.
    const __m128d z = static_cast<__m128d>(v - v);
    return _mm_movemask_pd(_mm_cmpunord_pd(z, z)) == 0;
#else
    return std::isfinite(v[0]) && std::isfinite(v[1]);
#endif
}

// The widener's mix of the direct copy (lane 0 left, lane 1 right) and of the older one.
constexpr StereoSample widenOfDirect { widenDirect, widenCross }, widenOfOlder { widenCross, widenDirect };
} // namespace

double delayTimeSamples(int dly, double bpm, double sampleRate) noexcept
{
    static constexpr double beats[7] = { 0.5, 0.75, 1.0, 1.5, 2.0, 3.0, 4.0 };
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
    return std::abs(z1[0]) < q && std::abs(z1[1]) < q && std::abs(z2[0]) < q && std::abs(z2[1]) < q;
}

void TapeDelay::prepare(double sampleRate, double toneHz)
{
    sr = sampleRate > 0.0 ? sampleRate : 44100.0;
    length = static_cast<int>(delayLineLength(sr));
    maxDelay = static_cast<double>(length - 3);
    const auto frames = 2 * static_cast<std::size_t>(length + 1);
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
    resting = isPrepared();
}

void TapeDelay::setFilters(double toneHz, double lowCutHz) noexcept
{
    Biquad d;
    d.setLowPass(toneHz, butterworthQ, sr);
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

inline double TapeDelay::readPosition(const DelaySettings& s) noexcept
{
    // Without age the wobble is exactly 0: skip the two sines.
    double wobble = 0.0;
    if (s.age != 0.0)
    {
        // Lane 0 wow, lane 1 flutter. The sines turn on by one sample's rotation; every
        // 1024th sample of the clock, and after any sample without them, they are set
        // afresh from the clock, so that their value at a sample does not depend on what ran
        // before (and rounding cannot pile up).
        if (clock == wobbleClock + 1 && (clock & 1023u) != 0)
        {
            const StereoSample c = wobbleCos * stepCos - wobbleSin * stepSin;
            wobbleSin = wobbleSin * stepCos + wobbleCos * stepSin;
            wobbleCos = c;
        }
        else
        {
            const double wow = phaseTurns(clock * wowStep), flutter = phaseTurns(clock * flutterStep);
            wobbleSin = StereoSample { fastSinTurns(wow), fastSinTurns(flutter) };
            wobbleCos = StereoSample { fastSinTurns(wow + 0.25), fastSinTurns(flutter + 0.25) };
        }
        wobbleClock = clock;
        const StereoSample scaled = wobbleSin * StereoSample { wowDepth, flutterDepth };
        wobble = (scaled[0] + scaled[1]) * s.age * sr;
    }
    return std::clamp(wobble + s.timeSamples, 1.0, maxDelay);
}

double TapeDelay::modulatedDelay(const DelaySettings& s) noexcept { return readPosition(s); }

inline StereoSample TapeDelay::readBetween(int index, double frac) const noexcept
{
    // Frames index and index + 1 lie side by side: one load of four floats.
    const float* p = tape.data() + 2 * static_cast<std::size_t>(index);
#if defined(__SSE2__)
    // GCC converts a float pair of the generic vector type one lane at a time.
    const __m128 v = _mm_loadu_ps(p);
    const auto a = static_cast<StereoSample>(_mm_cvtps_pd(v));
    const auto b = static_cast<StereoSample>(_mm_cvtps_pd(_mm_movehl_ps(v, v)));
#else
    const StereoSample a { p[0], p[1] }, b { p[2], p[3] };
#endif
    return a + (b - a) * frac;
}

inline void TapeDelay::writeFrame(double left, double right) noexcept
{
    const FloatPair v { static_cast<float>(left), static_cast<float>(right) };
    std::memcpy(tape.data() + 2 * static_cast<std::size_t>(writeIndex), &v, sizeof v);
    if (writeIndex == 0)
        std::memcpy(tape.data() + 2 * static_cast<std::size_t>(length), &v, sizeof v);
}

inline void TapeDelay::noteQuiet(double writtenLeft, double writtenRight, double rawInput) noexcept
{
    if (!(std::abs(writtenLeft) < quietLevel && std::abs(writtenRight) < quietLevel))
    {
        quietSamples = 0;
        return;
    }
    if (quietSamples < restAfter)
        ++quietSamples;
    // Every sample the lines and the widener hold was written below quietLevel: once the
    // filters have rung out too, nothing above -100 dB can come out without new input.
    else if (rawInput == 0.0 && lowCut.isQuiet() && tone.isQuiet())
        rest();
}

void TapeDelay::rest() noexcept
{
    // The lines keep what they hold (all below quietLevel), so the write position does not
    // matter and stands still; the modulation follows the clock.
    lowCut.reset();
    tone.reset();
    resting = true;
}

TapeDelay::Frame TapeDelay::run(double rawInput, const DelaySettings& s) noexcept
{
    Frame f;
    if (tape.empty())
        return f;
    resting = false;

    f.input = rawInput * (1.0 - s.freeze);
    f.delaySamples = readPosition(s);

    // Both lines at the same position, linear between two frames.
    double pos = static_cast<double>(writeIndex) - f.delaySamples;
    if (pos < 0.0)
        pos += length;
    int i0 = static_cast<int>(pos);
    const double frac = pos - i0;
    if (i0 >= length)
        i0 -= length;
    const StereoSample read = readBetween(i0, frac);

    StereoSample filtered = tone.process(lowCut.process(read));
    if (s.age > 0.0001)
    {
        const double k = tapeSaturationDrive(s.age);
        filtered = saturate(k * filtered) / k;
    }
    // Frozen, the loop cycles unfiltered so that it neither dulls nor fades.
    const StereoSample out = read * s.freeze + filtered * (1.0 - s.freeze);
    if (!isFinite(out))
    {
        reset();
        writeIndex = writeIndex + 1 < length ? writeIndex + 1 : 0;
        widenerIndex = widenerIndex + 1 < widenerSize ? widenerIndex + 1 : 0;
        return Frame {};
    }
    f.left = out[0];
    f.right = out[1];

    const double fb = s.freeze + (1.0 - s.freeze) * s.feedback;
    const double writtenLeft = f.input + fb * (f.right * s.ping + f.left * (1.0 - s.ping));
    const double writtenRight = f.left * fb * s.ping;
    writeFrame(writtenLeft, writtenRight);
    writeIndex = writeIndex + 1 < length ? writeIndex + 1 : 0;
    const double w = widener.get(widenerIndex);
    const double direct = 0.9 * f.left;
    widener.set(widenerIndex, direct);
    widenerIndex = widenerIndex + 1 < widenerSize ? widenerIndex + 1 : 0;

    // Ping-pong sends both channels straight out; otherwise the left one and its older copy
    // are spread across the pair.
    const StereoSample spread = widenOfDirect * direct + widenOfOlder * w;
    const StereoSample stereo = (s.ping * 0.9) * out + (1.0 - s.ping) * spread;
    f.stereoLeft = stereo[0];
    f.stereoRight = stereo[1];

    noteQuiet(writtenLeft, writtenRight, rawInput);
    return f;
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

inline double HatEcho::read(double delaySamples) const noexcept
{
    const double d = std::clamp(delaySamples, 1.0, maxDelay);
    double pos = static_cast<double>(writeIndex) - d;
    if (pos < 0.0)
        pos += length;
    int i0 = static_cast<int>(pos);
    const double frac = pos - i0;
    if (i0 >= length)
        i0 -= length;
    const double a = line[static_cast<std::size_t>(i0)];
    const double b = line[static_cast<std::size_t>(i0) + 1];
    return a + (b - a) * frac;
}

HatEcho::Frame HatEcho::run(double send, double delaySamples, double feedback, double freeze) noexcept
{
    Frame f;
    if (line.empty())
        return f;

    // Resting, the line and the widener were left as they were (all below the quiet level), so
    // where they are written next does not matter.
    f.input = send * 4.0 * (1.0 - freeze);
    f.echo = lowPass.process(highPass.process(read(delaySamples)));
    if (!std::isfinite(f.echo) || !std::isfinite(f.input))
    {
        reset();
        writeIndex = writeIndex + 1 < length ? writeIndex + 1 : 0;
        widenerIndex = widenerIndex + 1 < widenerSize ? widenerIndex + 1 : 0;
        return Frame {};
    }

    const double written = f.input + f.echo * (1.0 - freeze) * std::min(feedback, 0.95);
    line[static_cast<std::size_t>(writeIndex)] = static_cast<float>(written);
    if (writeIndex == 0)
        line[static_cast<std::size_t>(length)] = static_cast<float>(written);
    writeIndex = writeIndex + 1 < length ? writeIndex + 1 : 0;

    const double w2 = widener.get(widenerIndex);
    widener.set(widenerIndex, f.echo);
    widenerIndex = widenerIndex + 1 < widenerSize ? widenerIndex + 1 : 0;

    constexpr double quiet = 1e-7;
    if (std::abs(written) < quiet && std::abs(f.echo) < quiet && std::abs(w2) < quiet)
    {
        if (quietSamples < silentAfter)
            ++quietSamples;
    }
    else
        quietSamples = 0;

    const StereoSample stereo = 0.9 * (widenOfDirect * w2 + widenOfOlder * f.echo);
    f.stereoLeft = stereo[0];
    f.stereoRight = stereo[1];
    return f;
}
} // namespace talvek::dsp
