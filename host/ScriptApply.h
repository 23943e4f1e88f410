#pragma once
// Applies one render-script event to the processor between blocks (the commands that play a
// script share it).

#include <juce_audio_processors/juce_audio_processors.h>

#include "host/RenderScript.h"

class TalvekProcessor;

// The processor's millisecond clock in a scripted run: the rendered time, rounded down.
inline juce::uint32 renderedMs(juce::int64 sample, double sampleRate)
{
    return juce::uint32(juce::int64(double(sample) * 1000.0 / sampleRate));
}

// False with a message on stderr, prefixed by command, for an event the processor cannot take.
// inProcess is the instance itself or, for a bundle, the in-process processor beside it; own is
// null for a bundle. A MIDI event goes into midi at its offset from blockStart.
bool applyScriptEvent(const char* command, juce::AudioProcessor& p, TalvekProcessor& inProcess, TalvekProcessor* own,
                      ScriptedPlayHead* head, const ScriptEvent& e, juce::MidiBuffer& midi, juce::int64 blockStart);
