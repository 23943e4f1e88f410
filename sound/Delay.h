#pragma once
// The tape-style stereo delay with its widener, and the hat echo that shares its timing.
// Both are driven one sample at a time by the synth's mix loop with already smoothed settings.
// prepare runs on the host thread (or, with an unchanged rate, in the audio thread's
// recovery); everything else is audio-thread only and never allocates.
//
// Both come to rest when their input is exactly zero and everything they hold has died away:
// they then give exact zeros for next to nothing, decided sample by sample (so at the same
// sample whatever the block size), and wake on the first sample that feeds them again. Their
// settings keep being followed while they rest (the delay's modulation runs on a sample clock,
// its filters are retuned by trackFilters), so that what comes back sounds as it would have.

#include "sound/Dsp.h"
#include "sound/FloatLine.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace talvek::dsp
{
// The smoothed delay settings of one sample.
struct DelaySettings
{
    double feedback = 0.0;     // may exceed 1 with tape age
    double timeSamples = 1.0;  // nominal delay in samples
    double age = 0.0;          // 0..1: wow, flutter and tape saturation
    double ping = 0.0;         // 0 or 1 (smoothed in between): ping-pong
    double freeze = 0.0;       // 0 or 1 (smoothed in between): hold the loop
};

// The left and right channels of the delay in one SSE register: both run the same filters with
// the same coefficients, and each lane computes exactly what the scalar code would.
using StereoSample = double __attribute__((vector_size(16)));

// fastTanh (sound/FastMath.h) on both lanes of a pair, lane for lane the same arithmetic and so
// bit for bit its result. Its constants are pairs held in the object: GCC builds a pair of equal
// constants afresh at every use (a load and an unpack each), which for the saturator's eleven
// coefficients and two limits was a fifth of the aged delay's sample.
struct PairTanh
{
    StereoSample limit { 7.0, 7.0 }, negLimit { -7.0, -7.0 };
    StereoSample n4 { 55.0, 55.0 }, n3 { 25740.0, 25740.0 }, n2 { 2837835.0, 2837835.0 },
        n1 { 91891800.0, 91891800.0 }, n0 { 654729075.0, 654729075.0 };
    StereoSample d4 { 1485.0, 1485.0 }, d3 { 315315.0, 315315.0 }, d2 { 18918900.0, 18918900.0 },
        d1 { 310134825.0, 310134825.0 };

    StereoSample operator()(StereoSample x) const noexcept
    {
#if defined(__SSE2__)
        // minpd(a, b) is a < b ? a : b and maxpd(a, b) a > b ? a : b: the held input exactly as
        // fastTanh holds it, NaN passing through.
        x = static_cast<StereoSample>(_mm_min_pd(static_cast<__m128d>(limit), static_cast<__m128d>(x)));
        x = static_cast<StereoSample>(_mm_max_pd(static_cast<__m128d>(negLimit), static_cast<__m128d>(x)));
#else
        x = x > limit ? limit : x;
        x = x < negLimit ? negLimit : x;
#endif
        const StereoSample s = x * x;
        const StereoSample num = (((n4 * s + n3) * s + n2) * s + n1) * s + n0;
        const StereoSample den = ((((s + d4) * s + d3) * s + d2) * s + d1) * s + n0;
        return x * num / den;
    }
};

class TapeDelay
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

    // The level below which the lines and filters count as died away (-100 dB).
    static constexpr double quietLevel = 1.0e-5;

    // Lines of floor(4.1 sr) + 4 samples, the widener of floor(0.017 sr) + 1; clears
    // everything and sets the low-cut to 220 Hz and the tone to toneHz.
    void prepare(double sampleRate, double toneHz = 11314.0);
    // Clears the lines, the widener and the filter states (non-finite recovery).
    void reset() noexcept;
    bool isPrepared() const noexcept { return !tape.empty(); }

    // Designs both channels' filters at once (first settings after prepare).
    void setFilters(double toneHz, double lowCutHz) noexcept;
    // Every 32nd call: redesigns a filter whose smoothed frequency is still more than 0.5 Hz
    // from its target, at the smoothed frequency.
    void trackFilters(double toneHz, double toneTargetHz, double lowCutHz, double lowCutTargetHz) noexcept
    {
        if ((filterCounter++ & 31u) == 0)
            retuneFilters(toneHz, toneTargetHz, lowCutHz, lowCutTargetHz);
    }

    // One sample: rawInput is the summed send before the freeze mute.
    [[gnu::always_inline]] Frame process(double rawInput, const DelaySettings& s) noexcept
    {
        ++clock;
        if (resting && rawInput == 0.0)
        {
            Frame f;
            // Nothing is read, but the hat echo follows this read position.
            f.delaySamples = s.age != 0.0 ? modulatedDelay(s) : std::clamp(s.timeSamples, 1.0, maxDelay);
            return f;
        }
        return run(rawInput, s);
    }

    // True while the delay gives exact zeros without running (see the top of this file).
    bool isResting() const noexcept { return resting; }
    int lineLength() const noexcept { return length; }

private:
    // A biquad for both channels at once (transposed direct form II, the same arithmetic as
    // Biquad::process lane by lane).
    struct StereoBiquad
    {
        StereoSample b0 {}, b1 {}, b2 {}, a1 {}, a2 {}, z1 {}, z2 {};

        void design(const Biquad& d) noexcept;
        StereoSample process(StereoSample x) noexcept
        {
            const StereoSample y = b0 * x + z1;
            z1 = b1 * x - a1 * y + z2;
            z2 = b2 * x - a2 * y;
            return y;
        }
        void reset() noexcept { z1 = z2 = StereoSample {}; }
        bool isQuiet() const noexcept;
    };

    [[gnu::always_inline]] Frame run(double rawInput, const DelaySettings& s) noexcept;
    void setWobble() noexcept; // the sines afresh from the clock
    double modulatedDelay(const DelaySettings& s) noexcept; // the resting read, out of line
    [[gnu::always_inline]] double readPosition(const DelaySettings& s) noexcept;
    void retuneFilters(double toneHz, double toneTargetHz, double lowCutHz, double lowCutTargetHz) noexcept;
    // Both lines frac of the way from frame index to the next.
    [[gnu::always_inline]] StereoSample readBetween(int index, double frac) const noexcept;
    [[gnu::always_inline]] void writeFrame(double left, double right) noexcept;
    [[gnu::always_inline]] void noteQuiet(double writtenLeft, double writtenRight, double rawInput) noexcept;
    void rest() noexcept;

    double sr = 44100.0;
    // Both lines interleaved (left, right) frame by frame, with one more frame at the end that
    // repeats frame 0, so that the interpolating read never wraps between its two frames.
    std::vector<float> tape;
    FloatLine widener;
    int length = 0, writeIndex = 0, widenerIndex = 0;
    double maxDelay = 1.0; // length - 3
    StereoBiquad lowCut, tone;
    PairTanh saturate;
    int widenerSize = 1;
    unsigned filterCounter = 0;

    // Wow and flutter phases are the sample clock times their steps, in turns scaled to 2^64
    // (so they wrap by themselves and can be read at any sample without having run).
    std::uint64_t clock = 0, wowStep = 0, flutterStep = 0;
    // sin and cos of both phases at wobbleClock, and of one sample's step.
    static constexpr std::uint64_t noClock = ~std::uint64_t { 0 };
    std::uint64_t wobbleClock = noClock;
    StereoSample wobbleSin {}, wobbleCos {}, stepSin {}, stepCos {};

    bool resting = false;
    int quietSamples = 0; // samples in a row whose writes were all below quietLevel
    int restAfter = 1;    // a whole pass through the lines and the widener
};

