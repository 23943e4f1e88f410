// talvek-host bridge: the editor's side of the page bridge without a web view. The in-process
// processor and a TalvekEditor talk to a recording page; standard input plays the page and the
// clock, one JSON line at a time, and standard output shows, one JSON line each, what the page
// and the desktop would have been handed. Neither timer runs on its own: only input lines tick
// them, so a run gives the same lines every time.
//
// Input lines: {"event": NAME, "payload": OBJECT} to the handler of NAME; {"ticks": N}, N editor
// ticks, each after two housekeeping ticks and 1000/30 ms of the view's clock; {"render":
// SECONDS}, that much audio in blocks of --block, with both timers at their rates of rendered
// time (a recording gets every frame: rendering waits for the recorder's thread);
// {"automate": {"id": ID, "value": PLAIN}}, the host setting a parameter to a plain value
// (clamped into its range), as host automation does: no gesture, no notice back to the host.
// The file side: {"advance": MS} moves the clock without ticks; {"dialog": PATH} answers the
// open file dialog with that file (or a location with a scheme), {"dialog": null} cancels it,
// {"dialog": true} or false answers the replace question; {"openFile": PATH} hands a file to
// the file-open handler as a launch would; {"close": true} closes the window (its last save)
// and ends the input. With --now the clock starts at that local time and moves only with the
// lines (ticks, rendered time, advance); without it the real clock runs. Files go under HOME.
// Output lines: {"init": OBJECT} first, then {"event": NAME, "payload": OBJECT} for every
// event sent (only the names --events gives, when given), {"size": [W, H]} at every change of
// the window's size, {"desktop": {"open": URL}} for every address handed to the desktop and
// {"desktop": REQUEST} for every dialog, question, reveal, trash, drag, quit and audio settings
// the editor asks for (never filtered). The trash is performed; a drag never starts.
#include "host/Commands.h"
#include "state/JsonText.h"
#include "host/Instance.h"
#include "host/MessagePump.h"
#include "host/Seed.h"

#include "editor/Clock.h"
#include "editor/Launcher.h"
#include "editor/OpenFileHook.h"
#include "editor/RecordingDesktop.h"
#include "editor/RecordingEmitter.h"
#include "editor/TalvekEditor.h"
#include "processor/TalvekProcessor.h"
#include "state/VarRead.h"

#include <cmath>
#include <iostream>
#include <optional>
#include <string>

namespace
{
void printLine(const juce::var& v)
{
    std::cout << juce::JSON::toString(v, true).toStdString() << "\n";
}

// The desktop as this command shows it: each address a real launcher would start, as a line.
class PrintingLauncher final : public talvek::Launcher
{
    void launch(const juce::String& url) override { printLine(talvek::jsonObject({ { "desktop", talvek::jsonObject({ { "open", url } }) } })); }
};

// The window's size as a host would see it change.
class SizePrinter final : public juce::ComponentListener
{
    void componentMovedOrResized(juce::Component& c, bool, bool wasResized) override
    {
        if (wasResized)
            printLine(talvek::jsonObject({ { "size", juce::Array<juce::var> { c.getWidth(), c.getHeight() } } }));
    }
};

// Plays the input lines against one editor; each returns an error text, empty when taken.
class BridgeRun
{
public:
    BridgeRun(TalvekProcessor& p, TalvekEditor& e, talvek::RecordingDesktop& d, talvek::ManualClock* c,
              double sampleRate, int blockSize)
        : proc(p), editor(e), desktop(d), clock(c), sr(sampleRate), block(blockSize)
    {
        proc.msClock = [this] { return juce::uint32(juce::int64(clockMs)); };
    }

    // Set by {"close": true}: the editor is to be closed and the input ends.
    bool closing = false;

    juce::String line(const juce::String& text)
    {
        juce::var v;
        if (juce::JSON::parse(text, v).failed() || !talvek::isJsonObject(v))
            return "not a JSON object";
        juce::String problem;
        if (v.hasProperty("event"))
            problem = event(v);
        else if (v.hasProperty("ticks"))
            problem = ticks(v["ticks"]);
        else if (v.hasProperty("render"))
            problem = render(v["render"]);
        else if (v.hasProperty("automate"))
            problem = automate(v["automate"]);
        else if (v.hasProperty("advance"))
            problem = advance(v["advance"]);
        else if (v.hasProperty("dialog"))
            problem = dialog(v["dialog"]);
        else if (v.hasProperty("openFile"))
            problem = openFile(v["openFile"]);
        else if (v.hasProperty("close"))
            closing = true;
        else
            problem = "expected {\"event\", \"payload\"}, {\"ticks\": N}, {\"render\": SECONDS}, {\"automate\": {\"id\", \"value\"}}, "
                      "{\"advance\": MS}, {\"dialog\": PATH | null | BOOL}, {\"openFile\": PATH} or {\"close\": true}";
        // What the line posted (the processor's change message after a load) arrives before the
        // next line, as the message loop would deliver it.
        proc.dispatchPendingMessages();
        std::cout << std::flush;
        return problem;
    }

private:
    juce::String advance(const juce::var& ms)
    {
        const auto m = talvek::finiteNumber(ms);
        if (!m || *m < 0 || *m > 1e10 || ms.isString())
            return "\"advance\" must be a number of milliseconds from 0 to 10000000000";
        moveClock(*m);
        return {};
    }

