#pragma once
// Change gestures as the host must see them: begun and ended in pairs, one open at a time per
// parameter, whatever the page sends. A page closed mid-drag never sends the end, and the host
// would go on recording touch or latch automation: the guard ends every gesture it still holds
// open when the editor goes. Message thread only.

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace talvek
{
class GestureGuard
{
public:
    GestureGuard() = default;
    ~GestureGuard() { endAll(); }
    GestureGuard(const GestureGuard&) = delete;
    GestureGuard& operator=(const GestureGuard&) = delete;

    // Begins a gesture on p unless one is open, or ends the open one; a begin while open and an
    // end while closed change nothing.
    void set(juce::AudioProcessorParameter& p, bool on);
    // Ends every gesture still open.
    void endAll();

    bool isOpen(const juce::AudioProcessorParameter& p) const;

private:
    std::vector<juce::AudioProcessorParameter*> open; // a handful at most: a drag or two
};
} // namespace talvek
