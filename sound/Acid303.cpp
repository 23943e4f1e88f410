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
    reset();
}

void Acid303::reset() noexcept
{
    eventCount = 0;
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
        // Accented notes snap shut in 50 ms whatever the decay setting.
        const double t = e.accent != 0 ? 0.05 : 0.25 * decaySeconds;
        filterEnvCoef = decayFactor(t, sampleRate);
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

float Acid303::tick(int64_t now) noexcept
{
    // Due events, in queue order.
    int due = 0;
    while (due < eventCount && events[due].time <= now)
        applyEvent(events[due++]);
    if (due > 0)
    {
        for (int i = due; i < eventCount; ++i)
            events[i - due] = events[i];
        eventCount -= due;
    }

    // Silence shortcut: the glide still moves so a slide after silence lands where expected.
    // The filter is cleared too, so the next note starts from a clean state.
    if (isSilent())
    {
        amp = 0.0;
        clearFilterState();
        oscHp = prevOsc = 0.0;
        if (gliding)
            pitch += (targetPitch - pitch) * glideCoef;
        return 0.0f;
    }

    // Glide.
    if (gliding)
        pitch += (targetPitch - pitch) * glideCoef;

    // Warmth and drift (a new random target every 64 samples, up to 6 cents at w = 1).
    const double w = std::clamp(warm, 0.0, 1.0);
    if (sampleCounter % 64 == 0)
        driftTarget = driftRandom.nextBipolar();
    ++sampleCounter;
    drift += (driftTarget - drift) * driftCoef;
    const double driftFactor = std::exp2(drift * w * 6.0 / 1200.0);

    // Envelopes.
    filterEnv *= filterEnvCoef;
    accentEnv *= accentHold;
    accentSmooth += (accentEnv - accentSmooth) * (accentSmooth < accentEnv ? accentRise : accentFall);
    if (ampTarget > 0.0)
        ampTarget *= ampHold;
    amp += (ampTarget - amp) * (amp < ampTarget ? ampRise : ampFall);

    // Cutoff in Hz; the filter runs at 2 sr.
    double fc = cutoffHz
        * std::exp2(2.2 * accentDepth * accentSmooth + 4.6 * envmod * filterEnv - 1.1 * envmod);
    // Written so that a non-finite cutoff (a bad note) lands on the lower limit.
    fc = fc > maxCutoffHz ? maxCutoffHz : (fc >= minCutoffHz ? fc : minCutoffHz);
    const double sr2 = 2.0 * sampleRate;
    const double g = twoPi * fc / sr2;

    // Filter coefficients.
    const double r = std::clamp(reso, 0.0, 0.995);
    const bool ladder = filterMode == 1;
    double b = 0.0, kr = 0.0, outGain = 0.0, a = 0.0, q = 0.0;
    if (ladder)
    {
        a = 1.0 - std::exp(-g);
        q = 3.9 * r;
        outGain = (0.3 * q + 1.0) * 0.8 / (1.0 + 0.9 * r);
    }
    else
    {
        const double x = g / (twoPi * std::sqrt(2.0));
        b = (0.00045522346 + 6.1922189 * x) / (1.0 + 12.358354 * x + 4.4156345 * x * x);
        const double k = ((((((x + 7198.6997) * x - 5837.7917) * x - 476.47308) * x + 614.95611) * x
                             + 213.87126)
                                * x
                            + 16.998792);
        kr = k * r;
        outGain = 2.0 * ((k / 17.0 - 1.0) * r + 1.0) * (1.0 + r);
    }

    // Oscillator increments (cycles per sub-sample).
    const double f = pitch * driftFactor / sr2;
    const double c2 = 0.5 * w;
    const double f2 = f * std::exp2(7.0 * w / 1200.0);
    const double norm2 = 1.0 + 0.6 * c2;
    const double drive = 2.5 * w + 1.0;
    const double satNorm = std::tanh(drive);

    // Two sub-steps at 2 sr.
    double sum = 0.0;
    for (int step = 0; step < 2; ++step)
    {
        advancePhase(phase, f);
        double s;
        if (wave == 1)
        {
            s = 0.8 * blepSquare(phase, f);
            if (c2 > 0.0)
            {
                advancePhase(phase2, f2);
                s = (0.8 * c2 * blepSquare(phase2, f2) + s) / norm2;
            }
        }
        else
        {
            s = blepSaw(phase, f);
            if (c2 > 0.0)
            {
                advancePhase(phase2, f2);
                s = (blepSaw(phase2, f2) * c2 + s) / norm2;
            }
        }
        if (w > 0.0)
            s = std::tanh(s * drive) / satNorm;

        oscHp = (oscHp + s - prevOsc) * inputHighpass;
        prevOsc = s;

        if (ladder)
        {
            const double u = std::tanh(0.9 * oscHp - q * y4);
            y1 += (u - y1) * a;
            y2 += (y1 - y2) * a;
            y3 += (y2 - y3) * a;
            y4 += (y3 - y4) * a;
        }
        else
        {
            const double v = std::tanh(y4) * kr;
            fbOut = (fbOut + v - fbIn) * feedbackHighpass;
            fbIn = v;
            y1 += 2.0 * b * (0.6 * oscHp - fbOut - y1 + y2);
            y2 += b * (y1 - 2.0 * y2 + y3);
            y3 += b * (y2 - 2.0 * y3 + y4);
            y4 += b * (y3 - 2.0 * y4);
        }
        sum += outGain * y4;
    }

    // Level and the warm low-pass (16 kHz at w = 0 down to about 3.5 kHz at w = 1).
    double n = amp * (sum * 0.5) * 1.5 * (1.0 + 0.9 * r);
    if (w > 0.0)
    {
        lowpassState += (1.0 - std::exp(-twoPi * 16000.0 * std::exp2(-2.2 * w) / sampleRate))
            * (n - lowpassState);
        n = lowpassState;
    }
    else
    {
        lowpassState = n;
    }

    // DC blocker (15 Hz).
    dcOut = dcOut * outputDcBlock + n - dcIn;
    dcIn = n;

    // A non-finite state anywhere (extreme settings, a bad note) silences this one sample and
    // clears the filter, so the voice recovers on the next sample instead of staying dead.
    if (!std::isfinite(y1 + y2 + y3 + y4 + fbOut + oscHp + dcOut))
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
        return 0.0f;
    }
    return static_cast<float>(std::tanh(0.9 * dcOut));
}
} // namespace talvek::dsp
