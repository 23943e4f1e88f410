#pragma once
// Change gestures as the host sees them, whoever begins them: at most one open per parameter.
// The page holds one open while a knob is dragged; the instrument's own changes (a preset or a
// slot landing, a MIDI-learned controller, a project load) hand the host one value each. Such a
// value inside a drag goes into the open gesture: a gesture of its own would nest a second begin,
// and the host would take its end for the end of the drag. Message thread only.

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace talvek
{
class HostGestures
{
public:
    // Begins a gesture on p; false, doing nothing, when one is open.
    bool begin(juce::AudioProcessorParameter& p);
    // Ends the open gesture on p; false, doing nothing, when none is.
    bool end(juce::AudioProcessorParameter& p);
    bool isOpen(const juce::AudioProcessorParameter& p) const;

    // One value from the instrument to the host: a gesture of its own, or inside the open one.
    void tell(juce::AudioProcessorParameter& p, float normalised);

private:
    std::vector<const juce::AudioProcessorParameter*> open; // a drag or two at a time
};
} // namespace talvek
