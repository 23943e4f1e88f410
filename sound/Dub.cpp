#include "sound/Dub.h"

#include <algorithm>
#include <bit>

namespace talvek::dsp
{
namespace
{
// The same pointer, opaque to the optimiser: it then stays in a register, where GCC would
// otherwise work index x sizeof(Voice) out again at every use (a dozen instructions a voice).
template <class T>
T* pinned(T* p) noexcept
{
    asm("" : "+r"(p));
    return p;
}
} // namespace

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
    v.decayFrom = v.attackSamples + holdSamples;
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
    if constexpr (Math::sweepPerUpdate)
    {
        const double two = v.envRangeDecay * v.envRangeDecay, four = two * two;
        v.envRangeDecay = four * four;
    }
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

// Out of line: the rest of the voice's sample keeps its registers.
template <class Math>
[[gnu::noinline]] void BasicDub<Math>::updateFilter(Voice& v, double sr) noexcept
{
    v.filter.setWarped(Math::tan(SvfLowPass::warpAngle(v.cutoff + v.envRange, sr)), v.damping);
    if constexpr (Math::sweepPerUpdate)
        v.envRange *= v.envRangeDecay;
}

// One sample of a sounding voice, d samples after its start: what it adds to the sum.
template <class Math>
inline double BasicDub<Math>::stepVoice(Voice& v, int64_t d, double sr) noexcept
{
    double a;
    if (d >= v.decayFrom)
    {
        v.amp *= v.ampDecay;
        a = v.amp;
    }
    else if (d < v.attackSamples)
    {
        a = static_cast<double>(d) / static_cast<double>(v.attackSamples);
    }
    else
    {
        a = 1.0;
    }

    // Filter coefficients every 8 samples: the envelope moves slowly next to the audio.
    if ((d & 7) == 0)
        updateFilter(v, sr);
    if constexpr (!Math::sweepPerUpdate)
        v.envRange *= v.envRangeDecay;

    const double y = v.filter.process(v.saws.next() * v.gain);
    return a * y * v.resoComp;
}

template <class Math>
double BasicDub<Math>::renderActive(int64_t t) noexcept
{
    return activeSample(t);
}

// Voice by voice over the whole block, each added into every sample in index order: the same
// sums as sample by sample. A voice whose filter goes non-finite is cleared and left out of
// that sample, as renderActive does (its output is non-finite exactly when its state is).
template <class Math>
void BasicDub<Math>::render(int64_t from, int n, double* out) noexcept
{
    std::fill(out, out + n, 0.0);
    const double sr = sampleRate;
    for (uint32_t pending = activeVoices; pending != 0; pending &= pending - 1)
    {
        const int index = std::countr_zero(pending);
        Voice& v = *pinned(voices + index);
        for (int i = 0; i < n; ++i)
        {
            const int64_t d = from + i - v.start;
            if (static_cast<uint64_t>(d) >= static_cast<uint64_t>(v.length))
            {
                if (d < 0)
                    continue;
                setActive(index, false);
                break;
            }
            const double part = stepVoice(v, d, sr);
            if (!std::isfinite(part) && !std::isfinite(v.filter.ic1 + v.filter.ic2))
            {
                v.filter.reset();
                continue;
            }
            out[i] += part;
        }
    }
}

// renderActive's body, inline so that the block render keeps it in its own loop.
template <class Math>
[[gnu::always_inline]] inline double BasicDub<Math>::activeSample(int64_t t) noexcept
{
    double out = 0.0;
    double parts[numVoices]; // what each voice adds, for the rare sample that drops one
    const double sr = sampleRate;
    // Active voices in index order, the order their outputs are summed in.
    for (uint32_t pending = activeVoices; pending != 0; pending &= pending - 1)
    {
        const int i = std::countr_zero(pending);
        Voice& v = *pinned(voices + i);
        const int64_t d = t - v.start;
        // One unsigned test for "not started yet" (d < 0) and "over".
        if (static_cast<uint64_t>(d) >= static_cast<uint64_t>(v.length))
        {
            if (d >= 0)
                setActive(i, false);
            continue;
        }
        const double part = stepVoice(v, d, sr);
        parts[i] = part;
        out += part;
    }
    // A voice whose filter went non-finite is cleared and left out of this sample. Its
    // output, and so the sum, is then non-finite too: a non-finite state reaches the output
    // through every path of the filter.
    if (!std::isfinite(out))
        out = dropNonFinite(parts, t);
    return out;
}

template <class Math>
double BasicDub<Math>::dropNonFinite(const double* parts, int64_t t) noexcept
{
    // The voices rendered this sample: those still active that have started.
    double out = 0.0;
    for (uint32_t pending = activeVoices; pending != 0; pending &= pending - 1)
    {
        const int i = std::countr_zero(pending);
        Voice& v = voices[i];
        if (t < v.start)
            continue;
        // The output is non-finite exactly when the new state is (it feeds the state).
        if (!std::isfinite(v.filter.ic1 + v.filter.ic2))
        {
            v.filter.reset();
            continue;
        }
        out += parts[i];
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
