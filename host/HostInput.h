#pragma once
// What a host feeds a plug-in besides audio: parameter values set the way the plug-in wrappers
// set them, random automation, and MIDI notes that always end.

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

// A wrapper stores the value and then tells the parameter's listeners (the processor's parameter
// tree among them), without a change gesture.
inline void hostSets(juce::AudioProcessorParameter& p, float normalised)
{
    p.setValue(normalised);
    p.sendValueChangedMessageToListeners(normalised);
}

// The parameters a host automates: a VST3 plug-in also lists its MIDI controllers as parameters
// that hosts do not automate and that are no part of its state.
inline juce::Array<juce::AudioProcessorParameter*> automatable(const juce::AudioProcessor& p)
{
    juce::Array<juce::AudioProcessorParameter*> list;
    for (auto* param : p.getParameters())
        if (param->isAutomatable())
            list.add(param);
    return list;
}

// A random normalised value that lands on a step of a discrete parameter, and often on an end of
// a continuous one (where faults hide).
// A host's view of an integer parameter need not call it discrete (JUCE's own integer parameter
// does not), so the step count decides.
inline bool isStepped(const juce::AudioProcessorParameter& p)
{
    const int steps = p.getNumSteps();
    return steps > 1 && steps <= 4096;
}

inline float randomValueFor(const juce::AudioProcessorParameter& p, juce::Random& rng)
{
    const int steps = p.getNumSteps();
    if (isStepped(p))
        return float(rng.nextInt(steps)) / float(steps - 1);
    const int pick = rng.nextInt(10);
    return pick == 0 ? 0.0f : pick == 1 ? 1.0f : rng.nextFloat();
}

// Host MIDI input of short notes on channels 1 and 2, at most four held at once; every note-on
// gets its note-off, and release() ends whatever is held.
class NoteFeeder
{
public:
    explicit NoteFeeder(juce::uint32 seed) : rng(juce::int64(seed)) {}

    // Adds this block's events; `every` is the mean gap between note-ons in samples.
    void fill(juce::MidiBuffer& midi, int n, int every)
    {
        for (int i = 0; i < n; ++i)
        {
            for (auto& h : held)
                if (h.left > 0 && --h.left == 0)
                    midi.addEvent(juce::MidiMessage::noteOff(h.channel, h.note), i);
            if (rng.nextInt(juce::jmax(1, every)) != 0)
                continue;
            const Held next { 1 + rng.nextInt(2), 36 + rng.nextInt(48), 1 + rng.nextInt(juce::jmax(1, every * 2)) };
            if (isHeld(next.channel, next.note))
                continue;
            for (auto& h : held)
                if (h.left == 0)
                {
                    h = next;
                    midi.addEvent(juce::MidiMessage::noteOn(h.channel, h.note, juce::uint8(1 + rng.nextInt(127))), i);
                    break;
                }
        }
    }

    void release(juce::MidiBuffer& midi)
    {
        for (auto& h : held)
            if (h.left > 0)
            {
                midi.addEvent(juce::MidiMessage::noteOff(h.channel, h.note), 0);
                h.left = 0;
            }
    }

private:
    bool isHeld(int channel, int note) const
    {
        for (const auto& h : held)
            if (h.left > 0 && h.channel == channel && h.note == note)
                return true;
        return false;
    }

    struct Held
    {
        int channel = 1, note = 60, left = 0; // samples until its note-off; 0 = free
    };
    juce::Random rng;
    std::array<Held, 4> held {};
};