    // A path relative to the folder the bridge runs in; a text with a scheme ("https://...") is
    // a location of its own, as a sandboxed dialog may return.
    static juce::URL location(const juce::String& text)
    {
        if (text.contains("://"))
            return juce::URL(text);
        return juce::URL(juce::File::getCurrentWorkingDirectory().getChildFile(text));
    }

    juce::String dialog(const juce::var& answer)
    {
        if (answer.isBool())
            return desktop.answerReplace(bool(answer)) ? juce::String() : "no replace question is open";
        if (!answer.isVoid() && !answer.isString())
            return "\"dialog\" must be a path, null or true/false";
        if (answer.isString() && answer.toString().isEmpty())
            return "\"dialog\" must not be an empty path";
        const bool answered = answer.isVoid() ? desktop.cancelDialog() : desktop.answerDialog(location(answer.toString()));
        return answered ? juce::String() : "no file dialog is open";
    }

    juce::String openFile(const juce::var& path)
    {
        if (!path.isString() || path.toString().isEmpty())
            return "\"openFile\" must be a path";
        talvek::openFileFromDesktop(juce::File::getCurrentWorkingDirectory().getChildFile(path.toString()));
        // The handler takes it on the message thread, as a launch's file arrives.
        talvek::runPostedMessages();
        return {};
    }

    void moveClock(double ms)
    {
        if (clock != nullptr)
            clock->advance(ms);
    }

    juce::String event(const juce::var& v)
    {
        const auto name = v["event"].toString();
        if (!v["event"].isString() || !juce::StringArray(TalvekEditor::pageEventNames().data(), 9).contains(name))
            return "unknown event '" + name + "' (one of " + juce::StringArray(TalvekEditor::pageEventNames().data(), 9).joinIntoString(", ") + ")";
        if (!talvek::isJsonObject(v["payload"]))
            return "the payload of '" + name + "' must be a JSON object";
        editor.handlePageEvent(name, v["payload"]);
        return {};
    }

    juce::String ticks(const juce::var& n)
    {
        const auto count = talvek::finiteNumber(n);
        if (!count || *count < 0 || *count > 1e6 || *count != std::trunc(*count) || n.isString())
            return "\"ticks\" must be a whole number from 0 to 1000000";
        for (int i = 0; i < int(*count); ++i)
        {
            proc.timerCallback();
            proc.timerCallback();
            clockMs += 1000.0 / 30.0;
            moveClock(1000.0 / 30.0);
            editor.timerCallback();
        }
        return {};
    }

    juce::String automate(const juce::var& change)
    {
        const auto id = change["id"].toString();
        juce::RangedAudioParameter* param = nullptr;
        for (auto* p : proc.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(p); ranged != nullptr && ranged->getParameterID() == id)
                param = ranged;
        const auto value = talvek::finiteNumber(change["value"]);
        if (!change["id"].isString() || param == nullptr)
            return "\"automate\" names no parameter '" + id + "'";
        if (!value || change["value"].isString())
            return "\"automate\" needs a number \"value\"";
        const auto& range = param->getNormalisableRange();
        const float norm = param->convertTo0to1(juce::jlimit(range.start, range.end, float(*value)));
        // As a host's automation arrives: the value and the listeners, nothing sent back.
        param->setValue(norm);
        param->sendValueChangedMessageToListeners(norm);
        return {};
    }

    juce::String render(const juce::var& seconds)
    {
        const auto s = talvek::finiteNumber(seconds);
        if (!s || *s <= 0 || *s > 86400.0 || seconds.isString())
            return "\"render\" must be a number of seconds above 0 and at most 86400";
        const auto frames = juce::int64(std::llround(*s * sr));
        const int channels = juce::jmax(2, proc.getTotalNumOutputChannels(), proc.getTotalNumInputChannels());
        juce::AudioBuffer<float> buffer(channels, block);
        juce::MidiBuffer midi;
        for (juce::int64 done = 0; done < frames;)
        {
            const int n = int(juce::jmin<juce::int64>(block, frames - done));
            buffer.setSize(channels, n, false, false, true);
            buffer.clear();
            midi.clear();
            proc.processBlock(buffer, midi);
            keepUpWithRecorder(n);
            done += n;
            rendered += n;
            clockMs += double(n) * 1000.0 / sr;
            moveClock(double(n) * 1000.0 / sr);
            for (; double(housekeepingTicks) * sr / 60.0 <= double(rendered); ++housekeepingTicks)
                proc.timerCallback();
            for (; double(editorTicks) * sr / 30.0 <= double(rendered); ++editorTicks)
                editor.timerCallback();
        }
        return {};
    }

