// Keyboard play and root input. Audio thread; nothing here allocates or waits.
#include "processor/KeyboardInput.h"

#include "sound/Acid303.h"
#include "sound/Dub.h"
#include "sound/Synth.h"

#include <algorithm>
#include <cmath>

namespace talvek
{
void KeyboardInput::followSwitch(int64_t time) noexcept
{
    const bool m = isOn(cache.midiPlay);
    if (m == keys.midiPlayState)
        return;
    synth.acidOff(time);
    // With the list empty, the later release of a key still held down finds no sounding key and
    // changes nothing.
    keys.heldCount = 0;
    keys.lastChordTime = -1;
    keys.midiPlayState = m;
}

bool KeyboardInput::play(const juce::MidiMessage& m, bool mappedNote, int64_t time, double sampleRate) noexcept
{
    if (m.isNoteOnOrOff())
    {
        if (mappedNote)
            return false;
        note(m, time, sampleRate);
        return true;
    }
    if (m.isController() && (m.getControllerNumber() == 120 || m.getControllerNumber() == 123))
    {
        keys.heldCount = 0;
        synth.acidOff(time);
        return true;
    }
    return false;
}

void KeyboardInput::note(const juce::MidiMessage& m, int64_t t, double sampleRate) noexcept
{
    const int key = m.getNoteNumber();
    if (m.getChannel() == 2)
    {
        // Releases on this channel are ignored: a chord's length comes from its decay setting.
        if (!m.isNoteOn())
            return;
        // Keys struck within 30 ms of a chord's first key join that chord.
        if (keys.lastChordTime >= 0 && t - keys.lastChordTime < juce::int64(0.03 * sampleRate))
        {
            // lastChordTime stays at the first key, so joining keys do not extend the window. At
            // 48000 Hz it is 1440 samples: a key 1000 samples after the first joins, one 2000
            // after it strikes a new chord.
            synth.dub.addNote(key);
            return;
        }
        const double cutoff = dsp::chordCutoffHz(double(load(cache.dubCutoff)));
        const double decay = double(load(cache.dubDecay)) * 1.4 + 0.08;
        const int notes[1] = { key };
        synth.dub.trigger(t, notes, 1, cutoff, decay);
        keys.lastChordTime = t;
        return;
    }

    // The acid voice as a monophonic line with last-note priority.
    const double cutoff = dsp::acidCutoffHz(double(load(cache.cutoff)));
    auto& held = keys.heldNotes;
    // The sounding key has to be read before the loop removes the incoming one, or a release could
    // not tell whether it ended the sounding note.
    const int top = keys.heldCount > 0 ? held[size_t(keys.heldCount - 1)] : -1;
    int kept = 0;
    // Drops the key and keeps the others in order, so a key struck again moves to the newest place
    // instead of appearing twice.
    for (int i = 0; i < keys.heldCount; ++i)
        if (held[size_t(i)] != key)
            held[size_t(kept++)] = held[size_t(i)];
    keys.heldCount = kept;

    if (!m.isNoteOn())
    {
        // With 60 then 64 held, releasing 60 leaves 64 sounding; releasing 64 instead goes back to
        // 60.
        if (key != top)
            return;
        if (keys.heldCount > 0)
            synth.acidOn(t, held[size_t(keys.heldCount - 1)], false, true, cutoff); // legato return
        else
            synth.acidOff(t);
        return;
    }
    // Counted after the removal above, so striking the only held key again does not slide.
    const bool slide = keys.heldCount > 0;
    if (keys.heldCount < int(held.size()))
        held[size_t(keys.heldCount++)] = key;
    synth.acidOn(t, key, m.getVelocity() >= 100, slide, cutoff);
}

int KeyboardInput::rootKey(int key, bool running) noexcept
{
    const int r = key % 12;
    if (!running)
    {
        stoppedRoot = r;
        return r;
    }
    // A later key before the bar replaces the one waiting.
    pendingRoot = r;
    return -1;
}
} // namespace talvek
