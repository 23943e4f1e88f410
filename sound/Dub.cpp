#include "sound/Dub.h"

#include "sound/ChordOsc.h"

namespace talvek::dsp
{
void Dub::prepare(double sr) noexcept
{
    sampleRate = sr > 0.0 ? sr : 44100.0;
    holdSamples = static_cast<int64_t>(std::floor(0.006 * sampleRate));
    for (Voice& v : voices)
    {
        v.active = false;
        v.filter.reset();
    }
}

void Dub::silence() noexcept
{
    for (Voice& v : voices)
    {
        v.active = false;
        v.amp = 0.0;
        v.filter.reset();
    }
}

void Dub::trigger(int64_t time, const int* notes, int count, double cutoff, double length) noexcept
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
    v.active = true;
    v.start = time;
    v.length = chordVoiceSamples(lengthSeconds, attack, sr);
    v.attackSamples = static_cast<int64_t>(std::floor(attack * sr));
    v.damping = 1.0 / q;
    v.resoComp = chordResoComp(q);

    const int n = std::clamp(count, 1, maxNotes);
    v.oscCount = 2 * n;
    for (int i = 0; i < n; ++i)
        setNotePair(v.phase, v.increment, i, notes[i], chordFlat, chordSharp, sr, random);

    v.gain = 0.35 / n;
    v.cutoff = cutoff;
    v.envRange = std::max(std::min(envDepth * cutoff, 16000.0) - cutoff, 0.0);
    // Both decays follow the chord's length in seconds (not the voice's length in samples).
    v.envRangeDecay = decayFactor(chordEnvSeconds(lengthSeconds), sr);
    v.ampDecay = decayFactor(chordAmpSeconds(lengthSeconds), sr);
    v.amp = 1.0;
    v.filter.reset();
}

void Dub::addNote(int note) noexcept
{
    int target = -1;
    for (int i = 0; i < numVoices; ++i)
        if (voices[i].active && (target < 0 || voices[i].start > voices[target].start))
            target = i;
    if (target < 0)
        return;
    Voice& v = voices[target];
    if (v.oscCount > 2 * (maxNotes - 1))
        return;
    setNotePair(v.phase, v.increment, v.oscCount / 2, note, chordFlat, chordSharp, sampleRate, random);
    v.oscCount += 2;
    v.gain = 0.35 / (v.oscCount / 2);
}

double Dub::render(int64_t t) noexcept
{
    double out = 0.0;
    for (Voice& v : voices)
    {
        if (!v.active || t < v.start)
            continue;
        const int64_t d = t - v.start;
        if (d >= v.length)
        {
            v.active = false;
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
        if (d % 8 == 0)
            v.filter.setCoefficients(v.cutoff + v.envRange, v.damping, sampleRate);
        v.envRange *= v.envRangeDecay;

        const double s = sumSaws(v.phase, v.increment, v.oscCount);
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

void Dub::clearFilters() noexcept
{
    for (Voice& v : voices)
        v.filter.reset();
}

int Dub::activeCount() const noexcept
{
    int n = 0;
    for (const Voice& v : voices)
        n += v.active ? 1 : 0;
    return n;
}
} // namespace talvek::dsp