// Echo of the drums' hat send: the delay's time, its own line, a 1.5 kHz .. 9 kHz band and a
// widener of its own. Comes to rest while nothing is sent and the line has died away.
class HatEcho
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
    Frame process(bool hasSend, double send, double delaySamples, double feedback, double freeze) noexcept
    {
        if (isSilent() && (!hasSend || send == 0.0))
            return {};
        return run(hasSend ? send : 0.0, delaySamples, feedback, freeze);
    }

    bool isSilent() const noexcept { return quietSamples >= silentAfter; }

private:
    [[gnu::always_inline]] Frame run(double send, double delaySamples, double feedback, double freeze) noexcept;
    [[gnu::always_inline]] double read(double delaySamples) const noexcept;

    // The line holds one more sample at the end that repeats sample 0 (see TapeDelay::tape).
    std::vector<float> line;
    FloatLine widener;
    int length = 0, writeIndex = 0, widenerIndex = 0, widenerSize = 1;
    double maxDelay = 1.0;
    Biquad highPass, lowPass;
    int quietSamples = 0; // samples in a row with everything below 1e-7
    int silentAfter = 1;  // a whole pass through both lines
};

// Knob-to-unit curves of the delay (knobs 0..1).

// Delay time in samples for delay index dly (1/8 .. 1 bar), tempo bpm and sample rate sr:
// at most 3.9 s, tempos below 20 bpm count as 20.
double delayTimeSamples(int dly, double bpm, double sampleRate) noexcept;
// The feedback knob with the tape age's lift: x 0.95 new, x 1.15 fully aged (may exceed 1).
inline double delayFeedbackWithAge(double fb, double age) noexcept { return fb * (0.95 + 0.2 * clamp01(age)); }
// The low-cut knob: 220 Hz to 3520 Hz.
inline double delayLowCutHz(double low) noexcept { return 220.0 * std::exp2(4.0 * clamp01(low)); }
// The echo tone knob as the low-pass frequency: 500 Hz to 11314 Hz.
inline double delayToneHz(double tone) noexcept { return 500.0 * std::exp2(4.5 * tone); }
// Drive of the tape saturation for the age 0..1: tanh(k v) / k with k from 1 to 4.
inline double tapeSaturationDrive(double age) noexcept { return 1.0 + 3.0 * age; }

