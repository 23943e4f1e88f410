#pragma once
// A page that notes every event it is sent, for tests, fuzzing and talvek-host. It starts shown
// and loaded unless told otherwise.

#include "editor/PageEmitter.h"

#include <vector>

namespace talvek
{
class RecordingEmitter final : public PageEmitter
{
public:
    struct Event
    {
        juce::String name;
        juce::var payload;
    };

    explicit RecordingEmitter(bool shown = true, bool loadedAtStart = true) : visible(shown), loaded(loadedAtStart) {}

    void emit(const juce::Identifier& name, const juce::var& payload) override
    {
        if (sink)
            sink(name.toString(), payload);
        else
            events.push_back({ name.toString(), payload });
    }
    bool isVisible() const override { return visible; }
    bool isLoaded() const override { return loaded; }

    // The page finishes loading, as a web view reports it.
    void finishLoading()
    {
        loaded = true;
        if (onLoaded)
            onLoaded();
    }

    // Events by name, in the order they were sent.
    std::vector<juce::var> payloadsOf(const juce::String& name) const
    {
        std::vector<juce::var> out;
        for (const auto& e : events)
            if (e.name == name)
                out.push_back(e.payload);
        return out;
    }
    int count(const juce::String& name) const { return int(payloadsOf(name).size()); }

    bool visible, loaded;
    std::vector<Event> events;
    // When set, takes each event in place of the list (talvek-host writes them out as they come).
    std::function<void(const juce::String&, const juce::var&)> sink;
};
} // namespace talvek
