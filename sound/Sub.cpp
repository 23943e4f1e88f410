#include "sound/Sub.h"

#include "sound/FastMath.h"

#include <algorithm>


namespace talvek::dsp
{
void Sub::prepare(double sr) noexcept
{
    sampleRate = sr > 0.0 ? sr : 44100.0;
    releaseFactor = decayFactor(0.03, sampleRate);
    toneSmoothing = smoothingCoef(0.05, sampleRate);
    attackSamples = static_cast<int64_t>(std::floor(0.005 * sampleRate));
    clear();
    tone = toneTarget;
    toneCoefFor = -1.0;
}

void Sub::clear() noexcept
{
    for (Slot& s : slots)
    {
        s.active = false;
        s.filter.reset();
    }
    activeMask = 0;
    toneLowpass = 0.0;
    resting = true;
}

void Sub::start(int64_t time, int64_t lengthSamples, double frequencyHz, double decaySeconds,
                double filterSeconds, bool saw) noexcept
{
    int chosen = -1;
    for (int i = 0; i < numSlots && chosen < 0; ++i)
        if (!slots[i].active)
            chosen = i;
    if (chosen < 0)
    {
        chosen = 0;
        for (int i = 1; i < numSlots; ++i)
            if (slots[i].start < slots[chosen].start)
                chosen = i;
    }
    Slot& s = slots[chosen];
    s.active = true;
    activeMask |= 1u << chosen;
    s.saw = saw;
    s.start = time;
    s.length = std::max<int64_t>(lengthSamples, 0);
    s.phase = 0.0;
    s.increment = std::isfinite(frequencyHz) ? std::max(frequencyHz, 0.0) / sampleRate : 0.0;
    s.turnCos = std::cos(twoPi * s.increment);
    s.turnSin = std::sin(twoPi * s.increment);
    resting = false;
    // A new note starts from full level with its own decay, filter envelope and clean filter.
    s.releaseLevel = -1.0;
    s.env = 1.0;
    s.envDecay = decaySeconds > 0.0 ? decayFactor(decaySeconds, sampleRate) : 1.0;
    s.filterEnv = 1.0;
    s.filterEnvDecay = filterSeconds > 0.0 ? decayFactor(filterSeconds, sampleRate) : 1.0;
    s.filter.reset();
}

// sin and cos of the oscillator d + 1 samples into the note, from its phase: fastSinTurns
// takes the phase unreduced.
void Sub::resync(Slot& s, int64_t d) noexcept
{
    const double phase = static_cast<double>(d + 1) * s.increment;
    s.sine = fastSinTurns(phase);
    s.cosine = fastSinTurns(phase + 0.25);
}

// The filtered, shaped saw of one slot at level a (sine and cos of its phase already turned).
double Sub::sawSample(Slot& s, double a) noexcept
{
    advancePhase(s.phase, s.increment);
    s.filterEnv *= s.filterEnvDecay;
    s.filter.setCoefficients(subSawCutoffHz(tone, s.filterEnv), 0.7142857142857143, sampleRate);
    const double lp = s.filter.process(blepSaw(s.phase, s.increment));
    if (!std::isfinite(lp + s.filter.ic1 + s.filter.ic2))
    {
        s.filter.reset();
        return 0.0;
    }
    return 1.8 * a * fastTanh((0.55 * s.sine + 0.75 * lp) * 1.4);
}

double Sub::renderSounding(int64_t t) noexcept
{
    return soundingSample(t);
}

// renderSounding's body, inline so that the block render keeps it in its own loop.
[[gnu::always_inline]] inline double Sub::soundingSample(int64_t t) noexcept
{
    double sineSum = 0.0, sawSum = 0.0;
    Slot* slot = slots;
    for (unsigned m = activeMask; m != 0; m >>= 1, ++slot)
    {
        Slot& s = *slot;
        if ((m & 1u) == 0 || t < s.start)
            continue;
        const int64_t d = t - s.start;
        double a;
        if (d < attackSamples)
        {
            a = 0.5 * static_cast<double>(d) / (0.005 * sampleRate);
        }
        else if (d >= s.length)
        {
            if (s.releaseLevel < 0.0)
                s.releaseLevel = 0.5 * s.env;
            s.releaseLevel *= releaseFactor;
            a = s.releaseLevel;
            if (a < 0.0001)
            {
                s.active = false;
                activeMask &= ~(1u << (slot - slots));
                continue;
            }
        }
        else
        {
            s.env *= s.envDecay;
            a = 0.5 * s.env;
        }

        if ((d & (resyncPeriod - 1)) == 0) // d >= 0
            resync(s, d);
        else
        {
            const double sn = s.sine, cs = s.cosine;
            s.sine = sn * s.turnCos + cs * s.turnSin;
            s.cosine = cs * s.turnCos - sn * s.turnSin;
        }
        if (s.saw)
            sawSum += sawSample(s, a);
        else
            sineSum += a * (s.sine * (1.0 + 0.5 * s.cosine)); // sin w + 0.25 sin 2w, as 2 sin w cos w
    }

    glideTone();
    if (tone >= 0.0001)
    {
        const double k = subToneDrive(tone);
        // The tone settles after its 50 ms glide: recompute its factors only while it moves.
        if (tone != toneCoefFor)
        {
            toneCoefFor = tone;
            toneCoef = 1.0 - std::exp(-twoPi * subToneLowpassHz(tone) / sampleRate);
            toneShapeGain = 0.6 / std::tanh(0.6 * k);
        }
        const double y = fastTanh(sineSum * k) * toneShapeGain;
        toneLowpass += (y - toneLowpass) * toneCoef;
        // With nothing left sounding, the low-pass tail ends once it is far below hearing.
        if (!std::isfinite(toneLowpass) || (activeMask == 0 && std::abs(toneLowpass) < 1e-12))
            toneLowpass = 0.0;
        sineSum = toneLowpass * tone + sineSum * (1.0 - tone);
    }
    else
    {
        toneLowpass = 0.0;
    }
    resting = activeMask == 0 && toneLowpass == 0.0;
    // Finite by construction: bounded levels and sines, and the saw's filter and the tone
    // low-pass are reset when they fail.
    return sineSum + sawSum;
}

void Sub::render(int64_t from, int n, double* out) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        if (rests())
        {
            std::fill(out + i, out + n, 0.0);
            return;
        }
        out[i] = soundingSample(from + i);
    }
}

int Sub::activeCount() const noexcept
{
    int n = 0;
    for (const Slot& s : slots)
        n += s.active ? 1 : 0;
    return n;
}
} // namespace talvek::dsp
