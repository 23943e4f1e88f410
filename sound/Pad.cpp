/*
 * Plays chords in two alternating slots. setChord stamps a release time on the current slot and a
 * start time on the other; awakeSample acts on those times sample by sample, moves the levels and
 * sums the saws into one shared filter. With the counted LFO, a pad whose slots are silent and
 * whose filter has rung out skips all this until the next setChord. prepare must run first to set
 * the envelope factors.
 */
#include "sound/Pad.h"

#include <algorithm>

namespace talvek::dsp
{
template <class Math>
void BasicPad<Math>::prepare(double sr) noexcept
{
    if constexpr (Math::countedLfo)
    {
        // The LFO carries on from where it is at the old rate.
        lfoPhase = lfoPhaseAt(counter);
        lfoFrom = counter;
    }
    sampleRate = sr > 0.0 ? sr : 44100.0;
    // Changed only after lfoPhaseAt has folded the old rate into lfoPhase.
    lfoIncrement = 0.07 / sampleRate;
    attackFactor = decayFactor(0.45, sampleRate);
    releaseFactor = decayFactor(0.6, sampleRate);
    silence();
}

template <class Math>
void BasicPad<Math>::silence() noexcept
{
    for (Slot& s : slots)
    {
        s.count = 0;
        s.saws.clear();
        s.level = s.target = 0.0;
        s.start = -1;
        s.release = -1;
    }
    filter.reset();
    resting = true;
}

template <class Math>
bool BasicPad<Math>::holds(const int* notes, int count) const noexcept
{
    const Slot& s = slots[current];
    const int n = std::clamp(count, 0, maxNotes);
    // A current slot that is being released does not hold its chord, so the same notes start
    // again.
    if (s.target <= 0.0 || s.release >= 0 || s.count != n)
        return false;
    for (int i = 0; i < n; ++i)
        if (s.notes[i] != notes[i])
            return false;
    return true;
}

template <class Math>
bool BasicPad<Math>::setChord(int64_t time, const int* notes, int count, double cutoffHz) noexcept
{
    if (count < 1 || notes == nullptr || holds(notes, count))
        return false;
    slots[current].release = time;
    current = 1 - current;
    Slot& s = slots[current];
    s.count = std::min(count, maxNotes);
    s.noteCount = static_cast<double>(std::max(s.count, 1));
    s.saws.clear();
    for (int i = 0; i < s.count; ++i)
    {
        s.notes[i] = notes[i];
        s.saws.addNote(notes[i], padFlat, padSharp, sampleRate, random);
    }
    // The level is not cleared: a slot still fading rises from where it stands.
    s.target = 1.0;
    s.start = time;
    s.release = -1;
    baseCutoff = cutoffHz;
    resting = false;
    return true;
}

template <class Math>
void BasicPad<Math>::releaseAll(int64_t time) noexcept
{
    // A release on a silent slot would make it count as sounding, and a resting pad would never
    // clear it.
    for (Slot& s : slots)
        if (!s.isSilent())
            s.release = time;
}

template <class Math>
double BasicPad<Math>::lfoPhaseAt(int64_t count) const noexcept
{
    const double x = lfoPhase + static_cast<double>(count - lfoFrom) * lfoIncrement;
    return x - std::floor(x);
}

template <class Math>
double BasicPad<Math>::renderAwake(int64_t t) noexcept
{
    return awakeSample(t);
}

template <class Math>
void BasicPad<Math>::render(int64_t from, int n, double* out) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        if (rests())
        {
            counter += n - i; // what each call at rest does
            std::fill(out + i, out + n, 0.0);
            return;
        }
        out[i] = awakeSample(from + i);
    }
}

// renderAwake's body, inline so that the block render keeps it in its own loop.
template <class Math>
[[gnu::always_inline]] inline double BasicPad<Math>::awakeSample(int64_t t) noexcept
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
        // The exponential fall only creeps towards 0; this cut makes isSilent true, which resting
        // needs.
        if (s.target == 0.0 && s.level < 0.00001)
        {
            s.level = 0.0;
            continue;
        }
        any = true;
        sum += s.level * s.saws.next() * 0.3 / s.noteCount;
    }

    if constexpr (!Math::countedLfo)
    {
        lfoPhase += lfoIncrement;
        if (lfoPhase >= 1.0)
            lfoPhase -= 1.0;
    }
    const bool refresh = (counter & 15) == 0;
    const int64_t rendered = ++counter;

    // Nothing sounding and the filter has rung out: skip it, and rest once both slots are done.
    if (!any && std::abs(filter.ic1) + std::abs(filter.ic2) < 1e-12)
    {
        filter.reset();
        // A chord set for a later sample leaves any false but its target at 1; resting on any
        // alone would mean it never starts.
        resting = slots[0].isSilent() && slots[1].isSilent();
        return 0.0;
    }
    if (refresh)
    {
        // The count includes this sample, as the per-sample form has already advanced lfoPhase for
        // it.
        const double lfo = Math::countedLfo ? lfoPhaseAt(rendered) : lfoPhase;
        // Half an octave either way: 400 Hz moves between about 283 and 566 Hz.
        double fc = baseCutoff * std::exp2(0.5 * std::sin(twoPi * lfo));
        fc = std::min(fc, 0.45 * sampleRate);
        // Negated so that a NaN cutoff also becomes 40.
        if (!(fc >= 40.0))
            fc = 40.0;
        filter.setWarped(Math::tan(SvfLowPass::warpAngle(fc, sampleRate)), 1.25);
    }
    const double y = filter.process(sum);
    // One non-finite term makes the whole sum non-finite. Only the filter is cleared; the slots
    // play on.
    if (!std::isfinite(y + filter.ic1 + filter.ic2))
    {
        filter.reset();
        return 0.0;
    }
    return y;
}

// The out-of-line member bodies are visible only here, so a Math used elsewhere needs its line.
template class BasicPad<ChordMath>;
template class BasicPad<ExactChordMath>;
} // namespace talvek::dsp
