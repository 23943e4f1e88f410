#pragma once
// Change gestures as the host must see them: begun and ended in pairs, one open at a time per
// parameter, whatever the page sends. A page closed mid-drag never sends the end, and the host
// would go on recording touch or latch automation: the guard ends every gesture it still holds
// open when the editor goes. Message thread only.

#include "processor/HostGestures.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace talvek
{
class GestureGuard
{
public:
    // The page's gestures among all the host sees: a value the instrument itself sends while the
    // page drags goes into the page's gesture.
    explicit GestureGuard(HostGestures& host) : host(host) {}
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
    HostGestures& host;
    std::vector<juce::AudioProcessorParameter*> open; // the page's: a drag or two
};
} // namespace talvek