// ---------------------------------------------------------------------------------------------
// The running paths, inline so that the mix loop runs them without a call or a Frame in memory.
namespace delaydetail
{
// Haas-style widener mix of the direct and the ~17 ms older copy.
inline constexpr double widenDirect = 0.9724;
inline constexpr double widenCross = 0.2334;

// A pair of floats as they sit in memory, for one load or store of a stereo frame.
using FloatPair = float __attribute__((vector_size(8)));

inline bool isFinite(StereoSample v) noexcept
{
#if defined(__SSE2__)
    // v - v is 0 in a finite lane and NaN in a lane holding an infinity or NaN.
    const __m128d z = static_cast<__m128d>(v - v);
    return _mm_movemask_pd(_mm_cmpunord_pd(z, z)) == 0;
#else
    return std::isfinite(v[0]) && std::isfinite(v[1]);
#endif
}

// The depths of the wow (lane 0) and the flutter (lane 1) in seconds of delay at full tape age.
inline constexpr StereoSample wobbleDepth { 0.004, 0.00035 };

// The widener's mix of the direct copy (lane 0 left, lane 1 right) and of the older one.
inline constexpr StereoSample widenOfDirect { widenDirect, widenCross }, widenOfOlder { widenCross, widenDirect };
} // namespace delaydetail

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
            setWobble();
        wobbleClock = clock;
        const StereoSample scaled = wobbleSin * delaydetail::wobbleDepth;
        wobble = (scaled[0] + scaled[1]) * s.age * sr;
    }
    return std::clamp(wobble + s.timeSamples, 1.0, maxDelay);
}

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
    const delaydetail::FloatPair v { static_cast<float>(left), static_cast<float>(right) };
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

inline TapeDelay::Frame TapeDelay::run(double rawInput, const DelaySettings& s) noexcept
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
    if (!delaydetail::isFinite(out))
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
    const StereoSample spread = delaydetail::widenOfDirect * direct + delaydetail::widenOfOlder * w;
    const StereoSample stereo = (s.ping * 0.9) * out + (1.0 - s.ping) * spread;
    f.stereoLeft = stereo[0];
    f.stereoRight = stereo[1];

    noteQuiet(writtenLeft, writtenRight, rawInput);
    return f;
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

inline HatEcho::Frame HatEcho::run(double send, double delaySamples, double feedback, double freeze) noexcept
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

    const StereoSample stereo = 0.9 * (delaydetail::widenOfDirect * w2 + delaydetail::widenOfOlder * f.echo);
    f.stereoLeft = stereo[0];
    f.stereoRight = stereo[1];
    return f;
}
} // namespace talvek::dsp
