#include "sound/Acid303.h"

namespace talvek::dsp
{
namespace
{
// Square in +-0.8 with PolyBLEP on its rising (phase 0) and falling (phase 0.5) edges.
double blepSquare(double p, double dt) noexcept
{
    double half = p + 0.5;
    if (half >= 1.0)
        half -= 1.0;
    const double q = p < 0.5 ? 1.0 : -1.0;
    return q + polyBlep(p, dt) - polyBlep(half, dt);
}
} // namespace

void Acid303::prepare(double sr) noexcept
{
    sampleRate = sr > 0.0 ? sr : 44100.0;
    const double s = sampleRate;
    glideCoef = smoothingCoef(0.035, s);
    ampRise = smoothingCoef(0.0015, s);
    ampFall = smoothingCoef(0.006, s);
    ampHold = decayFactor(2.5, s);
    accentHold = decayFactor(0.12, s);
    accentRise = smoothingCoef(0.03, s);
    accentFall = smoothingCoef(0.35, s);
    // The filter's feedback and input high-passes run at the doubled rate.
    feedbackHighpass = std::exp(-twoPi * 150.0 / (2.0 * s));
    inputHighpass = std::exp(-twoPi * 40.0 / (2.0 * s));
    outputDcBlock = std::exp(-twoPi * 15.0 / s);
    driftCoef = smoothingCoef(0.4, s);
    // While the accent falls, as' = (1 - f) as + f h ae and ae' = h ae, so m samples on
    // as = (1 - f)^m as + ae f h ((1 - f)^m - h^m) / ((1 - f) - h).
    for (int i = 0; i < 2; ++i)
    {
        const double m = controlInterval / (i == 0 ? 2 : 1);
        const double q = 1.0 - accentFall, qm = std::pow(q, m), hm = std::pow(accentHold, m);
        accentFallAhead[i] = qm;
        accentInto[i] = accentFall * accentHold * (qm - hm) / (q - accentHold);
    }
    setFilterEnvAhead();
    makeWarmthCurves();
    makeResonanceCurves();
    reset();
}

void Acid303::reset() noexcept
{
    eventCount = 0;
    resting = false;
    spanRestart = true;
    spanLeft = 0;
    phase = 0.0;
    pitch = targetPitch = 110.0;
    gliding = false;
    phase2 = 0.37;
    prevOsc = oscHp = 0.0;
    filterEnv = 0.0;
    filterEnvCoef = 1.0;
    accentEnv = accentSmooth = 0.0;
    ampTarget = amp = 0.0;
    cutoffHz = 400.0;
    clearFilterState();
    driftRandom = DriftLcg {};
    driftTarget = drift = 0.0;
    sampleCounter = 0;
}

void Acid303::setFilterEnvAhead() noexcept
{
    filterEnvAhead[0] = std::pow(filterEnvCoef, controlInterval / 2);
    filterEnvAhead[1] = std::pow(filterEnvCoef, controlInterval);
}

void Acid303::clearFilterState() noexcept
{
    y1 = y2 = y3 = y4 = 0.0;
    fbIn = fbOut = 0.0;
    lowpassState = dcIn = dcOut = 0.0;
}

bool Acid303::pushEvent(const AcidEvent& e) noexcept
{
    if (eventCount >= maxEvents)
        return false;
    int i = eventCount;
    while (i > 0 && events[i - 1].time > e.time)
    {
        events[i] = events[i - 1];
        --i;
    }
    events[i] = e;
    ++eventCount;
    return true;
}

bool Acid303::noteOn(int64_t time, double frequencyHz, bool accent, bool slide, double cutoff) noexcept
{
    AcidEvent e;
    e.time = time;
    e.kind = 0;
    e.accent = accent ? 1 : 0;
    e.slide = slide ? 1 : 0;
    e.frequency = frequencyHz;
    e.cutoff = cutoff;
    return pushEvent(e);
}

bool Acid303::noteOff(int64_t time) noexcept
{
    AcidEvent e;
    e.time = time;
    e.kind = 1;
    return pushEvent(e);
}

void Acid303::flush() noexcept
{
    eventCount = 0;
    ampTarget = 0.0;
    gliding = false;
}

void Acid303::applyEvent(const AcidEvent& e) noexcept
{
    spanRestart = true;
    spanLeft = 0;
    if (e.kind != 0)
    {
        ampTarget = 0.0;
        return;
    }
    targetPitch = e.frequency;
    cutoffHz = e.cutoff;
    if (e.slide != 0)
    {
        gliding = true;
    }
    else
    {
        gliding = false;
        pitch = e.frequency;
        filterEnv = 1.0;
        filterEnvCoef = decayFactor(acidFilterEnvelopeSeconds(e.accent != 0, decaySeconds), sampleRate);
        setFilterEnvAhead();
    }
    if (e.accent != 0)
    {
        accentEnv = 1.0;
        ampTarget = 1.0;
    }
    else
    {
        ampTarget = 0.75;
    }
}

inline void Acid303::applyDueEvents(int64_t now) noexcept
{
    int due = 0;
    while (due < eventCount && events[due].time <= now)
        applyEvent(events[due++]);
    if (due > 0)
    {
        for (int i = due; i < eventCount; ++i)
            events[i - due] = events[i];
        eventCount -= due;
    }
}

// The filter is cleared, so the next note starts from a clean state.
inline void Acid303::restSilent() noexcept
{
    amp = 0.0;
    clearFilterState();
    oscHp = prevOsc = 0.0;
    glide();
    resting = true;
}

// A new random drift target every 64 samples, approached with the 0.4 s smoothing. Without
// warmth the factor is 1 (the drift still moves, so that it is where it was when warmth comes).
inline double Acid303::nextDriftFactor(const WarmthCurves& wc) noexcept
{
    if ((sampleCounter & 63) == 0) // the counter only counts up from 0
        driftTarget = driftRandom.nextBipolar();
    ++sampleCounter;
    drift += (driftTarget - drift) * driftCoef;
    return wc.w > 0.0 ? acidDriftFactor(drift, wc.w) : 1.0;
}

// The filter and accent envelopes (what the cutoff follows), for any copy of them.
inline void Acid303::advanceCutoffEnvelopes(double& fe, double& ae, double& as) const noexcept
{
    fe *= filterEnvCoef;
    ae *= accentHold;
    as += (ae - as) * (as < ae ? accentRise : accentFall);
}

inline void Acid303::advanceEnvelopes() noexcept
{
    advanceCutoffEnvelopes(filterEnv, accentEnv, accentSmooth);
    if (ampTarget > 0.0)
        ampTarget *= ampHold;
    amp += (ampTarget - amp) * (amp < ampTarget ? ampRise : ampFall);
}

// The cutoff the envelopes fe (filter) and as (accent) give, before its limits.
inline double Acid303::sweptCutoffHz(double fe, double as) const noexcept
{
    return cutoffHz * fastExp2(acidSweepOctaves(envmod, fe, accentDepth, as));
}

// The coefficients for a cutoff fc (held to the filter's range here).
inline void Acid303::exactCoefficients(double fc, const ResonanceCurves& rc, double& step, double& gain) const noexcept
{
    fc = acidHeldCutoffHz(fc, minCutoffHz, maxCutoffHz);
    if (filterMode == 1)
    {
        step = acidLadderStep(fc * rc.toLadderExponent);
        gain = 0.0;
        return;
    }
    const double x = fc * rc.toDiodeX;
    step = acidDiodeStep(x);
    gain = acidDiodeLoopGain(x);
}

void Acid303::Parabola::start(double v0, double vMid, double vEnd, int span) noexcept
{
    // v(i) = v0 + a i + b i^2 through v(span / 2) = vMid and v(span) = vEnd.
    const double n = span;
    const double b = 2.0 * (vEnd - 2.0 * vMid + v0) / (n * n);
    const double a = (4.0 * vMid - 3.0 * v0 - vEnd) / n;
    d1 = a + b;
    d2 = 2.0 * b;
}

// A new span from this sample: its start is this sample's exact value (the end of the last span,
// unless an event, a change of model or of the env-mod or accent depth cut that short); its
// middle and end come from the envelopes run ahead. A span in which the cutoff meets its limit or
// the accent envelope turns from rising to falling (a kink, which a parabola would round off) is
// worked out exactly every sample. Elsewhere the sweep is smooth, and the parabola stays within
// 0.005 cent of it (tested).
void Acid303::startSpan(const ResonanceCurves& rc) noexcept
{
    const int model = filterMode;
    const double fc0 = sweptCutoffHz(filterEnv, accentSmooth);
    if (spanRestart || model != spanModel || envmod != spanEnvmod || accentDepth != spanAccentDepth)
        exactCoefficients(fc0, rc, filterStep, loopGain);
    else
    {
        filterStep = spanEndStep;
        loopGain = spanEndGain;
    }
    spanRestart = false;
    spanModel = model;
    spanEnvmod = envmod;
    spanAccentDepth = accentDepth;
    // Once the accent envelope falls it keeps falling (it decays faster than its smoothing), so
    // the envelopes ahead have a closed form; while it rises, they are run sample by sample.
    double fcMid, fcEnd;
    bool turns = false;
    if (!(accentSmooth < accentEnv * accentHold))
    {
        fcMid = sweptCutoffHz(filterEnv * filterEnvAhead[0],
                              accentSmooth * accentFallAhead[0] + accentEnv * accentInto[0]);
        fcEnd = sweptCutoffHz(filterEnv * filterEnvAhead[1],
                              accentSmooth * accentFallAhead[1] + accentEnv * accentInto[1]);
    }
    else
    {
        double fe = filterEnv, ae = accentEnv, as = accentSmooth;
        for (int i = 0; i < controlInterval / 2; ++i)
            advanceCutoffEnvelopes(fe, ae, as);
        fcMid = sweptCutoffHz(fe, as);
        for (int i = controlInterval / 2; i < controlInterval - 1; ++i)
            advanceCutoffEnvelopes(fe, ae, as);
        turns = !(as < ae * accentHold);
        advanceCutoffEnvelopes(fe, ae, as);
        fcEnd = sweptCutoffHz(fe, as);
    }
    double midStep, midGain;
    exactCoefficients(fcMid, rc, midStep, midGain);
    exactCoefficients(fcEnd, rc, spanEndStep, spanEndGain);
    // Inside the range all along, or held at one limit all along (the parabola is then flat).
    const auto inside = [](double f) { return f >= minCutoffHz && f <= maxCutoffHz; };
    const bool allInside = inside(fc0) && inside(fcMid) && inside(fcEnd);
    const bool allHigh = fc0 > maxCutoffHz && fcMid > maxCutoffHz && fcEnd > maxCutoffHz;
    const bool allLow = !(fc0 >= minCutoffHz) && !(fcMid >= minCutoffHz) && !(fcEnd >= minCutoffHz);
    spanExact = turns || !(allInside || allHigh || allLow);
    stepRamp.start(filterStep, midStep, spanEndStep, controlInterval);
    gainRamp.start(loopGain, midGain, spanEndGain, controlInterval);
    spanLeft = controlInterval - 1;
}

// This sample's coefficients: the next point of the span, or a new span.
inline void Acid303::nextCoefficients(const ResonanceCurves& rc) noexcept
{
    if (spanLeft > 0 && filterMode == spanModel && envmod == spanEnvmod && accentDepth == spanAccentDepth)
    {
        --spanLeft;
        if (spanExact)
            exactCoefficients(sweptCutoffHz(filterEnv, accentSmooth), rc, filterStep, loopGain);
        else
        {
            stepRamp.next(filterStep);
            gainRamp.next(loopGain);
        }
        return;
    }
    startSpan(rc);
}

inline const Acid303::ResonanceCurves& Acid303::resonanceCurves() noexcept
{
    if (std::bit_cast<uint64_t>(reso) != resonance.knobBits)
        makeResonanceCurves();
    return resonance;
}

void Acid303::makeResonanceCurves() noexcept
{
    ResonanceCurves& c = resonance;
    c.knobBits = std::bit_cast<uint64_t>(reso);
    const double r = acidResonance(reso);
    c.r = r;
    // The two sub-steps are averaged, at 1.5 x, and resonance takes level away: made up here.
    c.level = 0.5 * 1.5 * (1.0 + 0.9 * r);
    const double sr2 = 2.0 * sampleRate;
    c.perSubStep = 1.0 / sr2;
    // g = 2 pi fc / (2 sr); the "303" fit takes x = g / (2 pi sqrt 2) = fc / (2 sr sqrt 2).
    c.toDiodeX = 1.0 / (sr2 * std::sqrt(2.0));
    // 2 ((k / 17 - 1) r + 1) (1 + r) = k x 2 r (1 + r) / 17 + 2 (1 - r) (1 + r)
    c.diodeGainPerK = 2.0 * r * (1.0 + r) / 17.0;
    c.diodeGain = 2.0 * (1.0 - r) * (1.0 + r);
    c.toLadderExponent = twoPi / sr2 / std::log(2.0);
    c.ladderFeedback = 3.9 * r;
    c.ladderGain = (0.3 * c.ladderFeedback + 1.0) * 0.8 / (1.0 + 0.9 * r);
}

// The ramp's coefficients with the resonance's: the feedback and the output gain follow the
// resonance knob at once.
inline Acid303::FilterCoefficients Acid303::filterCoefficients(const ResonanceCurves& rc) const noexcept
{
    FilterCoefficients c;
    c.ladder = filterMode == 1;
    c.step = filterStep;
    if (c.ladder)
    {
        c.feedback = rc.ladderFeedback;
        c.outGain = rc.ladderGain * rc.level;
        return c;
    }
    c.feedback = loopGain * rc.r;
    c.outGain = (loopGain * rc.diodeGainPerK + rc.diodeGain) * rc.level;
    return c;
}

inline const Acid303::WarmthCurves& Acid303::warmthCurves() noexcept
{
    if (std::bit_cast<uint64_t>(warm) != warmth.knobBits)
        makeWarmthCurves();
    return warmth;
}

void Acid303::makeWarmthCurves() noexcept
{
    WarmthCurves& c = warmth;
    c.knobBits = std::bit_cast<uint64_t>(warm);
    c.w = acidWarmth(warm);
    c.level2 = acidSecondLevel(c.w);
    c.detune = acidDetuneFactor(c.w);
    c.invNorm2 = 1.0 / (1.0 + 0.6 * c.level2);
    c.drive = acidSaturationDrive(c.w);
    c.invSatNorm = 1.0 / std::tanh(c.drive);
    c.lowpassCoef = acidWarmLowpassCoef(c.w, sampleRate);
}

// f: the main oscillator's increment per sub-step.
inline Acid303::Oscillators Acid303::oscillators(double f, const WarmthCurves& wc) const noexcept
{
    Oscillators o;
    o.f = f;
    o.level2 = wc.level2;
    o.f2 = f * wc.detune;
    o.invNorm2 = wc.invNorm2;
    o.drive = wc.drive;
    o.invSatNorm = wc.invSatNorm;
    return o;
}

// Advances the oscillators by one sub-step; returns their mix, saturated with warmth (a rational
// tanh, within 4e-6 relative of tanh: below -107 dB). The second oscillator sounds exactly when
// there is warmth (its level is half the warmth).
template <bool square, bool warmed>
inline double Acid303::oscillatorSample(const Oscillators& o) noexcept
{
    advancePhase(phase, o.f);
    double s = square ? 0.8 * blepSquare(phase, o.f) : blepSaw(phase, o.f);
    if constexpr (warmed)
    {
        advancePhase(phase2, o.f2);
        const double s2 = square ? 0.8 * blepSquare(phase2, o.f2) : blepSaw(phase2, o.f2);
        s = (s2 * o.level2 + s) * o.invNorm2;
        s = fastTanh(s * o.drive) * o.invSatNorm;
    }
    return s;
}

// The saturation in the feedback loops is the rational tanh too: the "303" loop feeds it y4
// (small: within 1e-15 relative of tanh there, rounding only), the "Ladder" the whole input.
inline void Acid303::ladderStep(const FilterCoefficients& c) noexcept
{
    const double a = c.step;
    const double u = fastTanh(0.9 * oscHp - c.feedback * y4);
    y1 += (u - y1) * a;
    y2 += (y1 - y2) * a;
    y3 += (y2 - y3) * a;
    y4 += (y3 - y4) * a;
}

// The "303" model: its feedback passes a 150 Hz high-pass.
inline void Acid303::diodeStep(const FilterCoefficients& c) noexcept
{
    const double b = c.step;
    const double v = acidLoopTanh(y4) * c.feedback;
    fbOut = (fbOut + v - fbIn) * feedbackHighpass;
    fbIn = v;
    y1 += 2.0 * b * (0.6 * oscHp - fbOut - y1 + y2);
    y2 += b * (y1 - 2.0 * y2 + y3);
    y3 += b * (y2 - 2.0 * y3 + y4);
    y4 += b * (y3 - 2.0 * y4);
}

// One sample at twice the rate: oscillators, the 40 Hz input high-pass and the filter.
template <bool square, bool ladder, bool warmed>
inline double Acid303::subStep(const Oscillators& o, const FilterCoefficients& c) noexcept
{
    const double s = oscillatorSample<square, warmed>(o);
    oscHp = (oscHp + s - prevOsc) * inputHighpass;
    prevOsc = s;
    if constexpr (ladder)
        ladderStep(c);
    else
        diodeStep(c);
    return y4;
}

// The two sub-steps of one sample and the warm low-pass (none without warmth), before the DC
// blocker. Written out for each wave, model and warmth, so the sub-steps hold no tests of them.
template <bool square, bool ladder, bool warmed>
inline double Acid303::twoSubSteps(const Oscillators& o, const FilterCoefficients& c, double lowpassCoef) noexcept
{
    double sum = subStep<square, ladder, warmed>(o, c);
    sum += subStep<square, ladder, warmed>(o, c);
    const double n = amp * sum * c.outGain;
    if constexpr (warmed)
        lowpassState += lowpassCoef * (n - lowpassState);
    else
        lowpassState = n;
    return lowpassState;
}

// 15 Hz DC blocker.
inline void Acid303::blockDc(double n) noexcept
{
    dcOut = dcOut * outputDcBlock + n - dcIn;
    dcIn = n;
}

// A non-finite state anywhere (extreme settings, a bad note) clears the filter, so the voice
// recovers on the next sample instead of staying dead; a bad pitch or level starts it afresh.
inline void Acid303::recoverFromNonFinite() noexcept
{
    clearFilterState();
    oscHp = prevOsc = 0.0;
    if (!std::isfinite(phase + phase2 + pitch + amp + drift))
    {
        phase = 0.0;
        phase2 = 0.37;
        pitch = targetPitch = 110.0;
        gliding = false;
        amp = ampTarget = 0.0;
        drift = driftTarget = 0.0;
    }
}

// One sample of a voice that is not resting (or has an event due), for its wave, model and
// warmth, with the curves of its knobs (they are written once per block).
template <bool square, bool ladder, bool warmed>
[[gnu::always_inline]] inline float Acid303::shapedSample(int64_t now, const WarmthCurves& wc,
                                                          const ResonanceCurves& rc) noexcept
{
    applyDueEvents(now);
    if (isSilent())
    {
        restSilent();
        return 0.0f;
    }
    resting = false;
    glide();
    const double driftFactor = nextDriftFactor(wc);
    advanceEnvelopes();
    nextCoefficients(rc);

    // The oscillators and the filter run at 2 sr.
    const FilterCoefficients c = filterCoefficients(rc);
    const Oscillators o = oscillators(pitch * driftFactor * rc.perSubStep, wc);
    blockDc(twoSubSteps<square, ladder, warmed>(o, c, wc.lowpassCoef));
    // A non-finite y1..y3 or feedback reaches y4 within the sub-step, and y4 the output.
    if (!std::isfinite(y4 + oscHp + dcOut))
    {
        recoverFromNonFinite(); // this one sample is silent
        return 0.0f;
    }
    // The output's soft limit.
    return static_cast<float>(acidTanh(0.9 * dcOut));
}

// Samples of one wave, model and warmth. A resting voice stays at rest until its next event
// falls due, and until then only the glide moves, a step a sample.
template <bool square, bool ladder, bool warmed>
void Acid303::renderShaped(int64_t from, int n, float* out) noexcept
{
    const WarmthCurves& wc = warmthCurves();
    const ResonanceCurves& rc = resonanceCurves();
    for (int i = 0; i < n;)
    {
        const int64_t now = from + i;
        if (restsAt(now))
        {
            const int64_t wake = eventCount > 0 ? std::min(events[0].time, from + n) : from + n;
            const int end = static_cast<int>(wake - from); // > i: no event is due at now
            for (int k = i; k < end && gliding; ++k)
                glide();
            std::fill(out + i, out + end, 0.0f);
            i = end;
            continue;
        }
        out[i] = shapedSample<square, ladder, warmed>(now, wc, rc);
        ++i;
    }
}

// The wave, the model and whether there is warmth, as the index of their sample code. The
// curves are a function of the knobs alone, so making them here rather than on the first sample
// that needs them changes nothing.
inline int Acid303::shape() noexcept
{
    return (wave == 1 ? 1 : 0) + (filterMode == 1 ? 2 : 0) + (warmthCurves().w > 0.0 ? 4 : 0);
}

float Acid303::tickAwake(int64_t now) noexcept
{
    const WarmthCurves& wc = warmthCurves();
    const ResonanceCurves& rc = resonanceCurves();
    switch (shape())
    {
    case 0: return shapedSample<false, false, false>(now, wc, rc);
    case 1: return shapedSample<true, false, false>(now, wc, rc);
    case 2: return shapedSample<false, true, false>(now, wc, rc);
    case 3: return shapedSample<true, true, false>(now, wc, rc);
    case 4: return shapedSample<false, false, true>(now, wc, rc);
    case 5: return shapedSample<true, false, true>(now, wc, rc);
    case 6: return shapedSample<false, true, true>(now, wc, rc);
    default: return shapedSample<true, true, true>(now, wc, rc);
    }
}

void Acid303::render(int64_t from, int n, float* out) noexcept
{
    switch (shape())
    {
    case 0: renderShaped<false, false, false>(from, n, out); break;
    case 1: renderShaped<true, false, false>(from, n, out); break;
    case 2: renderShaped<false, true, false>(from, n, out); break;
    case 3: renderShaped<true, true, false>(from, n, out); break;
    case 4: renderShaped<false, false, true>(from, n, out); break;
    case 5: renderShaped<true, false, true>(from, n, out); break;
    case 6: renderShaped<false, true, true>(from, n, out); break;
    default: renderShaped<true, true, true>(from, n, out); break;
    }
}
} // namespace talvek::dsp