    // Rendering runs far faster than real time, which the recorder's buffer is sized for: each
    // half buffer rendered waits for its thread to write it out, so a recording drops nothing.
    void keepUpWithRecorder(int frames)
    {
        if (!proc.recorder.isActive())
        {
            sinceDrain = 0;
            return;
        }
        if ((sinceDrain += frames) >= proc.recorder.getBufferFrames() / 2 - block)
        {
            proc.recorder.waitUntilDrained(10000);
            sinceDrain = 0;
        }
    }

    TalvekProcessor& proc;
    TalvekEditor& editor;
    talvek::RecordingDesktop& desktop;
    talvek::ManualClock* clock; // null: the real clock runs
    const double sr;
    const int block;
    double clockMs = 0.0;
    juce::int64 rendered = 0, housekeepingTicks = 1, editorTicks = 1;
    juce::int64 sinceDrain = 0;
};
} // namespace

int bridgeCommand(const Args& args)
{
    const double sr = args.number("sr", 48000.0);
    const int block = int(args.number("block", 512));

    juce::var update;
    if (args.has("update") && (juce::JSON::parse(args.get("update"), update).failed() || !talvek::isJsonObject(update)))
    {
        std::cerr << "bridge: --update must be a JSON object, not '" << args.get("update") << "'\n";
        return 2;
    }

    std::optional<juce::int64> startMs;
    if (args.has("now") && !(startMs = talvek::parseLocalTime(args.get("now"))))
    {
        std::cerr << "bridge: --now must be a local time \"YYYY-MM-DD HH:MM:SS\", not '" << args.get("now") << "'\n";
        return 2;
    }
    const auto shownEvents = juce::StringArray::fromTokens(args.get("events"), ",", "");

    auto instance = makeInstance(args, sr, block);
    auto* own = dynamic_cast<TalvekProcessor*>(instance.get());
    if (own == nullptr)
        return 1;
    own->stopTimer(); // ticked by the input lines
    instance->enableAllBuses();
    instance->setRateAndBufferSizeDetails(sr, block);
    instance->prepareToPlay(sr, block);
    if (const int rc = applyStartState(*own, args); rc != 0)
        return rc;
    if (args.has("seed"))
        seedProcessor(*own, args.seed("seed", 0));
    if (args.has("update"))
        own->setUpdateInfo(update);
    // The loads' change messages are for a page that is not there yet: the editor starts from them.
    own->dispatchPendingMessages();

    talvek::RecordingEmitter page(!args.has("hidden"), true);
    page.sink = [&args, &shownEvents](const juce::String& name, const juce::var& payload) {
        if (!args.has("events") || shownEvents.contains(name))
            printLine(talvek::jsonObject({ { "event", name }, { "payload", payload } }));
    };
    SizePrinter sizes;
    {
        auto editorOwner = std::make_unique<TalvekEditor>(*own, page);
        auto& editor = *editorOwner;
        editor.stopTimer();
        editor.setLauncher(std::make_unique<PrintingLauncher>());
        auto recorder = std::make_unique<talvek::RecordingDesktop>();
        auto& desktop = *recorder;
        desktop.sink = [](const juce::var& request) { printLine(talvek::jsonObject({ { "desktop", request } })); };
        editor.setDesktop(std::move(recorder));
        talvek::ManualClock* manual = nullptr;
        if (startMs)
        {
            auto c = std::make_unique<talvek::ManualClock>(*startMs);
            manual = c.get();
            editor.setClock(std::move(c));
        }
        if (args.has("feedback-address"))
            editor.setFeedbackAddress(args.get("feedback-address"));
        if (args.has("site-root"))
            editor.setUpdateSiteRoot(args.get("site-root"));
        editor.addComponentListener(&sizes);
        printLine(talvek::jsonObject({ { "init", editor.initialisationData() } }));
        std::cout << std::flush;

        BridgeRun run(*own, editor, desktop, manual, sr, block);
        std::string text;
        for (int number = 1; !run.closing && std::getline(std::cin, text); ++number)
        {
            const auto lineText = juce::String::fromUTF8(text.c_str(), int(text.size()));
            if (lineText.trim().isEmpty())
                continue;
            if (const auto problem = run.line(lineText); problem.isNotEmpty())
            {
                std::cerr << "line " << number << ": " << problem << "\n";
                editor.removeComponentListener(&sizes);
                return 2;
            }
        }
        editor.removeComponentListener(&sizes);
        // The window closes: the recording stops and the open project is saved once more.
        editorOwner.reset();
        std::cout << std::flush;
    }
    own->msClock = nullptr;
    instance->releaseResources();
    return 0;
}
