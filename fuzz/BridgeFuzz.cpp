// Fuzzes the page's side of the bridge: the input is lines, each an event index (0 to 8, the
// nine page events in their order) and a JSON payload ("4 {\"op\":\"regen\"}"), or "tick N"
// (N editor ticks, at most 4, each after two housekeeping ticks), or "run"/"stop" (the
// transport flag the actions read). The editor talks to a recording page. What must hold
// whatever the page sends: every event back is one of the ten with an object payload, a
// parameter push names a host parameter with a value in its range, every parameter stays within
// 0..1, the UI store keeps text values under non-empty keys, change gestures reach the host in
// pairs, a few ticks with nothing new fall quiet, and the editor's end closes every gesture
// still open.
#include "editor/RecordingEmitter.h"
#include "editor/RecordingDesktop.h"
#include "editor/RecordingLauncher.h"
#include "editor/TalvekEditor.h"
#include "fuzz/ProcessorFuzz.h"
#include "state/JsonText.h"
#include "state/VarRead.h"
#include "tests/support/FreshHome.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>

#define check(ok) checkAt((ok), #ok, __LINE__)

namespace
{
void checkAt(bool ok, const char* what, int line)
{
    if (ok)
        return;
    std::fprintf(stderr, "BridgeFuzz.cpp:%d: broken: %s\n", line, what);
    std::abort();
}

const std::set<juce::String> nativeEvents { "engine", "map",     "levels", "param",   "record",  "state",
                                            "slotfile", "window", "project", "projects", "midi" };

// The host's view of change gestures: one open at a time per parameter, each begin ended.
struct GestureWatch final : juce::AudioProcessorListener
{
    std::vector<bool> open;

    void audioProcessorParameterChanged(juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int index) override
    {
        check(index >= 0 && size_t(index) < open.size() && !open[size_t(index)]);
        open[size_t(index)] = true;
    }
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int index) override
    {
        check(index >= 0 && size_t(index) < open.size() && open[size_t(index)]);
        open[size_t(index)] = false;
    }
    bool anyOpen() const { return std::find(open.begin(), open.end(), true) != open.end(); }
};

void checkEvents(TalvekProcessor& proc, const talvek::RecordingEmitter& page, size_t from)
{
    for (size_t i = from; i < page.events.size(); ++i)
    {
        const auto& e = page.events[i];
        check(nativeEvents.count(e.name) == 1);
        check(talvek::isJsonObject(e.payload));
        // What the page reads back must be JSON (the engine view's text is the action fuzzer's
        // to check: the same builder, and the costliest text here).
        if (e.name != "engine" && e.name != "state")
            check(talvek::isJsonObject(talvek::parseJson(juce::JSON::toString(e.payload, true))));
        if (e.name != "param")
            continue;
        auto* p = dynamic_cast<juce::RangedAudioParameter*>(proc.parameters.getParameter(e.payload["id"].toString()));
        check(p != nullptr);
        const double v = double(e.payload["value"]);
        const auto& range = p->getNormalisableRange();
        check(std::isfinite(v) && v >= range.start && v <= range.end);
    }
}

void checkInstrument(TalvekProcessor& proc)
{
    for (auto* p : proc.getParameters())
    {
        const float v = p->getValue();
        check(std::isfinite(v) && v >= 0.0f && v <= 1.0f);
    }
    const juce::ScopedLock lock(proc.uiState.uiStoreLock);
    for (const auto& entry : proc.uiState.uiStore->getProperties())
    {
        check(entry.name.toString().isNotEmpty());
        check(entry.value.isString());
    }
}

void tick(TalvekProcessor& proc, TalvekEditor& editor)
{
    proc.timerCallback();
    proc.timerCallback();
    editor.timerCallback();
}

// Back to the instrument every input starts from: the engine, the parameters' defaults, an
// empty UI store and MIDI map, no learn.
void reset(TalvekProcessor& proc)
{
    talvek::fuzz::freshEngine(proc);
    proc.sequencer.setRunning(false);
    for (auto* p : proc.getParameters())
        p->setValueNotifyingHost(p->getDefaultValue());
    {
        const juce::ScopedLock lock(proc.uiState.uiStoreLock);
        proc.uiState.uiStore = new juce::DynamicObject();
    }
    for (auto& code : proc.mapState.midiMap)
        code.store(-1);
    proc.learnEvent("off", {});
}
} // namespace

// The editor's files (the standalone library, the MIDI files a "save" stores) go under HOME's
// Music folder: the fuzzer gets a HOME of its own before JUCE or GLib read it, removed at exit.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static std::string home = talvek::test::pointHomeAtFreshFolder("talvek-bridge-fuzz-home");
    std::atexit([] {
        std::error_code ignored;
        if (!home.empty())
            std::filesystem::remove_all(home, ignored);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 8192 || !juce::CharPointer_UTF8::isValidString(reinterpret_cast<const char*>(data), int(size)))
        return 0;
    auto& proc = talvek::fuzz::fuzzProcessor();
    talvek::fuzz::useOwnDataFolder(proc, "bridge");
    reset(proc);

    GestureWatch gestures;
    gestures.open.assign(size_t(proc.getParameters().size()), false);
    proc.addListener(&gestures);
    {
        talvek::RecordingEmitter page;
        TalvekEditor editor(proc, page);
        auto launcher = std::make_unique<talvek::RecordingLauncher>();
        editor.setLauncher(std::move(launcher));
        // Dialogs, reveal, trash and drag go to the recording desktop: a fuzzed "save" must never
        // open a real file dialog (on a machine with no display JUCE's own dialog has no screen).
        editor.setDesktop(std::make_unique<talvek::RecordingDesktop>());
        editor.setFeedbackAddress("dev@talvek.invalid");
        editor.setUpdateSiteRoot("https://127.0.0.1/");
        checkEvents(proc, page, 0);

        const auto text = juce::String::fromUTF8(reinterpret_cast<const char*>(data), int(size));
        for (const auto& line : juce::StringArray::fromLines(text))
        {
            const size_t before = page.events.size();
            if (line == "run" || line == "stop")
                proc.sequencer.setRunning(line == "run");
            else if (line.startsWith("tick"))
            {
                const int n = juce::jlimit(1, 4, line.substring(4).trim().getIntValue());
                for (int i = 0; i < n; ++i)
                    tick(proc, editor);
                // Whatever the ticks had to say, a few more with nothing new say nothing: a
                // value echoed on every tick would be sent thirty times a second for ever.
                bool quiet = false;
                for (int i = 0; i < 4 && !quiet; ++i)
                {
                    const size_t was = page.events.size();
                    tick(proc, editor);
                    quiet = page.events.size() == was;
                }
                check(quiet);
            }
            else if (line.isNotEmpty() && line[0] >= '0' && line[0] <= '8')
            {
                const auto name = TalvekEditor::pageEventNames()[size_t(line[0] - '0')];
                check(editor.handlePageEvent(name, talvek::parseJson(line.substring(1))));
            }
            checkEvents(proc, page, before);
            checkInstrument(proc);
            // Only the ten events' pushes are kept: the list would otherwise grow with the input.
            if (page.events.size() > 256)
                page.events.clear();
        }
    }
    // The editor is gone: every gesture the page began has been ended. A recording it started is
    // kept on disk; the next input starts without the takes, or each start would look past more.
    check(!gestures.anyOpen());
    check(!proc.recorder.isActive());
    TalvekEditor::recordingsFolder().deleteRecursively();
    proc.removeListener(&gestures);
    return 0;
}
