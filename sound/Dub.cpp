#include "sound/Dub.h"

#include <bit>

namespace talvek::dsp
{
template <class Math>
void BasicDub<Math>::setActive(int i, bool on) noexcept
{
    voices[i].active = on;
    const uint32_t bit = 1u << i;
    activeVoices = on ? activeVoices | bit : activeVoices & ~bit;
}

template <class Math>
void BasicDub<Math>::prepare(double sr) noexcept
{
    sampleRate = sr > 0.0 ? sr : 44100.0;
    holdSamples = static_cast<int64_t>(std::floor(0.006 * sampleRate));
    for (int i = 0; i < numVoices; ++i)
    {
        setActive(i, false);
        voices[i].filter.reset();
    }
}

template <class Math>
void BasicDub<Math>::silence() noexcept
{
    for (int i = 0; i < numVoices; ++i)
    {
        setActive(i, false);
        voices[i].amp = 0.0;
        voices[i].filter.reset();
    }
}

template <class Math>
void BasicDub<Math>::trigger(int64_t time, const int* notes, int count, double cutoff, double length) noexcept
{
    if (count < 1 || notes == nullptr)
        return;

    // A free voice, else the one that started first (lowest index among equal starts).
    int chosen = -1;
    for (int i = 0; i < numVoices && chosen < 0; ++i)
        if (!voices[i].active)
            chosen = i;
    if (chosen < 0)
    {
        chosen = 0;
        for (int i = 1; i < numVoices; ++i)
            if (voices[i].start < voices[chosen].start)
                chosen = i;
    }

    const double lengthSeconds = std::max(length, 0.0);
    const double sr = sampleRate;
    Voice& v = voices[chosen];
    setActive(chosen, true);
    v.start = time;
    v.length = chordVoiceSamples(lengthSeconds, attack, sr);
    v.attackSamples = static_cast<int64_t>(std::floor(attack * sr));
    v.damping = 1.0 / q;
    v.resoComp = chordResoComp(q);

    const int n = std::clamp(count, 1, maxNotes);
    v.saws.clear();
    for (int i = 0; i < n; ++i)
        v.saws.addNote(notes[i], chordFlat, chordSharp, sr, random);

    v.gain = 0.35 / n;
    v.cutoff = cutoff;
    v.envRange = std::max(std::min(envDepth * cutoff, 16000.0) - cutoff, 0.0);
    // Both decays follow the chord's length in seconds (not the voice's length in samples).
    v.envRangeDecay = decayFactor(chordEnvSeconds(lengthSeconds), sr);
    v.ampDecay = decayFactor(chordAmpSeconds(lengthSeconds), sr);
    v.amp = 1.0;
    v.filter.reset();
}

template <class Math>
void BasicDub<Math>::addNote(int note) noexcept
{
    int target = -1;
    for (int i = 0; i < numVoices; ++i)
        if (voices[i].active && (target < 0 || voices[i].start > voices[target].start))
            target = i;
    if (target < 0)
        return;
    Voice& v = voices[target];
    if (v.saws.size() > 2 * (maxNotes - 1))
        return;
    v.saws.addNote(note, chordFlat, chordSharp, sampleRate, random);
    v.gain = 0.35 / (v.saws.size() / 2);
}

template <class Math>
double BasicDub<Math>::renderActive(int64_t t) noexcept
{
    double out = 0.0;
    // Active voices in index order, the order their outputs are summed in.
    for (uint32_t pending = activeVoices; pending != 0; pending &= pending - 1)
    {
        const int i = std::countr_zero(pending);
        Voice& v = voices[i];
        if (t < v.start)
            continue;
        const int64_t d = t - v.start;
        if (d >= v.length)
        {
            setActive(i, false);
            continue;
        }

        double a;
        if (d < v.attackSamples)
        {
            a = static_cast<double>(d) / static_cast<double>(v.attackSamples);
        }
        else if (d < v.attackSamples + holdSamples)
        {
            a = 1.0;
        }
        else
        {
            v.amp *= v.ampDecay;
            a = v.amp;
        }

        // Filter coefficients every 8 samples: the envelope moves slowly next to the audio.
        if ((d & 7) == 0)
            v.filter.setCoefficients(v.cutoff + v.envRange, v.damping, sampleRate);
        v.envRange *= v.envRangeDecay;

        const double s = v.saws.next();
        const double y = v.filter.process(s * v.gain);
        if (!std::isfinite(y + v.filter.ic1 + v.filter.ic2))
        {
            v.filter.reset();
            continue;
        }
        out += a * y * v.resoComp;
    }
    return out;
}

template <class Math>
void BasicDub<Math>::clearFilters() noexcept
{
    for (Voice& v : voices)
        v.filter.reset();
}

template <class Math>
int BasicDub<Math>::activeCount() const noexcept
{
    return std::popcount(activeVoices);
}

template class BasicDub<ChordMath>;
template class BasicDub<ExactChordMath>;
} // namespace talvek::dsp
