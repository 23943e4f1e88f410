#pragma once
// The monophonic 303-style acid voice: a PolyBLEP saw or square (with an optional detuned
// second oscillator), slow random pitch drift, a 4-pole resonant low-pass ("303" diode-ladder
// fit or a tanh "Ladder"), filter, accent and amplitude envelopes and output shaping. The
// oscillator and the filter run at twice the sample rate. Audio thread only.

#include "sound/Dsp.h"
#include "sound/FastMath.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace talvek::dsp
{
// A note's filter cutoff in Hz from its knob value c: 60 Hz at 0, seven and a half octaves up
// to about 10.9 kHz at 1. The knob arrives with the Filter pad and energy laid over it, so it
// may leave 0..1: below 0 it stays at 60 Hz, above 1 at the top. wobble (drift's slow swing,
// 1 for none) scales the result before the 9 kHz limit the voice is tuned for.
inline double acidCutoffHz(double c, double wobble = 1.0) noexcept
{
    const double hz = c < 0.0 ? 60.0 : 60.0 * std::exp2(7.5 * std::min(c, 1.0));
    return std::min(hz * wobble, 9000.0);
}

// A cutoff held inside the filter's range [lo, hi]; written so that a non-finite cutoff (a bad
// note) lands on the lower limit.
inline double acidHeldCutoffHz(double fc, double lo, double hi) noexcept
{
    return fc > hi ? hi : (fc >= lo ? fc : lo);
}
// The note's cutoff fc moved by the envelopes' sweep (in octaves), held inside [lo, hi].
// fastExp2 is within 1e-8 relative (2e-5 cent) of exp2.
inline double acidSweptCutoffHz(double fc, double octaves, double lo, double hi) noexcept
{
    return acidHeldCutoffHz(fc * fastExp2(octaves), lo, hi);
}

// The "303" filter's diode-ladder fit, at x = g / (2 pi sqrt 2) with g = 2 pi fc / (2 sr): the
// integrators' step b and the loop gain k (the feedback is k x the resonance).
inline double acidDiodeStep(double x) noexcept
{
    return (0.00045522346 + 6.1922189 * x) / (1.0 + 12.358354 * x + 4.4156345 * x * x);
}
inline double acidDiodeLoopGain(double x) noexcept
{
    return ((((((x + 7198.6997) * x - 5837.7917) * x - 476.47308) * x + 614.95611) * x + 213.87126) * x + 16.998792);
}
// The "Ladder" filter's one-pole step 1 - exp(-g), here for g log2 e as a power of two (within
// 1e-8 relative of exp; near g = 0, where the step is small, the polynomial is exact to rounding).
inline double acidLadderStep(double gLog2e) noexcept { return 1.0 - fastExp2(-gLog2e); }

// tanh for the voice's small signals (the "303" feedback, the output): for |x| <= 1.5 the [7/6]
// Pade approximant (Lambert's continued fraction cut at 7 levels), within 4e-10 relative of tanh
// there (below -185 dB; 6e-16, rounding only, for |x| <= 0.5); beyond, fastTanh. Cheaper than
// fastTanh by the shorter polynomials; exactly odd, and continuous at the seam to 1e-9.
inline double acidTanh(double x) noexcept
{
    if (!(std::abs(x) <= 1.5))
        return fastTanh(x);
    const double s = x * x;
    const double num = ((s + 378.0) * s + 17325.0) * s + 135135.0;
    const double den = ((28.0 * s + 3150.0) * s + 62370.0) * s + 135135.0;
    return x * num / den;
}

// The same for the "303" feedback, which is mostly below 0.25: there the [5/4] approximant
// (5 levels), within 2e-13 relative of tanh (below -250 dB); beyond, acidTanh.
inline double acidLoopTanh(double x) noexcept
{
    if (!(std::abs(x) <= 0.25))
        return acidTanh(x);
    const double s = x * x;
    return x * ((s + 105.0) * s + 945.0) / ((15.0 * s + 420.0) * s + 945.0);
}

// One timed entry of the voice's note queue.
struct AcidEvent
{
    int64_t time = 0;      // absolute sample index at which the event applies
    uint8_t kind = 0;      // 0 note on; any other value note off
    uint8_t accent = 0;    // 1 = accented note
    uint8_t slide = 0;     // 1 = glide into this note without restarting the envelopes
    double frequency = 0;  // Hz
    double cutoff = 0;     // the note's base filter cutoff in Hz (0 for note off)
};

class Acid303
{
public:
    static constexpr int maxEvents = 64;
    static constexpr double minCutoffHz = 35.0;
    static constexpr double maxCutoffHz = 9500.0;

    Acid303() noexcept { prepare(44100.0); }

    // Host thread before playback: resets the voice and computes the fixed coefficients.
    void prepare(double sampleRate) noexcept;
    // Back to the start state (pitch 110 Hz, cutoff 400 Hz, empty queue); keeps the settings.
    void reset() noexcept;

    // Inserts an event after every queued event with time <= its own (equal times keep their
    // arrival order). Returns false, dropping the event, when the queue is full.
    bool pushEvent(const AcidEvent& e) noexcept;
    bool noteOn(int64_t time, double frequencyHz, bool accent, bool slide, double cutoffHz) noexcept;
    bool noteOff(int64_t time) noexcept;
    // Empties the queue and releases the sounding note (it fades with the 6 ms fall).
    void flush() noexcept;

    // One output sample (-1..1) at absolute sample index now, applying every due event. A voice
    // at rest (silent, its state cleared) costs a test or two until its next event falls due.
    float tick(int64_t now) noexcept
    {
        if (restsAt(now))
        {
            glide();
            return 0.0f;
        }
        return tickAwake(now);
    }
    // Samples from..from + n - 1 into out: the same values as n calls of tick, one sample at a
    // time (events due inside apply on their own sample), with the voice's state kept in one
    // loop instead of a call a sample.
    void render(int64_t from, int n, float* out) noexcept;

    // Released and faded: the amplitude is gone and the output path (low-pass, DC blocker) has
    // settled. The filter is left out of the test on purpose: it is fed by the free-running
    // oscillator ahead of the amplitude, so it only settles by chance. (Not earlier, at -80 dB:
    // the oscillators and the drift stop at rest, so the next note's phase would move.)
    bool isSilent() const noexcept
    {
        return amp < 1e-6 && ampTarget <= 0.0 && std::abs(dcOut) < 1e-6
            && std::abs(lowpassState) < 1e-6;
    }

    // Settings (written once per block).
    double reso = 0.7;          // 0..1
    double envmod = 0.55;       // 0..1
    double decaySeconds = 0.4;  // filter envelope time of an unaccented note is 1/4 of this
    double accentDepth = 0.5;
    int wave = 0;               // 0 saw, 1 square
    int filterMode = 0;         // 0 "303", 1 "Ladder"
    double warm = 0.0;          // 0..1

    AcidEvent events[maxEvents] {};
    int eventCount = 0;

    double sampleRate = 44100.0;
    // Fixed coefficients: one-pole steps 1 - exp(-1 / (tau x sr)) unless noted.
    double glideCoef = 0, ampRise = 0, ampFall = 0;
    double ampHold = 0, accentHold = 0;        // per-sample factors
    double accentRise = 0, accentFall = 0;
    // The filter and accent envelopes half a span and a span on, once the accent falls (see
    // startSpan): fe x filterEnvAhead, as x accentFallAhead + ae x accentInto.
    double filterEnvAhead[2] {}, accentFallAhead[2] {}, accentInto[2] {};
    double feedbackHighpass = 0, inputHighpass = 0, outputDcBlock = 0; // pole factors
    double driftCoef = 0;

    // Oscillators.
    double phase = 0.0, pitch = 110.0, targetPitch = 110.0;
    bool gliding = false;
    double phase2 = 0.37, prevOsc = 0.0, oscHp = 0.0;

    // Envelopes.
    double filterEnv = 0.0, filterEnvCoef = 1.0;
    double accentEnv = 0.0, accentSmooth = 0.0;
    double ampTarget = 0.0, amp = 0.0;
    double cutoffHz = 400.0;

    // Filter.
    double y1 = 0, y2 = 0, y3 = 0, y4 = 0;
    double fbIn = 0, fbOut = 0;

    // Drift.
    DriftLcg driftRandom {};
    double driftTarget = 0.0, drift = 0.0;
    int64_t sampleCounter = 0;

    // Output.
    double lowpassState = 0.0, dcIn = 0.0, dcOut = 0.0;

    // The filter's cutoff-dependent coefficients (the "303" step b and loop gain k, the "Ladder"
    // step a) in use on this sample. They are worked out exactly every controlInterval samples,
    // and half way, from copies of the envelopes run ahead, and follow the parabola through
    // those three in between; an event starts a new span from its own sample.
    static constexpr int controlInterval = 32;
    double filterStep = 0.0, loopGain = 0.0;

private:
    // Silent with its state cleared, and nothing but the glide moves until an event falls due:
    // every tick would only clear the cleared state again.
    bool resting = false;
    bool restsAt(int64_t now) const noexcept { return resting && !(eventCount > 0 && events[0].time <= now); }
    // A value along a parabola through three exact values (a span's start, middle and end), by
    // forward differences: two additions a sample.
    struct Parabola
    {
        double d1 = 0.0, d2 = 0.0;
        void start(double v0, double vMid, double vEnd, int span) noexcept;
        void next(double& v) noexcept
        {
            v += d1;
            d1 += d2;
        }
    };
    Parabola stepRamp {}, gainRamp {};
    int spanLeft = 0;         // samples of the span still to come (0 after an event: start afresh)
    bool spanRestart = true;  // an event moved the envelopes or the cutoff: start from exact values
    bool spanExact = false;   // the span holds a kink (the cutoff's limit, the accent's turn): exact
    int spanModel = -1;       // the filterMode the span was made for
    double spanEnvmod = 0.0, spanAccentDepth = 0.0; // and the settings (a change starts afresh)
    double spanEndStep = 0.0, spanEndGain = 0.0; // the exact values where the span ends

    // The filter's coefficients of one sample, for the model in use.
    struct FilterCoefficients
    {
        bool ladder = false;
        double step = 0.0;     // "303": the integrators' step b; "Ladder": the one-poles' a
        double feedback = 0.0; // "303": k x r; "Ladder": q
        double outGain = 0.0;  // times the amplitude's level make-up for the resonance
    };
    // The oscillators' increments (cycles per sub-step) and the warmth's shaping of one sample.
    struct Oscillators
    {
        double f = 0.0, f2 = 0.0;   // main and detuned second oscillator
        double level2 = 0.0;        // second oscillator level, 0 = off
        double invNorm2 = 1.0;      // brings the sum of both back to the level of one
        double drive = 1.0, invSatNorm = 1.0;
    };

    // What the warmth knob sets, worked out again only when the knob moves (and in prepare, for
    // the rate): it is written once per block, and its curves cost an exp2, an exp and a tanh.
    struct WarmthCurves
    {
        uint64_t knobBits = 0; // the warm value these were made from, bit for bit
        double w = 0.0;
        double level2 = 0.0, detune = 1.0, invNorm2 = 1.0, drive = 1.0, invSatNorm = 1.0;
        double lowpassCoef = 0.0;
    };
    WarmthCurves warmth {};
    const WarmthCurves& warmthCurves() noexcept;
    void makeWarmthCurves() noexcept;

    // What the resonance knob and the rate set, remade only when the knob moves (as above).
    struct ResonanceCurves
    {
        uint64_t knobBits = 0;
        double r = 0.0;
        double level = 0.0;            // the amplitude's make-up for the resonance, per sub-step
        double toDiodeX = 0.0;         // cutoff Hz to the diode fit's x = g / (2 pi sqrt 2)
        double diodeGainPerK = 0.0, diodeGain = 0.0; // "303" out gain = k x perK + gain
        double toLadderExponent = 0.0; // cutoff Hz to g log2 e, for exp(-g) as a power of two
        double ladderFeedback = 0.0, ladderGain = 0.0;
        double perSubStep = 0.0;       // 1 / (2 sr): Hz to cycles per sub-step
    };
    ResonanceCurves resonance {};
    const ResonanceCurves& resonanceCurves() noexcept;
    void makeResonanceCurves() noexcept;

    float tickAwake(int64_t now) noexcept;
    int shape() noexcept;
    template <bool square, bool ladder, bool warmed>
    float shapedSample(int64_t now, const WarmthCurves& wc, const ResonanceCurves& rc) noexcept;
    template <bool square, bool ladder, bool warmed>
    void renderShaped(int64_t from, int n, float* out) noexcept;
    void applyEvent(const AcidEvent& e) noexcept;
    void applyDueEvents(int64_t now) noexcept;
    void restSilent() noexcept;
    // The glide still moves while silent, so a slide after silence lands where expected.
    void glide() noexcept
    {
        if (gliding)
            pitch += (targetPitch - pitch) * glideCoef;
    }
    double nextDriftFactor(const WarmthCurves& wc) noexcept;
    void advanceEnvelopes() noexcept;
    void advanceCutoffEnvelopes(double& fe, double& ae, double& as) const noexcept;
    double sweptCutoffHz(double fe, double as) const noexcept;
    void exactCoefficients(double fc, const ResonanceCurves& rc, double& step, double& gain) const noexcept;
    void startSpan(const ResonanceCurves& rc) noexcept;
    void nextCoefficients(const ResonanceCurves& rc) noexcept;
    FilterCoefficients filterCoefficients(const ResonanceCurves& rc) const noexcept;
    Oscillators oscillators(double f, const WarmthCurves& wc) const noexcept;
    template <bool square, bool warmed>
    double oscillatorSample(const Oscillators& o) noexcept;
    void ladderStep(const FilterCoefficients& c) noexcept;
    void diodeStep(const FilterCoefficients& c) noexcept;
    template <bool square, bool ladder, bool warmed>
    double subStep(const Oscillators& o, const FilterCoefficients& c) noexcept;
    template <bool square, bool ladder, bool warmed>
    double twoSubSteps(const Oscillators& o, const FilterCoefficients& c, double lowpassCoef) noexcept;
    void blockDc(double n) noexcept;
    void recoverFromNonFinite() noexcept;
    void clearFilterState() noexcept;
    void setFilterEnvAhead() noexcept;
};

// Knob-to-unit curves of the acid voice.

// The decay knob 0..1 as the voice's decay time: 0.2 s to 2 s.
inline double acidDecaySeconds(double decay) noexcept { return 0.2 * std::pow(10.0, decay); }
// Time constant of a new note's filter envelope: accented notes snap shut in 50 ms whatever the
// decay, the others take a quarter of the decay time.
inline double acidFilterEnvelopeSeconds(bool accent, double decaySeconds) noexcept
{
    return accent ? 0.05 : 0.25 * decaySeconds;
}
// Octaves the cutoff moves from the note's cutoff: the env-mod knob sweeps from -1.1 octaves (an
// envelope at 0) to +3.5 (at its peak of 1); the accent adds up to 2.2 x the accent depth.
inline double acidSweepOctaves(double envmod, double filterEnv, double accentDepth, double accent) noexcept
{
    return 2.2 * accentDepth * accent + 4.6 * envmod * filterEnv - 1.1 * envmod;
}
// The resonance knob as the filters take it: full resonance stays just short of 1.
inline double acidResonance(double reso) noexcept { return std::clamp(reso, 0.0, 0.995); }
// Gain into the first acid voice's output saturation: 1 to 19.
inline double acidDriveGain(double drive) noexcept { return 1.0 + 18.0 * clamp01(drive); }

// The warmth knob w (0..1) and what it does: pitch drift of up to 6 cents, a second oscillator up
// to 7 cents sharp at up to half level, saturation, and a low-pass from 16 kHz down to about 3.5 kHz.
inline double acidWarmth(double warm) noexcept { return std::clamp(warm, 0.0, 1.0); }
// Pitch factor for a drift value -1..1: 2^x for |x| <= 6 cents, as e^t with t = x ln 2 by its
// Taylor polynomial to t^4. Its error, t^5 / 120 with |t| <= 0.0035, stays below 5e-15
// relative: within rounding of exp2 (tested against it across the range).
inline double acidDriftFactor(double drift, double w) noexcept
{
    const double t = drift * w * (6.0 / 1200.0 * 0.69314718055994531);
    return (((t * (1.0 / 24.0) + 1.0 / 6.0) * t + 0.5) * t + 1.0) * t + 1.0;
}
inline double acidDetuneFactor(double w) noexcept { return std::exp2(7.0 * w / 1200.0); }
inline double acidSecondLevel(double w) noexcept { return 0.5 * w; }
inline double acidSaturationDrive(double w) noexcept { return 2.5 * w + 1.0; }
// One-pole step of the warm low-pass at 16000 x 2^(-2.2 w) Hz.
inline double acidWarmLowpassCoef(double w, double sampleRate) noexcept
{
    return 1.0 - std::exp(-twoPi * 16000.0 * std::exp2(-2.2 * w) / sampleRate);
}
} // namespace talvek::dsp
