// talvek-host view: prints the engine view, the snapshot the page draws from, as the one-line
// JSON text the page receives. With a render script it plays the script offline first, as
// render does (blocks cut at event times, the housekeeping timer at 60 Hz of rendered time),
// writing no audio, and prints a line at every view event and one at the end. Nothing else goes
// to standard output, so each line can be read as one JSON object. --actions FILE holds page
// action objects, one a line, applied in order through handleAction before any block runs.
#include "host/Commands.h"
#include "host/Instance.h"
#include "host/RenderScript.h"
#include "host/ScriptApply.h"
#include "host/Seed.h"

#include "processor/TalvekProcessor.h"
#include "state/FileRead.h"
#include "state/JsonText.h"
#include "state/VarRead.h"

#include <iostream>

namespace
{
void printView(TalvekProcessor& p)
{
    std::cout << juce::JSON::toString(p.getEngineView(), true).toStdString() << "\n" << std::flush;
}

// The action objects of --actions, one a line (blank lines skipped), or false with a message.
bool readActions(const juce::File& file, std::vector<juce::var>& out)
{
    juce::MemoryBlock bytes;
    if (!file.existsAsFile() || !talvek::readFileWithin(file, talvek::maxTextBytes, bytes))
    {
        std::cerr << "view: cannot read " << file.getFullPathName() << " (no regular file, or larger than 16 MB)\n";
        return false;
    }
    const auto lines = juce::StringArray::fromLines(juce::String::fromUTF8(static_cast<const char*>(bytes.getData()),
                                                                           int(bytes.getSize())));
    for (int i = 0; i < lines.size(); ++i)
    {
        if (lines[i].trim().isEmpty())
            continue;
        juce::var v;
        if (juce::JSON::parse(lines[i], v).failed() || !talvek::isJsonObject(v))
        {
            std::cerr << "view: " << file.getFileName() << " line " << (i + 1) << " is not a JSON object\n";
            return false;
        }
        out.push_back(v);
    }
    return true;
}
} // namespace

int viewCommand(const Args& args)
{
    const bool scripted = args.has("script");
    for (const char* name : { "sr", "block", "seconds" })
        if (args.has(name) && !scripted)
        {
            std::cerr << "view: --" << name << " belongs to a --script run\n";
            return 2;
        }
    const double sr = args.number("sr", 48000.0);
    const int block = int(args.number("block", 512));

    RenderScript script;
    if (scripted && !readRenderScriptFile(juce::File::getCurrentWorkingDirectory().getChildFile(args.get("script")), sr, script, "view"))
        return 2;

    std::vector<juce::var> actions;
    if (args.has("actions") && !readActions(juce::File::getCurrentWorkingDirectory().getChildFile(args.get("actions")), actions))
        return 2;

    auto instance = makeInstance(args, sr, block);
    auto* own = dynamic_cast<TalvekProcessor*>(instance.get());
    if (own == nullptr)
        return 1;
    own->stopTimer(); // its housekeeping runs from the loop below
    instance->enableAllBuses();
    instance->setRateAndBufferSizeDetails(sr, block);
    instance->prepareToPlay(sr, block);
    if (const int rc = applyStartState(*own, args); rc != 0)
        return rc;
    seedProcessor(*own, args.has("seed") ? std::optional<juce::uint32>(args.seed("seed", 0)) : script.seed, script.knobs);
    // The transport is stopped: no block has run yet.
    for (const auto& a : actions)
        own->handleAction(a);

    // The sent-notes counter is sampled by rendered time, so every run prints the same lines.
    juce::int64 done = 0;
    own->msClock = [&done, sr] { return renderedMs(done, sr); };

    if (!scripted)
    {
        printView(*own);
        return 0;
    }

    std::unique_ptr<ScriptedPlayHead> head;
    if (script.head.present)
    {
        head = std::make_unique<ScriptedPlayHead>(script.head, sr);
        instance->setPlayHead(head.get());
    }
    const juce::int64 lastEvent = script.events.empty() ? 0 : script.events.back().at;
    const juce::int64 total = args.has("seconds") ? juce::int64(args.number("seconds", 0.0) * sr + 0.5) : lastEvent;

    const int channels = juce::jmax(2, instance->getTotalNumOutputChannels(), instance->getTotalNumInputChannels());
    juce::AudioBuffer<float> buffer(channels, block);
    juce::MidiBuffer midi;
    size_t nextEvent = 0;
    juce::int64 ticks = 0;
    const auto dueEvents = [&] {
        for (; nextEvent < script.events.size() && script.events[nextEvent].at <= done; ++nextEvent)
        {
            const ScriptEvent& e = script.events[nextEvent];
            if (e.kind == ScriptEvent::view)
                printView(*own);
            else if (!applyScriptEvent("view", *instance, *own, own, head.get(), e, midi, done))
                return false;
        }
        return true;
    };
    while (done < total)
    {
        midi.clear();
        if (!dueEvents())
            return 2;
        juce::int64 n = juce::jmin<juce::int64>(block, total - done);
        if (nextEvent < script.events.size())
            n = juce::jmin(n, script.events[nextEvent].at - done);
        buffer.setSize(channels, int(n), false, false, true);
        buffer.clear();
        instance->processBlock(buffer, midi);
        done += n;
        if (head != nullptr)
            head->advance(int(n));
        while (juce::int64(double(ticks) * sr / 60.0) <= done)
        {
            own->timerCallback();
            ++ticks;
        }
    }
    // What falls on the last sample still happens, views included, before the last line.
    midi.clear();
    if (!dueEvents())
        return 2;
    printView(*own);
    instance->releaseResources();
    return 0;
}
