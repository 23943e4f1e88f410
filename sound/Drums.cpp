/*
 * Synthesises a drum section (kick, hats, rim, snare, tom, zap, shaker and a rumble fed by the
 * kick) into five channels: left, right, duck and two sends. prepare sets the coefficients and
 * delay lines for a sample rate and must run before a render call gives output. Each render call
 * turns the settings into one Setup, then takes either a frame-by-frame path, which can come to
 * rest or recover from a bad value mid-block, or a path that renders lane by lane in chunks. Both
 * paths work on the same envelopes, phases and filter states and are meant to give the same
 * samples, so a change to a voice has to be made in both places. Hits reach the voices through
 * applyHit alone, just before the frame on which they fall due.
 */
#include "sound/Drums.h"

#include "sound/FastMath.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace talvek::dsp
{
namespace
{
constexpr double audible = 0.00001;   // a voice runs while its envelope is above this
constexpr double awake = 0.0001;      // the section runs while anything is above this
constexpr double butterworthQ = 0.7071;

constexpr std::array<double, 6> hatInitialPhases { 0.11, 0.37, 0.59, 0.73, 0.23, 0.91 };
constexpr std::array<double, 6> hatHz { 205.3, 304.4, 369.6, 522.7, 540.0, 800.0 };
constexpr std::array<double, 6> zapInitialPhases { 0.41, 0.17, 0.83, 0.29, 0.67, 0.05 };
constexpr std::array<double, 6> zapHz { 338.745, 502.26, 609.84, 862.455, 891.0, 1320.0 };

// Unequal line lengths keep the echoes of the four lines from falling together. Each gain follows
// from its length as 10^(-3 x seconds / 1.6): for 0.0371 s the exponent is -0.0696 and the gain
// 0.852. A change here therefore needs the matching entry below changed too.
constexpr std::array<double, 4> spaceSeconds { 0.0371, 0.0533, 0.0719, 0.0893 };
// Each gives a 1.6 s decay (60 dB) for its line length.
constexpr std::array<double, 4> spaceGains { 0.8519958904913633, 0.7944425559721731, 0.7331409872296802,
                                             0.6800839099032658 };

// A band-limited square (+1 in the first half of the cycle, -1 in the second).
inline double blepSquare(double p, double dt) noexcept
{
    // q is the phase measured from the falling edge in mid-cycle, so the same polyBlep can smooth
    // both edges: added at p = 0 where the wave rises, subtracted at q = 0 where it falls. For p =
    // 0.6, q is 0.1.
    double q = p + 0.5;
    if (q >= 1.0)
        q -= 1.0;
    return (p < 0.5 ? 1.0 : -1.0) + polyBlep(p, dt) - polyBlep(q, dt);
}

// p - floor(p); a phase just advanced is almost always in [0, 2), where this is one compare and
// at most one exact subtraction (+ 0.0 keeps floor's +0 for a phase of -0).
inline double wrap01(double p) noexcept
{
    if (p >= 0.0 && p < 1.0)
        return p + 0.0;
    if (p >= 1.0 && p < 2.0)
        return p - 1.0;
    // Reached by negative phases, by phases of 2 or more and by NaN. -0.25 gives 0.75, while NaN
    // and infinity give NaN, which the finite checks can then see.
    return p - std::floor(p);
}

// The saturators' tanh and the oscillators' sine (of a phase in turns). The cheap pair is
// within 4e-6 x |tanh| and 4e-9 absolute of libm's (FastMath.h), so a voice moves by less than
// -100 dB of its level; libm's pair renders the reference the tests compare against.
// The pair versions work on two frames at once, each lane giving what the single one gives.
using FramePair = double __attribute__((vector_size(16)));
inline FramePair framePair(const double* x) noexcept { return FramePair { x[0], x[1] }; }
// Passed as the Math template argument of the voices, so that one body of voice code serves both
// renders and the choice costs nothing at run time. The overloads on double and FramePair must
// keep the same names here and in LibmMath, since the voices call them by overload.
struct CheapMath
{
    static double tanh(double x) noexcept { return fastTanh(x); }
    static double sinTurns(double p) noexcept { return fastSinTurns(p); }
    static FramePair tanh(FramePair x) noexcept { return fastTanhOf(x); }
    static FramePair sinTurns(FramePair p) noexcept { return fastSinTurnsOf(p); }
};
struct LibmMath
{
    static double tanh(double x) noexcept { return std::tanh(x); }
    static double sinTurns(double p) noexcept { return std::sin(twoPi * p); }
    static FramePair tanh(FramePair x) noexcept { return FramePair { tanh(x[0]), tanh(x[1]) }; }
    static FramePair sinTurns(FramePair p) noexcept { return FramePair { sinTurns(p[0]), sinTurns(p[1]) }; }
};

// Runs pair(i) on the frames i, i + 1 from `from` on, and single(i) on an odd last frame.
template <class Pair, class Single>
inline void inPairs(int from, int to, Pair&& pair, Single&& single) noexcept
{
    // For frames 0 to 5 (5 excluded) this runs the pairs at 0 and 2 and the single at 4. An empty
    // range calls neither. A pair callback writes i + 1 too, which the i + 1 < to test keeps
    // inside the range.
    int i = from;
    for (; i + 1 < to; i += 2)
        pair(i);
    if (i < to)
        single(i);
}

// Two biquads side by side, one in each lane: each lane does the operations of
// Biquad::process in the same order (no fused multiply-adds), so its output and state are
// bit-identical to the single filter's. Loaded from two filters and stored back into them.
#if defined(__SSE2__)
class BiquadPair
{
public:
    // _mm_set_pd takes the high lane first, so p lands in the low lane and q in the high one.
    // process and store rely on that order when they take the lanes apart again.
    BiquadPair(const Biquad& p, const Biquad& q) noexcept
        : b0(_mm_set_pd(q.b0, p.b0)), b1(_mm_set_pd(q.b1, p.b1)), b2(_mm_set_pd(q.b2, p.b2)),
          a1(_mm_set_pd(q.a1, p.a1)), a2(_mm_set_pd(q.a2, p.a2)), z1(_mm_set_pd(q.z1, p.z1)),
          z2(_mm_set_pd(q.z2, p.z2))
    {
    }
    // Filters x through p and y through q.
    void process(double x, double y, double& outX, double& outY) noexcept
    {
        const __m128d in = _mm_set_pd(y, x);
        const __m128d out = _mm_add_pd(_mm_mul_pd(b0, in), z1);
        // z1 takes in the old z2, so it has to be updated before z2 is. Swapping the two lines
        // would feed this sample's z2 in one sample early.
        z1 = _mm_add_pd(_mm_sub_pd(_mm_mul_pd(b1, in), _mm_mul_pd(a1, out)), z2);
        z2 = _mm_sub_pd(_mm_mul_pd(b2, in), _mm_mul_pd(a2, out));
        outX = _mm_cvtsd_f64(out);
        outY = _mm_cvtsd_f64(_mm_unpackhi_pd(out, out));
    }
    // Only the delay states go back, because process leaves the coefficients as they were loaded.
    // Until this is called, the two source filters still hold the states from before the pair was
    // made.
    void store(Biquad& p, Biquad& q) const noexcept
    {
        p.z1 = _mm_cvtsd_f64(z1);
        q.z1 = _mm_cvtsd_f64(_mm_unpackhi_pd(z1, z1));
        p.z2 = _mm_cvtsd_f64(z2);
        q.z2 = _mm_cvtsd_f64(_mm_unpackhi_pd(z2, z2));
    }

private:
    __m128d b0, b1, b2, a1, a2, z1, z2;
};
#else
class BiquadPair
{
public:
    BiquadPair(const Biquad& p, const Biquad& q) noexcept : first(p), second(q) {}
    void process(double x, double y, double& outX, double& outY) noexcept
    {
        outX = first.process(x);
        outY = second.process(y);
    }
    void store(Biquad& p, Biquad& q) const noexcept
    {
        p = first;
        q = second;
    }

private:
    Biquad first, second;
};
#endif

// Two biquads in series over in[0..n) into out[0..n) (in place allowed), run as a pipeline so
// that both filters work in one pair: the first filters frame i while the second filters
// frame i - 1. Each filter sees the same inputs in the same order as in series, sample by
// sample. scale(i, y) turns the second filter's output for frame i into what is stored.
template <class Scale>
inline void seriesPair(Biquad& first, Biquad& second, const double* in, double* out, int n, Scale&& scale) noexcept
{
    // With no frames there is no in[0] to read, and the filters must stay as they are. Callers
    // reach this whenever a voice is silent for a whole stretch.
    if (n <= 0)
        return;
    // The first filter takes frame 0 alone to get one frame ahead, and must do so before the pair
    // copies its state. For n = 3 the steps are: first(0); first(1) with second(0); first(2) with
    // second(1); then second(2) alone after the store. Each in[i] is read before out[i - 1] is
    // written, which is what makes working in place possible. scale is called once per frame in
    // rising order, so it may carry state of its own.
    double pending = first.process(in[0]);
    BiquadPair pair(first, second);
    for (int i = 1; i < n; ++i)
    {
        double next = 0.0, done = 0.0;
        pair.process(in[i], pending, next, done);
        out[i - 1] = scale(i - 1, done);
        pending = next;
    }
    pair.store(first, second);
    out[n - 1] = scale(n - 1, second.process(pending));
}
} // namespace

void Drums::SquareCluster::prepare(const std::array<double, 6>& hz, double sampleRate) noexcept
{
    // A margin far above the rounding of the phase and of p + 1/2 keeps the plain stretches
    // clear of the edge corrections' comparisons.
    constexpr double margin = 1e-9;
    // Precomputes the ranges of phase where a square is flat, a full step away from either edge.
    // At 44100 Hz the 205.3 Hz square steps by about 0.004655, so it is flat high from about
    // 0.004655 to 0.495345 and flat low from about 0.504655 to 0.995345. With a step of a quarter
    // turn or more the ranges are empty and each sample goes through edgeStep. plainUntil is not
    // touched here, so a reset has to follow before the next sample.
    for (std::size_t i = 0; i < 6; ++i)
    {
        dt[i] = hz[i] / sampleRate;
        highFrom[i] = dt[i] + margin;
        highTo[i] = 0.5 - dt[i] - margin;
        lowFrom[i] = 0.5 + dt[i] + margin;
        lowTo[i] = 1.0 - dt[i] - margin;
    }
}

void Drums::SquareCluster::reset(const std::array<double, 6>& initialPhases) noexcept
{
    phases = initialPhases;
    // Phases are never negative here, so a limit of -1 fails the plain test and sends the square
    // to edgeStep, which sets the real limit. The zeros in plainValue and plainSum are
    // placeholders until then.
    plainUntil.fill(-1.0); // the next sample finds its stretch afresh
    plainValue.fill(0.0);
    plainSum = 0.0;
}

inline double Drums::SquareCluster::next() noexcept
{
    // Usually every square is on a plain stretch: then the sum is the sum of the plain values,
    // small whole numbers, exact in any order.
    bool plain = true;
    // The tests are combined with & rather than an early exit, so the loop has no branch per
    // square. No phase is written before the outcome is known, since the slow branch below starts
    // again from the old ones.
    for (std::size_t i = 0; i < 6; ++i)
        plain &= phases[i] + dt[i] <= plainUntil[i];
    if (plain)
    {
        for (std::size_t i = 0; i < 6; ++i)
            phases[i] += dt[i];
        return plainSum / 6.0;
    }
    double sum = 0.0;
    for (std::size_t i = 0; i < 6; ++i)
    {
        double p = phases[i] + dt[i];
        double v = plainValue[i];
        // Written as a negated <= so that a NaN phase also goes to edgeStep instead of passing as
        // plain.
        if (!(p <= plainUntil[i]))
        {
            const Step s = edgeStep(i, p);
            p = s.phase;
            v = s.value;
        }
        phases[i] = p;
        sum += v;
    }
    // A square at an edge contributes 0 here, not its true value. That does no harm, because its
    // plainUntil of -1 keeps the fast branch from using plainSum until edgeStep has placed the
    // square on a flat stretch and this sum has been taken again.
    plainSum = plainValue[0] + plainValue[1] + plainValue[2] + plainValue[3] + plainValue[4] + plainValue[5];
    return sum / 6.0;
}

// One square's next phase and value when it is not on a plain stretch: the wrap and the edge
// corrections, and the stretch it enters.
[[gnu::noinline]] Drums::SquareCluster::Step Drums::SquareCluster::edgeStep(std::size_t i, double p) noexcept
{
    // A single subtraction is enough as long as one step is less than a whole turn.
    if (p >= 1.0)
        p -= 1.0;
    const double v = blepSquare(p, dt[i]);
    // With a step of 0.01 the flat ranges are about 0.01 to 0.49 and 0.51 to 0.99. At p = 0.3 the
    // limit becomes 0.49, and the following samples skip this function until the phase passes it.
    // At p = 0.495 neither range fits, so the limit of -1 brings the next sample back here.
    if (p >= highFrom[i] && p <= highTo[i])
    {
        plainUntil[i] = highTo[i];
        plainValue[i] = 1.0;
    }
    else if (p >= lowFrom[i] && p <= lowTo[i])
    {
        plainUntil[i] = lowTo[i];
        plainValue[i] = -1.0;
    }
    else
    {
        plainUntil[i] = -1.0;
        plainValue[i] = 0.0;
    }
    return { p, v };
}

void Drums::SquareCluster::render(double* out, int n) noexcept
{
    // edgeStep changes plainUntil and plainValue but not phases, so a local copy stays correct as
    // long as it is written back at the end. The samples are the same as n calls of next would
    // give.
    std::array<double, 6> p = phases; // in registers through the loop
    for (int k = 0; k < n; ++k)
    {
        double sum = 0.0;
        for (std::size_t i = 0; i < 6; ++i)
        {
            p[i] += dt[i];
            double v = plainValue[i];
            if (!(p[i] <= plainUntil[i])) [[unlikely]]
            {
                const Step e = edgeStep(i, p[i]);
                p[i] = e.phase;
                v = e.value;
            }
            sum += v;
        }
        out[k] = sum / 6.0;
    }
    phases = p;
    // Refreshed once after the loop, as render itself does not use it. Without this, a later call
    // of next could take its fast branch with a sum from before this block.
    plainSum = plainValue[0] + plainValue[1] + plainValue[2] + plainValue[3] + plainValue[4] + plainValue[5];
}

// Moves a root by octaves into the range from 87 up to but not including 175 Hz: 55 becomes 110,
// and 440 becomes 220 and then 110. The range is slightly wider than an octave, so doubling a
// value below 87 gives less than 174 and cannot overshoot into the second loop.
double tomBaseHz(double rootHz) noexcept
{
    // The finite test matters for termination, since halving infinity would never bring it below
    // 175. NaN, infinity and roots up to 20 Hz all start from 20 and end at 160.
    double f = std::isfinite(rootHz) && rootHz > 20.0 ? rootHz : 20.0;
    while (f < 87.0)
        f *= 2.0;
    while (f >= 175.0)
        f *= 0.5;
    return f;
}

// The values one render call derives from its settings, fixed for the whole block. The defaults
// are overwritten by blockSetup. A field added here also belongs in the list summed by
// staysFinite, which decides whether the block can go without checks on each frame.
struct Drums::Setup
{
    double masterTarget = 0.0, duckDepth = 0.0;
    double kickHz = 52.5, kickAmpDecay = 0.0, clickAmount = 0.0, sweepDepth = 0.0, attackStep = 1.0;
    double boomDecay = 0.0, boomTarget = 0.0, drive = 1.0, normaliser = 1.0;
    double snareHz = 185.0, rimHz1 = 500.0, rimHz2 = 1700.0, tomHz = 110.0, tomDecay = 0.0;
    double zapMainDecay = 0.0, zapPingDecay = 0.0, pingWeight = 0.0, brightWeight = 0.0;
    double send = 0.0, hatSend = 0.0, rumble = 0.0;
    double invSr = 1.0 / 44100.0;
};

Drums::Drums() noexcept { reset(); }

void Drums::prepare(double sampleRate)
{
    // Zero, negative and NaN rates fail the comparison and fall back to 44100, so the divisions by
    // the rate below have a positive divisor.
    sr = sampleRate > 0.0 ? sampleRate : 44100.0;

    // Two kinds of factor are made here and are not interchangeable. Those from smoothingCoef are
    // the fraction of the remaining distance to a target covered per sample, while those from
    // decayFactor multiply an envelope once per sample.
    masterSmooth = smoothingCoef(0.03, sr);
    clickHighPassCoef = std::exp(-twoPi * 2000.0 / sr);
    duckAttackSmooth = smoothingCoef(0.004, sr);
    kickPitchDecay = decayFactor(0.022, sr);
    kickClickDecay = decayFactor(0.004, sr);
    boomSmooth = smoothingCoef(0.012, sr);
    closedDecay = decayFactor(0.045, sr);
    openDecay = decayFactor(0.3, sr);
    chokeDecay = decayFactor(0.003, sr);
    rimDecay1 = decayFactor(0.012, sr);
    rimDecay2 = decayFactor(0.008, sr);
    rimNoiseDecay = decayFactor(0.003, sr);
    snarePitchDecay = decayFactor(0.010, sr);
    tomPitchDecay = decayFactor(0.030, sr);
    zapClickDecay = decayFactor(0.004, sr);
    shakerAttackSmooth = smoothingCoef(0.006, sr);
    shakerDecay = decayFactor(0.055, sr);
    spaceDampCoef = std::exp(-twoPi * 900.0 / sr);
    spaceDampIn = 1.0 - spaceDampCoef;
    rumbleSmooth = smoothingCoef(0.03, sr);

    hats.cluster.prepare(hatHz, sr);
    zap.cluster.prepare(zapHz, sr);
    hats.bandPass.setBandPass(9500.0, 1.2, sr);
    hats.highPass1.setHighPass(7000.0, butterworthQ, sr);
    hats.highPass2.setHighPass(7000.0, butterworthQ, sr);
    snare.lowPass.setLowPass(3200.0, butterworthQ, sr);
    snare.highPass.setHighPass(300.0, butterworthQ, sr);
    zap.brightBandPass.setBandPass(6500.0, 0.8, sr);
    zap.brightHighPass.setHighPass(4500.0, butterworthQ, sr);
    zap.pingBandPass.setBandPass(3000.0, 4.0, sr);
    shaker.bandPass.setBandPass(7000.0, 1.4, sr);
    shaker.highPass.setHighPass(4000.0, butterworthQ, sr);
    space.lowPass1.setLowPass(170.0, butterworthQ, sr);
    space.lowPass2.setLowPass(170.0, butterworthQ, sr);
    space.highPass.setHighPass(32.0, butterworthQ, sr);

    for (std::size_t i = 0; i < 4; ++i)
    {
        // At 44100 Hz the first line is floor(1636.11) = 1636 samples. The minimum of 1 keeps
        // index 0 valid at very low rates. Storage is reassigned only when the length changes, and
        // this is the place where the lines are sized, so rendering finds them ready.
        const auto n = std::max<std::size_t>(1, static_cast<std::size_t>(std::floor(sr * spaceSeconds[i])));
        if (space.lines[i].size() != n)
            space.lines[i].assign(n, 0.0);
        space.lineLength[i] = static_cast<int>(n);
    }

    // The cached snare factors belong to the previous rate.
    snare.decayValid = false;
    prepared = true;
    // Has to come after the new limits and line lengths: it makes the square clusters look up
    // their stretches again and puts the line positions back to 0, as an old position could lie
    // past the end of a shorter line.
    reset();
}

// Returns the sounding state to silence but keeps what prepare computed: coefficients, line
// lengths and the cached snare factors. It allocates nothing, so the render paths can call it in
// the middle of a block.
void Drums::reset() noexcept
{
    // The noise restarts from the same seed, so a render after a reset repeats exactly for the
    // same settings and hits.
    noise.state = 0x2545F491u;
    previousWhite = clickNoise = 0.0;
    masterLevel = 0.0;

    kick.phase = kick.pitchEnv = kick.ampEnv = kick.clickEnv = kick.boomEnv = kick.boomAmount = 0.0;
    // 1 means the attack is over. Together with the zero envelope it leaves the kick silent until
    // a hit sets it back to 0.
    kick.attackPos = 1.0;
    kick.fadeFrom = kick.gain = 0.0;
    kick.duckEnv = kick.duckTarget = kick.duckDecay = 0.0;
    kick.duckAttack = false;

    hats.cluster.reset(hatInitialPhases);
    hats.closedEnv = hats.openEnv = hats.closedGain = hats.openGain = 0.0;
    hats.lastClosed = false;
    hats.bandPass.reset();
    hats.highPass1.reset();
    hats.highPass2.reset();

    // Rim and Tom can be replaced whole because they hold nothing from prepare. The other voices
    // are cleared field by field, since a fresh object would lose their filter coefficients or
    // cluster steps.
    rim = Rim {};

    snare.phase = snare.pitchEnv = snare.toneEnv = snare.noiseEnv = snare.gain = 0.0;
    snare.lowPass.reset();
    snare.highPass.reset();

    tom = Tom {};

    zap.cluster.reset(zapInitialPhases);
    zap.mainEnv = zap.pingEnv = zap.clickEnv = zap.gain = 0.0;
    zap.brightBandPass.reset();
    zap.brightHighPass.reset();
    zap.pingBandPass.reset();

    shaker.decayEnv = shaker.soundEnv = shaker.gain = 0.0;
    shaker.bandPass.reset();
    shaker.highPass.reset();

    for (auto& line : space.lines)
        std::fill(line.begin(), line.end(), 0.0);
    space.positions.fill(0);
    space.damp.fill(0.0);
    space.lowPass1.reset();
    space.lowPass2.reset();
    space.highPass.reset();
    space.amount = space.peak = 0.0;
    resting = true;
}

// The master level counts as well as the voices, so the section goes on rendering while that level
// is still gliding down, even with the envelopes spent. The duck envelope counts because the duck
// channel has not yet returned to 1. NaN compares false here, so a bad state does not by itself
// keep the section awake.
bool Drums::isQuiet() const noexcept
{
    return !(masterLevel > awake || kick.ampEnv > awake || kick.duckEnv > awake || hats.closedEnv > awake
             || hats.openEnv > awake || rim.env1 > awake || snare.noiseEnv > awake || tom.ampEnv > awake
             || zap.mainEnv > awake || shaker.decayEnv > awake || shaker.soundEnv > awake
             || space.peak > 0.00001);
}

// A queued hit keeps the section running even when it is switched off and silent, however far
// ahead the hit lies, because count does not look at its time.
bool Drums::isActive(const mod::BeatSettings& s, const mod::BeatTriggers& triggers) const noexcept
{
    return s.on || triggers.count > 0 || !isQuiet();
}

// Caches the two snare factors and recomputes them only when the setting has moved by more than
// 0.0001 from the value they were made for. The comparison is with that value and not with the
// last call's, so a slow drift still gets through: after 0.5, a call with 0.50005 is skipped and
// one with 0.50012 recomputes.
void Drums::computeSnareDecay(double snareDecay) noexcept
{
    if (!std::isfinite(snareDecay))
        snareDecay = 0.5;
    if (snare.decayValid && std::abs(snareDecay - snare.decayFor) <= 0.0001)
        return;
    snare.noiseDecay = decayFactor(snareNoiseSeconds(snareDecay), sr);
    snare.toneDecay = decayFactor(snareToneSeconds(snareDecay), sr);
    snare.decayFor = snareDecay;
    snare.decayValid = true;
}

// Starts a voice by setting its envelopes, leaving oscillator phases and filter states where they
// are so a retrigger does not jump in the waveform. Each lane touches only its own voice, with the
// two hat lanes sharing one. The chunked path depends on this, as it applies the hits lane by lane
// rather than strictly in order of time.
void Drums::applyHit(const mod::BeatTrigger& hit) noexcept
{
    const double g = drumVelocityGain(hit.velocity);
    switch (hit.lane)
    {
        case laneKick:
            // A new hit fades from where the sounding one is instead of clicking to silence.
            kick.fadeFrom = kick.attackPos * kick.ampEnv + (1.0 - kick.attackPos) * kick.fadeFrom;
            // Cleared only after fadeFrom has been worked out, which needs the old attackPos and
            // ampEnv. If the previous kick stands at ampEnv 0.4 with its attack finished, fadeFrom
            // becomes 0.4 and the new kick rises from 0.4 instead of from 0.
            kick.attackPos = 0.0;
            kick.pitchEnv = kick.ampEnv = kick.clickEnv = kick.boomEnv = 1.0;
            kick.gain = g;
            // A soft hit cannot pull the ducking below where it already is. With duckEnv at 0.6
            // and a velocity of 0.3 the target is 0.6, so the attack ends at the next step and the
            // new decay takes over from there.
            kick.duckTarget = std::max(hit.velocity, kick.duckEnv);
            kick.duckDecay = kickDuckDecay(hit.length);
            kick.duckAttack = true;
            break;
        case laneHat:
            hats.closedEnv = 1.0;
            hats.closedGain = g;
            hats.lastClosed = true;
            break;
        case laneOpen:
            hats.openEnv = 1.0;
            hats.openGain = g;
            // Lets the open hat ring with its own decay until the next closed hit sets the flag
            // again. When both hats fall on one frame, the one applied last decides.
            hats.lastClosed = false;
            break;
        case laneRim:
            rim.env1 = rim.env2 = rim.noiseEnv = 1.0;
            rim.gain = g;
            break;
        case laneSnare:
            snare.toneEnv = snare.noiseEnv = snare.pitchEnv = 1.0;
            snare.gain = g;
            break;
        case laneTom:
            tom.pitchEnv = tom.ampEnv = 1.0;
            tom.gain = g;
            tom.variant = tomPitchVariant(hit.velocity);
            break;
        case laneZap:
            zap.mainEnv = zap.pingEnv = zap.clickEnv = 1.0;
            zap.gain = g;
            break;
        case laneShaker:
            // soundEnv is left alone on purpose of the envelope's shape: it climbs towards
            // decayEnv sample by sample, which gives the shaker a soft start instead of a step.
            shaker.decayEnv = 1.0;
            shaker.gain = g;
            break;
        default:
            break;
    }
}

// Adding everything up needs one finite test instead of one per value, as NaN or infinity anywhere
// makes the sum non-finite. Filter states are not in the list. A bad one shows up in the output
// frame while its voice sounds, and renderWith tests that too.
bool Drums::statesFinite() const noexcept
{
    const double sum = masterLevel + kick.phase + kick.pitchEnv + kick.ampEnv + kick.clickEnv + kick.fadeFrom
        + kick.duckEnv + hats.closedEnv + hats.openEnv + rim.env1 + rim.env2 + rim.noiseEnv + snare.toneEnv
        + snare.noiseEnv + snare.pitchEnv + tom.ampEnv + tom.pitchEnv + tom.phase + zap.mainEnv + zap.pingEnv
        + shaker.decayEnv + shaker.soundEnv + clickNoise + space.peak + space.amount + space.damp[0]
        + space.damp[1] + space.damp[2] + space.damp[3];
    return std::isfinite(sum);
}

bool Drums::staysFinite(const Setup& b, const mod::BeatSettings& s, const mod::BeatTriggers& triggers) const noexcept
{
    // Every envelope stays within 0..1 (decay factors below 1, hits set 1), every phase within
    // 0..1, and the filters and the space's lines are stable, so with finite block values and
    // gains well inside the double range nothing can overflow: the sum of everything a voice's
    // output is scaled by stays below the bound squared.
    constexpr double bound = 1e6;
    const auto moderate = [](double x) { return std::abs(x) <= bound; }; // false for NaN
    double setupSum = 0.0;
    for (const double x : { b.masterTarget, b.duckDepth, b.kickHz, b.kickAmpDecay, b.clickAmount, b.sweepDepth,
                            b.attackStep, b.boomDecay, b.boomTarget, b.drive, b.normaliser, b.snareHz, b.rimHz1,
                            b.rimHz2, b.tomHz, b.tomDecay, b.zapMainDecay, b.zapPingDecay, b.pingWeight,
                            b.brightWeight, b.send, b.hatSend, b.rumble, b.invSr })
        setupSum += x;
    // The other block values only need to be finite, which their sum shows, while the master
    // target must also lie within the bound. Answering false does not reject the block; it only
    // sends it down the frame-by-frame path with its checks.
    if (!std::isfinite(setupSum) || !moderate(b.masterTarget))
        return false;
    for (const double l : s.level)
        if (!moderate(l))
            return false;
    // Queued hits are looked at before they are applied, since their velocity and length will
    // become gains, duck targets and decay factors inside the block.
    for (int k = 0; k < triggers.count; ++k)
    {
        const mod::BeatTrigger& hit = triggers.items[static_cast<std::size_t>(k)];
        if (!moderate(hit.velocity) || !std::isfinite(hit.length))
            return false;
    }
    for (const double x : { masterLevel, kick.gain, kick.fadeFrom, kick.duckEnv, kick.duckTarget, hats.closedGain,
                            hats.openGain, rim.gain, snare.gain, tom.gain, zap.gain, shaker.gain, space.peak })
        if (!moderate(x))
            return false;
    return true;
}

// Gathers the per-block values so that the sample loops do no parameter mapping. It is not a pure
// function: computeSnareDecay stores its two factors in the snare itself, so this must run before
// the voices of the block. Values change in steps between blocks, except that the master level and
// rumble amount glide to their new targets.
Drums::Setup Drums::blockSetup(const mod::BeatSettings& s, double energy) noexcept
{
    Setup b;
    const double calm = drumCalm(energy);
    b.masterTarget = drumMasterTarget(s.on, s.masterLevel, calm);
    b.duckDepth = drumDuckDepth(s.duck, calm);

    b.kickHz = kickFrequencyHz(s.tune, s.kickKeyHz);
    b.kickAmpDecay = decayFactor(kickDecaySeconds(s.decay), sr);
    b.clickAmount = kickClickAmount(s.click);
    b.sweepDepth = kickSweepDepth(s.click);
    // The attack rises by a fixed step per sample. An attack of 1 ms at 48000 Hz gives 1/48, so
    // attackPos reaches 1 after 48 samples.
    b.attackStep = 1.0 / (kickAttackSeconds(s.click) * sr);
    b.boomDecay = decayFactor(kickBoomSeconds(s.boom), sr);
    b.boomTarget = kickBoomAmount(s.boom);
    b.drive = kickDrive(s.boom, s.click);
    b.normaliser = kickNormaliser(s.click);

    b.snareHz = snareFrequencyHz(s.snareTune);
    computeSnareDecay(s.snareDecay);

    const RimTones rimTones = rimTonesHz(s.rimTune);
    b.rimHz1 = rimTones.lowHz;
    b.rimHz2 = rimTones.highHz;

    b.tomHz = tomFrequencyHz(s.rootHz, s.tomTune);
    b.tomDecay = decayFactor(tomDecaySeconds(s.tomDecay), sr);

    b.zapMainDecay = decayFactor(zapMainSeconds(s.zapTone), sr);
    b.zapPingDecay = decayFactor(zapPingSeconds(s.zapTone), sr);
    b.pingWeight = zapPingWeight(s.zapTone);
    b.brightWeight = zapBrightWeight(s.zapTone);

    b.send = clamp01(s.send);
    b.hatSend = clamp01(s.hatSend);
    b.rumble = clamp01(s.rumble);
    b.invSr = 1.0 / sr;
    return b;
}

// Applies the hits due at or before t, late ones included, and removes them. The time of the
// earliest one left is returned, or INT64_MAX for an empty queue, so the caller can skip this scan
// until then.
int64_t Drums::applyDueHits(mod::BeatTriggers& triggers, int64_t t) noexcept
{
    int64_t earliest = INT64_MAX;
    for (int k = 0; k < triggers.count;)
    {
        const mod::BeatTrigger& hit = triggers.items[static_cast<std::size_t>(k)];
        if (hit.time <= t)
        {
            applyHit(hit);
            // The hit is a reference into the queue, so it must be used before it is removed. k
            // stays put, because its slot may now hold a hit that has not been looked at.
            triggers.removeAt(k);
        }
        else
        {
            earliest = std::min(earliest, hit.time);
            ++k;
        }
    }
    return earliest;
}

inline Drums::Noise Drums::nextNoise() noexcept
{
    const double w = noise.nextBipolar();
    // A one-pole high-pass: a steady input cancels out against previousWhite, and the old output
    // dies away by the coefficient. previousWhite may only be replaced after this line. Both paths
    // draw exactly once per frame whether or not a voice sounds, which keeps their noise in step.
    clickNoise = (w + clickNoise - previousWhite) * clickHighPassCoef;
    previousWhite = w;
    return { w, clickNoise };
}

inline bool Drums::kickStep(Kick& k, const Setup& b, double h, double& click, double& body) noexcept
{
    // The sweep raises the pitch in proportion to pitchEnv: at a depth of 2 a fresh hit starts at
    // three times kickHz and falls back to it. The envelope is read before it decays, and the
    // chunked path shares this function, so the order is the same there.
    k.phase = wrap01(k.phase + b.kickHz * (1.0 + b.sweepDepth * k.pitchEnv) * b.invSr);
    k.pitchEnv *= kickPitchDecay;
    k.ampEnv *= b.kickAmpDecay;
    k.clickEnv *= kickClickDecay;
    k.attackPos = std::min(k.attackPos + b.attackStep, 1.0);
    // Crossfades from the level of the interrupted kick to the new envelope. With attackPos at
    // 0.25, ampEnv near 1 and fadeFrom at 0.4 the result is 0.25 + 0.3 = 0.55. Once attackPos is
    // 1, fadeFrom has no effect.
    const double amp = k.ampEnv * k.attackPos + (1.0 - k.attackPos) * k.fadeFrom;
    k.boomEnv *= b.boomDecay;
    k.boomAmount += (k.boomEnv * b.boomTarget - k.boomAmount) * boomSmooth;
    if (!std::isfinite(k.boomAmount))
        k.boomEnv = k.boomAmount = 0.0;
    // The state above has already advanced, so the kick's phase runs on while it is silent, unlike
    // the other voices. click and body are not written in this case, and the callers set them to 0
    // beforehand.
    if (!(amp > audible || k.boomAmount > audible || k.clickEnv > audible))
        return false;
    click = k.clickEnv * h * 0.5 * b.clickAmount;
    body = k.boomAmount + amp;
    return true;
}

template <class Math>
inline double Drums::kickSample(Kick& k, const Setup& b, double h) noexcept
{
    double click = 0.0, body = 0.0;
    if (!kickStep(k, b, h, click, body))
        return 0.0;
    const double x = click + Math::sinTurns(k.phase) * body;
    return Math::tanh(x * b.drive) * b.normaliser * k.gain * 0.9;
}

// One metallic source, two envelopes; a closed hat chokes the open one.
inline double Drums::hatsSample(const LaneLevels& level) noexcept
{
    // Tested before the envelopes are stepped. While both are inaudible the squares and filters
    // stand still, and hatsStretch has to stop on the same frame to leave the same state.
    if (!(hats.closedEnv > audible || hats.openEnv > audible))
        return 0.0;
    const double x = hats.cluster.next();
    const double filtered = hats.highPass2.process(hats.highPass1.process(hats.bandPass.process(x)));
    hats.closedEnv *= closedDecay;
    // After a closed hit the open envelope falls with the 0.003 s factor instead of the 0.3 s one.
    // It fades quickly rather than being cut to 0, which would click.
    hats.openEnv *= hats.lastClosed ? chokeDecay : openDecay;
    return filtered
        * (hats.openEnv * hats.openGain * level[laneOpen] + hats.closedEnv * hats.closedGain * level[laneHat]) * 1.6;
}

template <class Math>
inline double Drums::rimSample(const Setup& b, double h, double level) noexcept
{
    // env1 alone decides, because it has the longest of the three decay times and a hit sets all
    // three to 1 together.
    if (!(rim.env1 > audible))
        return 0.0;
    advancePhase(rim.phase1, b.rimHz1 * b.invSr);
    rim.phase2 = wrap01(rim.phase2 + b.rimHz2 * b.invSr);
    rim.env1 *= rimDecay1;
    rim.env2 *= rimDecay2;
    rim.noiseEnv *= rimNoiseDecay;
    return (Math::sinTurns(rim.phase2) * rim.env2 * 0.5 + Math::sinTurns(rim.phase1) * rim.env1 * 0.6
            + rim.noiseEnv * h * 0.6)
        * rim.gain * level * 1.3;
}

template <class Math>
inline double Drums::snareSample(const Setup& b, double w, double level) noexcept
{
    if (!(snare.noiseEnv > audible))
        return 0.0;
    snare.pitchEnv *= snarePitchDecay;
    // The tone starts up to 21.6 percent sharp and settles on snareHz. Unlike the kick, pitchEnv
    // is decayed before it is used, and the chunked version has to keep that order to match.
    snare.phase = wrap01(snare.phase + (1.0 + 0.216 * snare.pitchEnv) * b.snareHz * b.invSr);
    snare.toneEnv *= snare.toneDecay;
    snare.noiseEnv *= snare.noiseDecay;
    const double n = snare.highPass.process(snare.lowPass.process(w));
    return Math::tanh((n * snare.noiseEnv * 0.9 + Math::sinTurns(snare.phase) * snare.toneEnv * 0.5) * 1.2)
        * snare.gain * level;
}

template <class Math>
inline double Drums::tomSample(const Setup& b, double w, double level) noexcept
{
    if (!(tom.ampEnv > audible))
        return 0.0;
    tom.pitchEnv *= tomPitchDecay;
    // With pitchEnv near 1 a 110 Hz tom starts near 176 Hz and falls to 110, times the variant the
    // hit picked from its velocity. The same envelope fades out the noise in the line below.
    tom.phase = wrap01(tom.phase + tom.variant * b.tomHz * (1.0 + 0.6 * tom.pitchEnv) * b.invSr);
    tom.ampEnv *= b.tomDecay;
    return Math::tanh((Math::sinTurns(tom.phase) + w * 0.25 * tom.pitchEnv) * 1.4) * tom.ampEnv * tom.gain * level
        * 0.8;
}

inline double Drums::zapSample(const Setup& b, const Noise& n, double level) noexcept
{
    if (!(zap.mainEnv > audible))
        return 0.0;
    // One cluster feeds two bands: mixed with a little noise for the bright part, and without it
    // for the ping. It must be stepped once per frame, so q is kept and shared.
    const double q = zap.cluster.next();
    const double bright = zap.brightHighPass.process(zap.brightBandPass.process(q + 0.15 * n.white));
    const double ping = zap.pingBandPass.process(q);
    zap.mainEnv *= b.zapMainDecay;
    zap.pingEnv *= b.zapPingDecay;
    zap.clickEnv *= zapClickDecay;
    return (ping * zap.pingEnv * b.pingWeight * 0.9 + zap.mainEnv * bright * b.brightWeight * 1.4
            + zap.clickEnv * n.highPassed * 0.12)
        * zap.gain * level;
}

inline double Drums::shakerSample(double w, double level) noexcept
{
    // Both envelopes are needed in the test. Just after the first hit soundEnv is still 0 while
    // decayEnv is 1, and at the end soundEnv lags behind and outlasts decayEnv.
    if (!(shaker.decayEnv > audible || shaker.soundEnv > audible))
        return 0.0;
    shaker.decayEnv *= shakerDecay;
    shaker.soundEnv += (shaker.decayEnv - shaker.soundEnv) * shakerAttackSmooth;
    const double n = shaker.highPass.process(shaker.bandPass.process(w));
    return n * shaker.soundEnv * shaker.gain * level * 0.9;
}

// Four lines mixed by a Householder reflection, damped at 900 Hz, fed by the kick and
// band-limited to the sub range on the way out. Ducked with the rest of the mix.
template <class Math>
inline double Drums::rumbleSample(const Setup& b, double kickOut, double duckEnv) noexcept
{
    space.amount += (b.rumble - space.amount) * rumbleSmooth;
    // The space runs while it is being fed or while its output still rings. The peak lets the tail
    // finish after the amount has faded.
    if (!(space.amount > 0.0001 || space.peak > 0.000001))
        return 0.0;
    double y[4];
    for (std::size_t k = 0; k < 4; ++k)
        y[k] = space.lines[k][static_cast<std::size_t>(space.positions[k])];
    const double sum = y[0] + y[1] + y[2] + y[3];
    for (std::size_t k = 0; k < 4; ++k)
    {
        // Half the sum is taken from each line, which mixes them without changing their total
        // energy: (1, 0, 0, 0) becomes (0.5, -0.5, -0.5, -0.5), whose squares also add up to 1.
        // Loss therefore comes only from spaceGains and the damping, and that is what keeps the
        // loop from building up.
        const double v = (y[k] - 0.5 * sum) * spaceGains[k];
        space.damp[k] = v * spaceDampIn + space.damp[k] * spaceDampCoef;
        // Written to the slot just read, so the value comes back after exactly lineLength samples.
        // The position moves on only after the write.
        space.lines[k][static_cast<std::size_t>(space.positions[k])] = space.amount * kickOut + space.damp[k];
        if (++space.positions[k] >= space.lineLength[k])
            space.positions[k] = 0;
    }
    const double o = space.highPass.process(space.lowPass2.process(space.lowPass1.process(0.5 * sum)));
    // A peak meter that jumps up at once and falls by 0.01 percent per sample, so the gaps between
    // echoes do not look like the end of the tail.
    space.peak = std::max(std::abs(o), 0.9999 * space.peak);
    // Full ducking leaves 1 - 0.92 = 0.08 of the rumble. The limit of 1 matters because duckEnv
    // follows the hit velocity: at 1.2 the factor would otherwise be -0.104 and flip the sign.
    return Math::tanh(2.2 * o) * 0.8 * (1.0 - 0.92 * std::min(duckEnv, 1.0)) * space.amount;
}

// Rumble, rim, kick and snare go equally to both sides, while the others lean to one side through
// unequal weights. The duck field is not set here, as it belongs to the kick's state: renderFrame
// fills it in and renderLanes takes it from the chunk.
inline Drums::Frame Drums::mix(const Setup& b, double L, const Voices& v) noexcept
{
    const double centre = L * (v.rumble + 0.9 * v.rim + v.kick + v.snare);
    Frame f;
    f.left = centre + L * (v.zap + v.tom + 0.85 * v.hats + 0.7 * v.shaker);
    f.right = centre + L * (v.shaker + v.hats + 0.75 * v.tom + 0.8 * v.zap);
    const double hatGroup = v.shaker + v.hats + 0.5 * v.zap;
    f.spaceSend = L * b.send * (0.5 * v.rim + v.snare + 0.6 * v.tom);
    f.hatSend = L * b.hatSend * hatGroup;
    return f;
}

inline void Drums::stepDuck(Kick& k) noexcept
{
    if (k.duckAttack)
    {
        k.duckEnv += (k.duckTarget - k.duckEnv) * duckAttackSmooth;
        // The approach slows down as it nears the target and might not reach it exactly, so 0.001
        // below counts as arrived: for a target of 0.8 the decay starts from 0.799.
        if (k.duckEnv >= k.duckTarget - 0.001)
            k.duckAttack = false;
    }
    else
    {
        k.duckEnv *= k.duckDecay;
    }
}

template <class Math>
[[gnu::always_inline]] inline Drums::Frame Drums::renderFrame(const Setup& b, const LaneLevels& level) noexcept
{
    masterLevel += (b.masterTarget - masterLevel) * masterSmooth;
    const Noise n = nextNoise();
    Voices v;
    v.kick = kickSample<Math>(kick, b, n.highPassed);
    v.hats = hatsSample(level);
    v.rim = rimSample<Math>(b, n.highPassed, level[laneRim]);
    v.snare = snareSample<Math>(b, n.white, level[laneSnare]);
    v.tom = tomSample<Math>(b, n.white, level[laneTom]);
    v.zap = zapSample(b, n, level[laneZap]);
    v.shaker = shakerSample(n.white, level[laneShaker]);
    // Needs this frame's kick as its input, so it comes after the kick. It reads duckEnv before
    // stepDuck, whereas the duck output below uses the value after it; renderChunk stores both
    // values to match.
    v.rumble = rumbleSample<Math>(b, v.kick, kick.duckEnv);
    Frame f = mix(b, masterLevel, v);
    stepDuck(kick);
    f.duck = 1.0 + b.duckDepth * kick.duckEnv;
    return f;
}

// Returns how many frames were written from the start of each channel. That is fewer than
// numFrames when the section comes to rest, and the frames after that are left untouched for the
// caller to handle.
int Drums::render(const mod::BeatSettings& s, double energy, mod::BeatTriggers& triggers, int64_t startTime,
                  int numFrames, float* const* channels) noexcept
{
    return renderWith<CheapMath>(s, energy, triggers, startTime, numFrames, channels);
}

int Drums::renderExactMath(const mod::BeatSettings& s, double energy, mod::BeatTriggers& triggers, int64_t startTime,
                           int numFrames, float* const* channels) noexcept
{
    return renderWith<LibmMath>(s, energy, triggers, startTime, numFrames, channels);
}

template <class Math>
int Drums::renderWith(const mod::BeatSettings& s, double energy, mod::BeatTriggers& triggers, int64_t startTime,
                      int numFrames, float* const* channels) noexcept
{
    // Refused calls leave the queue and the voices as they were, and write nothing.
    if (!prepared || numFrames <= 0 || numFrames > maxFrames || channels == nullptr)
        return 0;
    if (!isActive(s, triggers))
    {
        // Everything left is below -80 dB. Coming to rest in the initial state makes the next
        // hit independent of how long the section sat idle.
        if (!resting)
            reset();
        return 0;
    }
    resting = false;

    const Setup b = blockSetup(s, energy);
    const bool checkFinite = !staysFinite(b, s, triggers);
    // The chunked path neither stops early nor tests its output, so it is taken only when the
    // section is on, which rules out the idle return, and the inputs are known to stay finite.
    if (s.on && !checkFinite)
    {
        // Neither the idle point nor a reset can fall inside this block.
        renderLanes<Math>(b, s.level, triggers, startTime, numFrames, channels);
        return numFrames;
    }
    // The earliest pending hit, so that the queue is scanned only when one falls due.
    int64_t nextDue = INT64_MAX;
    for (int k = 0; k < triggers.count; ++k)
        nextDue = std::min(nextDue, triggers.items[static_cast<std::size_t>(k)].time);

    float* outL = channels[channelLeft];
    float* outR = channels[channelRight];
    float* outDuck = channels[channelDuck];
    float* outSpace = channels[channelSpaceSend];
    float* outHat = channels[channelHatSend];

    for (int i = 0; i < numFrames; ++i)
    {
        // Tested before the frame is rendered, so i is the number of frames already written.
        if (!s.on && triggers.count == 0 && isQuiet())
        {
            reset();
            return i;
        }
        const int64_t t = startTime + i;
        // Hits must be applied before the frame is rendered so that they sound on it. An empty
        // queue leaves nextDue at INT64_MAX, and the scan is then skipped.
        if (t >= nextDue)
            nextDue = applyDueHits(triggers, t);

        const Frame f = renderFrame<Math>(b, s.level);
        // The states are tested as well as the frame, because a bad value can sit in an envelope
        // without reaching the output yet.
        if (checkFinite && (!statesFinite() || !std::isfinite(f.left + f.right + f.duck + f.spaceSend + f.hatSend)))
        {
            // Start again from silence rather than carry a bad value into the mix.
            reset();
            outL[i] = outR[i] = outSpace[i] = outHat[i] = 0.0f;
            // 1 is the duck value at rest, not 0. After the reset the master level climbs from 0
            // again, and if the settings themselves are bad the following frames may end up here
            // too.
            outDuck[i] = 1.0f;
            continue;
        }
        outL[i] = static_cast<float>(f.left);
        outR[i] = static_cast<float>(f.right);
        outDuck[i] = static_cast<float>(f.duck);
        outSpace[i] = static_cast<float>(f.spaceSend);
        outHat[i] = static_cast<float>(f.hatSend);
    }
    return numFrames;
}
template <class Math>
void Drums::renderLanes(const Setup& b, const LaneLevels& level, mod::BeatTriggers& triggers, int64_t startTime,
                        int numFrames, float* const* channels) noexcept
{
    // The hits in the order the sample-by-sample render applies them: at the first frame at or
    // after their time, all those due by then in one pass over the queue.
    numDueHits = 0;
    int64_t nextDue = INT64_MAX;
    for (int k = 0; k < triggers.count; ++k)
        nextDue = std::min(nextDue, triggers.items[static_cast<std::size_t>(k)].time);
    const int64_t end = startTime + numFrames;
    while (nextDue < end)
    {
        // Late hits are moved to the first frame. With a start of 1000 and hits at 990, 1000 and
        // 1003, the first pass stores the first two at frame 0 and the next stores the third at
        // frame 3. Hits at or after the end stay queued for a later block.
        const int64_t t = std::max(nextDue, startTime);
        nextDue = INT64_MAX;
        for (int k = 0; k < triggers.count;)
        {
            const mod::BeatTrigger& hit = triggers.items[static_cast<std::size_t>(k)];
            if (hit.time <= t)
            {
                // Copied out before removeAt changes the queue behind the reference. The list
                // comes out in rising frame order, which forStretches and the end of renderChunk
                // both depend on.
                dueHits[static_cast<std::size_t>(numDueHits++)] = { static_cast<int>(t - startTime), hit };
                triggers.removeAt(k);
            }
            else
            {
                nextDue = std::min(nextDue, hit.time);
                ++k;
            }
        }
    }

    int nextHit = 0;
    for (int c0 = 0; c0 < numFrames; c0 += chunkFrames)
    {
        const int m = std::min(chunkFrames, numFrames - c0);
        // Fills the chunk's arrays for m frames and moves nextHit past the hits that fall within
        // them. The voices are mixed only afterwards, when the master level and the lanes are
        // complete for each frame.
        renderChunk<Math>(b, level, c0, m, nextHit);
        for (int i = 0; i < m; ++i)
        {
            const auto k = static_cast<std::size_t>(i);
            Voices v;
            v.kick = chunk.kick[k];
            v.hats = chunk.hats[k];
            v.rim = chunk.rim[k];
            v.snare = chunk.snare[k];
            v.tom = chunk.tom[k];
            v.zap = chunk.zap[k];
            v.shaker = chunk.shaker[k];
            v.rumble = chunk.rumble[k];
            const Frame f = mix(b, chunk.master[k], v);
            const int j = c0 + i;
            channels[channelLeft][j] = static_cast<float>(f.left);
            channels[channelRight][j] = static_cast<float>(f.right);
            channels[channelDuck][j] = static_cast<float>(chunk.duckGain[k]);
            channels[channelSpaceSend][j] = static_cast<float>(f.spaceSend);
            channels[channelHatSend][j] = static_cast<float>(f.hatSend);
        }
    }
}

// Cuts the chunk at the hits of up to two lanes and renders the pieces between them. In 64 frames
// with hits at 10, 10 and 40 it runs 0 to 10, applies two hits, runs 10 to 40, applies one, then
// runs 40 to 64. Other lanes' hits are skipped, so each lane must be named in exactly one call per
// chunk, or its hits would be lost or applied twice.
template <class Run>
inline void Drums::forStretches(int laneA, int laneB, int chunkStart, int frames, int firstHit, Run&& run) noexcept
{
    int from = 0;
    for (int e = firstHit; e < numDueHits; ++e)
    {
        const TimedHit& due = dueHits[static_cast<std::size_t>(e)];
        const int f = due.frame - chunkStart;
        if (f >= frames)
            break;
        if (due.hit.lane != laneA && due.hit.lane != laneB)
            continue;
        if (f > from)
            run(from, f);
        from = f;
        applyHit(due.hit);
    }
    // Never empty for a chunk with frames, since a hit at or past the end has already stopped the
    // loop.
    run(from, frames);
}

// rumbleSample over the chunk, with the space's state in locals the compiler can keep in
// registers (the lines' storage cannot alias them).
template <class Math>
void Drums::rumbleStretch(const Setup& b, int frames) noexcept
{
    Chunk& c = chunk;
    // Copies of the state, written back at the end of the function. An early return added in
    // between would lose the changes, while the delay lines themselves are written in place.
    double amount = space.amount, peak = space.peak;
    std::array<double, 4> damp = space.damp;
    std::array<int, 4> pos = space.positions;
    const std::array<int, 4> length = space.lineLength;
    std::array<double*, 4> line {};
    for (std::size_t k = 0; k < 4; ++k)
        line[k] = space.lines[k].data();
    Biquad lowPass1 = space.lowPass1, lowPass2 = space.lowPass2, highPass = space.highPass;
    const double target = b.rumble, smooth = rumbleSmooth, dampIn = spaceDampIn, dampCoef = spaceDampCoef;
    // One sample of the four lines: read, mix, damp, write in; gives the sum read.
    const auto stepLines = [&](double in) {
        double y[4];
        for (std::size_t k = 0; k < 4; ++k)
            y[k] = line[k][pos[k]];
        const double sum = y[0] + y[1] + y[2] + y[3];
        for (std::size_t k = 0; k < 4; ++k)
        {
            const double v = (y[k] - 0.5 * sum) * spaceGains[k];
            damp[k] = v * dampIn + damp[k] * dampCoef;
            line[k][pos[k]] = in + damp[k];
            if (++pos[k] >= length[k])
                pos[k] = 0;
        }
        return sum;
    };
    // While the amount stays above its threshold the space runs whatever its peak, so the lines
    // go first, then the output filters (the two low-passes as one pipeline) and the peak, then
    // the shaper two frames at a time.
    int i = 0;
    for (; i < frames; ++i)
    {
        const auto j = static_cast<std::size_t>(i);
        // The next amount is tried first and stored only if the frame is taken. On a break amount
        // still belongs to the previous frame, and the last loop moves it on; storing it here
        // would smooth that frame twice.
        const double next = amount + (target - amount) * smooth;
        if (!(next > 0.0001))
            break;
        amount = next;
        const double sum = stepLines(amount * c.kick[j]);
        c.envA[j] = amount;
        c.envB[j] = 0.5 * sum;
        c.envC[j] = 1.0 - 0.92 * std::min(c.duckEnv[j], 1.0);
    }
    const int open = i;
    // envB holds half the line sum on entry and the low-passed signal afterwards, filtered in
    // place. The high-pass stays in its own loop because the peak has to follow its output frame
    // by frame.
    seriesPair(lowPass1, lowPass2, c.envB.data(), c.envB.data(), open, [](int, double x) { return x; });
    for (int k = 0; k < open; ++k)
    {
        const auto j = static_cast<std::size_t>(k);
        const double o = highPass.process(c.envB[j]);
        peak = std::max(std::abs(o), 0.9999 * peak);
        c.envB[j] = o;
    }
    inPairs(
        0, open,
        [&](int k) {
            const auto j = static_cast<std::size_t>(k);
            const FramePair y
                = Math::tanh(2.2 * framePair(&c.envB[j])) * 0.8 * framePair(&c.envC[j]) * framePair(&c.envA[j]);
            c.rumble[j] = y[0];
            c.rumble[j + 1] = y[1];
        },
        [&](int k) {
            const auto j = static_cast<std::size_t>(k);
            c.rumble[j] = Math::tanh(2.2 * c.envB[j]) * 0.8 * c.envC[j] * c.envA[j];
        });
    // Below the threshold, whether a frame runs depends on the peak left by the one before, so the
    // passes cannot be split up. These frames are done one at a time to the end of the chunk.
    for (; i < frames; ++i)
    {
        const auto j = static_cast<std::size_t>(i);
        amount += (target - amount) * smooth;
        if (!(amount > 0.0001 || peak > 0.000001))
        {
            // The silent frames have to be written, as the array still holds an earlier chunk's
            // values and the mix reads every frame.
            c.rumble[j] = 0.0;
            continue;
        }
        const double sum = stepLines(amount * c.kick[j]);
        const double o = highPass.process(lowPass2.process(lowPass1.process(0.5 * sum)));
        peak = std::max(std::abs(o), 0.9999 * peak);
        c.rumble[j] = Math::tanh(2.2 * o) * 0.8 * (1.0 - 0.92 * std::min(c.duckEnv[j], 1.0)) * amount;
    }
    space.amount = amount;
    space.peak = peak;
    space.damp = damp;
    space.positions = pos;
    space.lowPass1 = lowPass1;
    space.lowPass2 = lowPass2;
    space.highPass = highPass;
}

// hatsSample over the chunk's frames from..to: the envelopes first (the hats sound while either
// is audible), then the cluster square by square, then the filters.
void Drums::hatsStretch(int from, int to, const LaneLevels& level) noexcept
{
    Chunk& c = chunk;
    const double openFactor = hats.lastClosed ? chokeDecay : openDecay; // lastClosed changes only at a hit
    int end = from;
    while (end < to && (hats.closedEnv > audible || hats.openEnv > audible))
    {
        hats.closedEnv *= closedDecay;
        hats.openEnv *= openFactor;
        c.envA[static_cast<std::size_t>(end++)]
            = hats.openEnv * hats.openGain * level[laneOpen] + hats.closedEnv * hats.closedGain * level[laneHat];
    }
    // Only the audible frames are rendered, so the squares stop exactly where hatsSample would
    // leave them. A count of 0 changes nothing.
    hats.cluster.render(c.hats.data() + from, end - from);
    Biquad highPass2 = hats.highPass2;
    const double* env = c.envA.data() + from;
    // The callback gets frame numbers counted from 0, hence the env pointer shifted by from. It
    // also runs the third filter, which works because seriesPair calls it once per frame in order.
    seriesPair(hats.bandPass, hats.highPass1, c.hats.data() + from, c.hats.data() + from, end - from,
               [&](int i, double y) { return highPass2.process(y) * env[i] * 1.6; });
    hats.highPass2 = highPass2;
    std::fill(c.hats.data() + end, c.hats.data() + to, 0.0);
}

// zapSample over the chunk's frames from..to, in the same three passes as hatsStretch.
void Drums::zapStretch(const Setup& b, int from, int to, double level) noexcept
{
    Chunk& c = chunk;
    int end = from;
    while (end < to && zap.mainEnv > audible)
    {
        const auto k = static_cast<std::size_t>(end++);
        // Steps each envelope and stores the new value in one go, so the last pass uses decayed
        // values just as zapSample does.
        c.envA[k] = zap.mainEnv *= b.zapMainDecay;
        c.envB[k] = zap.pingEnv *= b.zapPingDecay;
        c.envC[k] = zap.clickEnv *= zapClickDecay;
    }
    zap.cluster.render(c.zap.data() + from, end - from);
    // Here the two lanes of the pair are parallel bands with different inputs, not a series. The
    // state has to be stored back before the next stretch builds a new pair.
    BiquadPair bands(zap.brightBandPass, zap.pingBandPass);
    Biquad brightHighPass = zap.brightHighPass;
    for (int i = from; i < end; ++i)
    {
        const auto k = static_cast<std::size_t>(i);
        const double q = c.zap[k];
        double brightBand = 0.0, ping = 0.0;
        bands.process(q + 0.15 * c.white[k], q, brightBand, ping);
        const double bright = brightHighPass.process(brightBand);
        c.zap[k] = (ping * c.envB[k] * b.pingWeight * 0.9 + c.envA[k] * bright * b.brightWeight * 1.4
                    + c.envC[k] * c.highPassed[k] * 0.12)
            * zap.gain * level;
    }
    bands.store(zap.brightBandPass, zap.pingBandPass);
    zap.brightHighPass = brightHighPass;
    std::fill(c.zap.data() + end, c.zap.data() + to, 0.0);
}

template <class Math>
void Drums::renderChunk(const Setup& b, const LaneLevels& level, int chunkStart, int frames, int& nextHit) noexcept
{
    Chunk& c = chunk;
    // The noise for the whole chunk is drawn before any voice runs, because several voices read
    // the same samples. The loops further down must leave white and highPassed unchanged.
    for (int i = 0; i < frames; ++i)
    {
        const auto k = static_cast<std::size_t>(i);
        masterLevel += (b.masterTarget - masterLevel) * masterSmooth;
        c.master[k] = masterLevel;
        const Noise n = nextNoise();
        c.white[k] = n.white;
        c.highPassed[k] = n.highPassed;
    }
    // Each lane walks the hit list again from the same starting point, so nextHit itself is moved
    // on only after the last lane. The scratch arrays envA to envD are shared in turn, and each
    // voice must be done with them before the next one starts.
    const int first = nextHit;
    // The kick's state in a copy the compiler can keep in registers; back before the next hit.
    forStretches(laneKick, laneKick, chunkStart, frames, first, [&](int from, int to) {
        // The state first, then the sine and the shaper two frames at a time.
        Kick k = kick;
        for (int i = from; i < to; ++i)
        {
            const auto j = static_cast<std::size_t>(i);
            double click = 0.0, body = 0.0;
            // envD remembers whether kickStep found the kick audible, so the later pass can write
            // exact zeros for the silent frames even when a pair holds one of each.
            c.envD[j] = kickStep(k, b, c.highPassed[j], click, body) ? 1.0 : 0.0;
            c.envA[j] = k.phase;
            c.envB[j] = click;
            c.envC[j] = body;
            c.duckEnv[j] = k.duckEnv;
            stepDuck(k);
            c.duckGain[j] = 1.0 + b.duckDepth * k.duckEnv;
        }
        // Must be written back before forStretches applies the next hit, as applyHit computes
        // fadeFrom and the duck target from the kick's current levels.
        kick = k;
        const double gain = k.gain;
        inPairs(
            from, to,
            [&](int i) {
                const auto j = static_cast<std::size_t>(i);
                const FramePair x = framePair(&c.envB[j]) + Math::sinTurns(framePair(&c.envA[j])) * framePair(&c.envC[j]);
                const FramePair y = Math::tanh(x * b.drive) * b.normaliser * gain * 0.9;
                c.kick[j] = c.envD[j] != 0.0 ? y[0] : 0.0;
                c.kick[j + 1] = c.envD[j + 1] != 0.0 ? y[1] : 0.0;
            },
            [&](int i) {
                const auto j = static_cast<std::size_t>(i);
                const double x = c.envB[j] + Math::sinTurns(c.envA[j]) * c.envC[j];
                c.kick[j] = c.envD[j] != 0.0 ? Math::tanh(x * b.drive) * b.normaliser * gain * 0.9 : 0.0;
            });
    });
    forStretches(laneHat, laneOpen, chunkStart, frames, first, [&](int from, int to) { hatsStretch(from, to, level); });
    // These voices leave their state alone while they are silent, and only a hit wakes them, so
    // the rest of a stretch after they fall silent is zeros.
    forStretches(laneRim, laneRim, chunkStart, frames, first, [&](int from, int to) {
        int i = from;
        for (; i < to && rim.env1 > audible; ++i)
        {
            const auto j = static_cast<std::size_t>(i);
            c.rim[j] = rimSample<Math>(b, c.highPassed[j], level[laneRim]);
        }
        std::fill(c.rim.data() + i, c.rim.data() + to, 0.0);
    });
    forStretches(laneSnare, laneSnare, chunkStart, frames, first, [&](int from, int to) {
        // snareSample in three passes: the envelopes and the phase, the noise's two filters as
        // one pipeline, then the sine and the shaper two frames at a time.
        int end = from;
        for (; end < to && snare.noiseEnv > audible; ++end)
        {
            const auto j = static_cast<std::size_t>(end);
            snare.pitchEnv *= snarePitchDecay;
            snare.phase = wrap01(snare.phase + (1.0 + 0.216 * snare.pitchEnv) * b.snareHz * b.invSr);
            snare.toneEnv *= snare.toneDecay;
            snare.noiseEnv *= snare.noiseDecay;
            c.envA[j] = snare.phase;
            c.envB[j] = snare.toneEnv;
            c.envC[j] = snare.noiseEnv;
        }
        // Reads white and writes to the snare's own array, so the noise stays intact for the tom,
        // zap and shaker that follow.
        seriesPair(snare.lowPass, snare.highPass, c.white.data() + from, c.snare.data() + from, end - from,
                   [](int, double n) { return n; });
        const double gain = snare.gain, lane = level[laneSnare];
        inPairs(
            from, end,
            [&](int i) {
                const auto j = static_cast<std::size_t>(i);
                const FramePair x = framePair(&c.snare[j]) * framePair(&c.envC[j]) * 0.9
                    + Math::sinTurns(framePair(&c.envA[j])) * framePair(&c.envB[j]) * 0.5;
                const FramePair y = Math::tanh(x * 1.2) * gain * lane;
                c.snare[j] = y[0];
                c.snare[j + 1] = y[1];
            },
            [&](int i) {
                const auto j = static_cast<std::size_t>(i);
                c.snare[j] = Math::tanh((c.snare[j] * c.envC[j] * 0.9 + Math::sinTurns(c.envA[j]) * c.envB[j] * 0.5) * 1.2)
                    * gain * lane;
            });
        std::fill(c.snare.data() + end, c.snare.data() + to, 0.0);
    });
    forStretches(laneTom, laneTom, chunkStart, frames, first, [&](int from, int to) {
        // tomSample in two passes: the envelopes and the phase, then the sine and the shaper two
        // frames at a time.
        int end = from;
        for (; end < to && tom.ampEnv > audible; ++end)
        {
            const auto j = static_cast<std::size_t>(end);
            tom.pitchEnv *= tomPitchDecay;
            tom.phase = wrap01(tom.phase + tom.variant * b.tomHz * (1.0 + 0.6 * tom.pitchEnv) * b.invSr);
            tom.ampEnv *= b.tomDecay;
            c.envA[j] = tom.phase;
            c.envB[j] = tom.pitchEnv;
            c.envC[j] = tom.ampEnv;
        }
        const double gain = tom.gain, lane = level[laneTom];
        inPairs(
            from, end,
            [&](int i) {
                const auto j = static_cast<std::size_t>(i);
                const FramePair x
                    = Math::sinTurns(framePair(&c.envA[j])) + framePair(&c.white[j]) * 0.25 * framePair(&c.envB[j]);
                const FramePair y = Math::tanh(x * 1.4) * framePair(&c.envC[j]) * gain * lane * 0.8;
                c.tom[j] = y[0];
                c.tom[j + 1] = y[1];
            },
            [&](int i) {
                const auto j = static_cast<std::size_t>(i);
                c.tom[j] = Math::tanh((Math::sinTurns(c.envA[j]) + c.white[j] * 0.25 * c.envB[j]) * 1.4) * c.envC[j]
                    * gain * lane * 0.8;
            });
        std::fill(c.tom.data() + end, c.tom.data() + to, 0.0);
    });
    forStretches(laneZap, laneZap, chunkStart, frames, first,
                 [&](int from, int to) { zapStretch(b, from, to, level[laneZap]); });
    forStretches(laneShaker, laneShaker, chunkStart, frames, first, [&](int from, int to) {
        // shakerSample in two passes: the envelopes, then the two filters as one pipeline.
        int i = from;
        // i ends at the first silent frame, and only the frames before it pass through the
        // filters. The rest are filled with zeros, and the filter states wait for the next hit.
        for (; i < to && (shaker.decayEnv > audible || shaker.soundEnv > audible); ++i)
        {
            shaker.decayEnv *= shakerDecay;
            shaker.soundEnv += (shaker.decayEnv - shaker.soundEnv) * shakerAttackSmooth;
            c.envA[static_cast<std::size_t>(i)] = shaker.soundEnv;
        }
        const double* env = c.envA.data() + from;
        const double gain = shaker.gain, lane = level[laneShaker];
        seriesPair(shaker.bandPass, shaker.highPass, c.white.data() + from, c.shaker.data() + from, i - from,
                   [&](int k, double n) { return n * env[k] * gain * lane * 0.9; });
        std::fill(c.shaker.data() + i, c.shaker.data() + to, 0.0);
    });
    // Comes last because it reads the kick and duckEnv arrays filled by the kick's stretches, and
    // it reuses the scratch arrays.
    rumbleStretch<Math>(b, frames);
    // Hits of other lane numbers are applied by nobody, as in the sample-by-sample render.
    while (nextHit < numDueHits && dueHits[static_cast<std::size_t>(nextHit)].frame < chunkStart + frames)
        ++nextHit;
}
} // namespace talvek::dsp
