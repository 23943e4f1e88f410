#pragma once
// Where the editor's events to the page go. The plug-in's is the web view; tests, fuzzing and
// talvek-host put a recorder there, so every push and handler runs the same without a display.

#include <juce_core/juce_core.h>

#include <functional>

namespace talvek
{
class PageEmitter
{
public:
    virtual ~PageEmitter() = default;

    // Hands one event to the page; the editor calls it only while the page is loaded and shown.
    virtual void emit(const juce::Identifier& name, const juce::var& payload) = 0;
    // Whether the page is shown: events sent while it is hidden are dropped, not queued.
    virtual bool isVisible() const = 0;
    // Whether the page itself (not the blank page a web view starts on) has finished loading.
    // Before that the page has no listeners, and whatever is sent is lost.
    virtual bool isLoaded() const = 0;

    // Set by the editor: called once when the page has finished loading.
    std::function<void()> onLoaded;
};
} // namespace talvek
