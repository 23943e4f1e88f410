#include "sound/Sub.h"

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
    toneLowpass = 0.0;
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
    s.saw = saw;
    s.start = time;
    s.length = std::max<int64_t>(lengthSamples, 0);
    s.phase = 0.0;
    s.increment = std::isfinite(frequencyHz) ? std::max(frequencyHz, 0.0) / sampleRate : 0.0;
    // A new note starts from full level with its own decay, filter envelope and clean filter.
    s.releaseLevel = -1.0;
    s.env = 1.0;
    s.envDecay = decaySeconds > 0.0 ? decayFactor(decaySeconds, sampleRate) : 1.0;
    s.filterEnv = 1.0;
    s.filterEnvDecay = filterSeconds > 0.0 ? decayFactor(filterSeconds, sampleRate) : 1.0;
    s.filter.reset();
}

double Sub::render(int64_t t) noexcept
{
    double sineSum = 0.0, sawSum = 0.0;
    for (Slot& s : slots)
    {
        if (!s.active || t < s.start)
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
                continue;
            }
        }
        else
        {
            s.env *= s.envDecay;
            a = 0.5 * s.env;
        }

        advancePhase(s.phase, s.increment);
        const double w = twoPi * s.phase;
        if (!s.saw)
        {
            sineSum += a * (std::sin(w) + 0.25 * std::sin(2.0 * w));
            continue;
        }
        s.filterEnv *= s.filterEnvDecay;
        s.filter.setCoefficients(subSawCutoffHz(tone, s.filterEnv), 0.7142857142857143, sampleRate);
        const double lp = s.filter.process(blepSaw(s.phase, s.increment));
        if (!std::isfinite(lp + s.filter.ic1 + s.filter.ic2))
        {
            s.filter.reset();
            continue;
        }
        sawSum += 1.8 * a * std::tanh((0.55 * std::sin(w) + 0.75 * lp) * 1.4);
    }

    tone += (toneTarget - tone) * toneSmoothing;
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
        const double y = std::tanh(sineSum * k) * toneShapeGain;
        toneLowpass += (y - toneLowpass) * toneCoef;
        if (!std::isfinite(toneLowpass))
            toneLowpass = 0.0;
        sineSum = toneLowpass * tone + sineSum * (1.0 - tone);
    }
    else
    {
        toneLowpass = 0.0;
    }
    const double out = sineSum + sawSum;
    return std::isfinite(out) ? out : 0.0;
}

int Sub::activeCount() const noexcept
{
    int n = 0;
    for (const Slot& s : slots)
        n += s.active ? 1 : 0;
    return n;
}
} // namespace talvek::dsp
