#pragma once
// Looks at the page inside a real web view through evaluateJavascript, as a person would: waits
// for the page to load, then checks what it shows and that an action sent from it comes back.
// Each step runs on the message thread; the results arrive through the view's callbacks.

#include <juce_gui_extra/juce_gui_extra.h>

#include <functional>
#include <memory>
#include <vector>

namespace talvek::smoke
{
struct Check
{
    juce::String name;
    bool ok = false;
    juce::String seen;
};

// One event the page sent, as the editor's hook saw it, with the message thread's clock (ms).
struct PageEvent
{
    juce::String name;
    juce::var payload;
    double ms = 0.0;
};
using PageEventLog = std::vector<PageEvent>;

struct Verdict
{
    bool loaded = false;
    double loadSeconds = -1.0;    // from the window showing to the page having loaded
    double storeToSizeMs = -1.0;  // from the page's first event to its window size request
    juce::Array<Check> checks;
    juce::String problem; // why the run stopped early, empty when it did not
    double frameRate = -1.0; // animation frames a second the web view gave the page: a figure, no check

    bool allHold() const;
    // One JSON line: {"ok", "loadSeconds", "storeToSizeMs", "frameRate", "checks": {name: {"ok",
    // "seen"}}, "problem"}.
    juce::String toJsonLine() const;
};

// The checks on what the page reports about itself, given the JSON text the probe's script
// returns (its keys "keys", "title", "background", "fonts").
juce::Array<Check> checkPageReport(const juce::String& reportJson);

// Whether the probe's round trip saw the seed it sent come back in an "engine" event.
Check checkSeedEcho(const juce::String& seenJson, int seedSent);

// The seed the round trip sends: one the fresh instance's default is not.
constexpr int probeSeed = 4242;

class PageProbe : private juce::Timer
{
public:
    // Finds the web view inside editor (it is made when the editor first shows) and reports once.
    // events is what the editor's hook records of the page's events; the Studio view's
    // expectations come from studioLayout, and the screenshot goes to shot.
    PageProbe(juce::Component& editor, std::shared_ptr<const PageEventLog> events, juce::File studioLayout,
              juce::File shot, double timeoutSeconds, std::function<void(const Verdict&)> done);
    ~PageProbe() override;

private:
    enum class Stage
    {
        findView,
        waitForLoad,
        checkPage,
        sendSeed,
        waitForEcho,
        checkLayout,
        waitForHeader,
        screenshot,
        finished
    };

    void timerCallback() override;
    void ask(const juce::String& script, std::function<void(const juce::String&)> then);
    void finish(const juce::String& problem = {});
    double elapsed() const;

    juce::Component& editor;
    const std::shared_ptr<const PageEventLog> events;
    const juce::File studioLayout, shot;
    juce::WebBrowserComponent* view = nullptr;
    const double timeoutSeconds;
    std::function<void(const Verdict&)> done;
    Stage stage = Stage::findView;
    bool waiting = false;
    double startMs = 0.0, echoStartMs = 0.0, headerStartMs = 0.0;
    Verdict verdict;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};
} // namespace talvek::smoke
