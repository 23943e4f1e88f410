#include "sound/Pad.h"

#include "sound/ChordOsc.h"

namespace talvek::dsp
{
void Pad::prepare(double sr) noexcept
{
    sampleRate = sr > 0.0 ? sr : 44100.0;
    attackFactor = decayFactor(0.45, sampleRate);
    releaseFactor = decayFactor(0.6, sampleRate);
    silence();
}

void Pad::silence() noexcept
{
    for (Slot& s : slots)
    {
        s.count = 0;
        s.level = s.target = 0.0;
        s.start = -1;
        s.release = -1;
    }
    filter.reset();
}

bool Pad::holds(const int* notes, int count) const noexcept
{
    const Slot& s = slots[current];
    const int n = std::clamp(count, 0, maxNotes);
    if (s.target <= 0.0 || s.release >= 0 || s.count != n)
        return false;
    for (int i = 0; i < n; ++i)
        if (s.notes[i] != notes[i])
            return false;
    return true;
}

bool Pad::setChord(int64_t time, const int* notes, int count, double cutoffHz) noexcept
{
    if (count < 1 || notes == nullptr || holds(notes, count))
        return false;
    slots[current].release = time;
    current = 1 - current;
    Slot& s = slots[current];
    s.count = std::min(count, maxNotes);
    for (int i = 0; i < s.count; ++i)
    {
        s.notes[i] = notes[i];
        setNotePair(s.phase, s.increment, i, notes[i], padFlat, padSharp, sampleRate, random);
    }
    s.target = 1.0;
    s.start = time;
    s.release = -1;
    baseCutoff = cutoffHz;
    return true;
}

void Pad::releaseAll(int64_t time) noexcept
{
    for (Slot& s : slots)
        if (!s.isSilent())
            s.release = time;
}

double Pad::render(int64_t t) noexcept
{
    double sum = 0.0;
    bool any = false;
    for (Slot& s : slots)
    {
        if (s.isSilent())
            continue;
        if (s.release >= 0 && t >= s.release)
        {
            s.target = 0.0;
            s.release = -1;
        }
        if (t < s.start)
            continue;
        if (s.level < s.target)
            s.level = s.target + (s.level - s.target) * attackFactor;
        else
            s.level *= releaseFactor;
        if (s.target == 0.0 && s.level < 0.00001)
        {
            s.level = 0.0;
            continue;
        }
        any = true;
        sum += s.level * sumSaws(s.phase, s.increment, 2 * s.count) * 0.3
            / static_cast<double>(std::max(s.count, 1));
    }

    lfoPhase += 0.07 / sampleRate;
    if (lfoPhase >= 1.0)
        lfoPhase -= 1.0;
    const bool refresh = counter % 16 == 0;
    ++counter;

    // Nothing sounding and the filter has rung out: skip it.
    if (!any && std::abs(filter.ic1) + std::abs(filter.ic2) < 1e-12)
    {
        filter.reset();
        return 0.0;
    }
    if (refresh)
    {
        double fc = baseCutoff * std::exp2(0.5 * std::sin(twoPi * lfoPhase));
        fc = std::min(fc, 0.45 * sampleRate);
        if (!(fc >= 40.0))
            fc = 40.0;
        filter.setCoefficients(fc, 1.25, sampleRate);
    }
    const double y = filter.process(sum);
    if (!std::isfinite(y + filter.ic1 + filter.ic2))
    {
        filter.reset();
        return 0.0;
    }
    return y;
}
} // namespace talvek::dsp
