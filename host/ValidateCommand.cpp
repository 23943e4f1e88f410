// talvek-host validate: the checks a plug-in validator runs, on the in-process processor or on a
// built VST3 or LV2 bundle (--plugin PATH). One line per check; exit code 0 only when none
// failed. The checks run on a thread of their own while the main thread runs the message loop,
// as in a host: the processor's timer ticks and the editor lives while audio is being rendered.
#include "host/Validate.h"

#include "host/ChildProcesses.h"
#include "host/Commands.h"
#include "host/DisplayHost.h"
#include "host/HostInput.h"
#include "host/Instance.h"
#include "host/RenderScript.h"
#include "host/SampleScan.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <thread>
#include <vector>

namespace validate
{
namespace
{
void onMessageThread(const std::function<void()>& fn)
{
    if (juce::MessageManager::getInstance()->isThisTheMessageThread())
    {
        fn();
        return;
    }
    juce::WaitableEvent done;
    juce::MessageManager::callAsync([&] {
        fn();
        done.signal();
    });
    done.wait();
}

// Lets the message loop run (timers, asynchronous updates) when it runs on another thread.
void settle(int ms)
{
    if (!juce::MessageManager::getInstance()->isThisTheMessageThread())
        juce::Thread::sleep(ms);
}

// An instance that is created and destroyed on the message thread, as hosts do.
struct Instance
{
    std::unique_ptr<juce::AudioProcessor> p;

    explicit Instance(const Factory& make)
    {
        onMessageThread([&] { p = make(); });
    }
    ~Instance()
    {
        if (p != nullptr)
            onMessageThread([&] { p.reset(); });
    }
    juce::AudioProcessor* operator->() const { return p.get(); }
    explicit operator bool() const { return p != nullptr; }
};

void prepare(juce::AudioProcessor& p, double sampleRate, int block)
{
    onMessageThread([&] {
        p.releaseResources();
        p.enableAllBuses();
        p.setRateAndBufferSizeDetails(sampleRate, block);
        p.prepareToPlay(sampleRate, block);
    });
}

void release(juce::AudioProcessor& p)
{
    onMessageThread([&] { p.releaseResources(); });
}

PlayHeadSetup playingAt126()
{
    PlayHeadSetup transport;
    transport.present = true;
    transport.bpm = 126.0;
    return transport;
}

// Renders blocks as a host's audio callback would: a running transport, MIDI notes, and (when
// automationEvery > 0) one random parameter value per that many samples, applied before the
// block they fall into.
struct Driver
{
    juce::AudioProcessor& p;
    double sampleRate;
    ScriptedPlayHead head;
    NoteFeeder notes;
    juce::Random rng;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    SampleScan scan;
    juce::Array<juce::AudioProcessorParameter*> params;
    int automationEvery = 32, noteEvery = 2400;
    juce::int64 pos = 0, nextAutomation = 0;

    Driver(juce::AudioProcessor& processor, double sr, juce::uint32 seed)
        : p(processor), sampleRate(sr), head(playingAt126(), sr), notes(seed), rng(juce::int64(seed) + 1), params(automatable(processor))
    {
        const int channels = juce::jmax(2, p.getTotalNumInputChannels(), p.getTotalNumOutputChannels());
        buffer.setSize(channels, 8192);
        midi.ensureSize(8192);
        p.setPlayHead(&head);
    }
    ~Driver() { p.setPlayHead(nullptr); }

    // False when the block held a non-finite or subnormal sample.
    bool block(int n)
    {
        if (automationEvery > 0 && !params.isEmpty())
            for (; nextAutomation < pos + n; nextAutomation += automationEvery)
            {
                auto* param = params[rng.nextInt(params.size())];
                hostSets(*param, randomValueFor(*param, rng));
            }
        buffer.setSize(buffer.getNumChannels(), n, false, false, true);
        buffer.clear();
        midi.clear();
        if (noteEvery > 0)
            notes.fill(midi, n, noteEvery);
        p.processBlock(buffer, midi);
        head.advance(n);
        pos += n;
        return scan.scan(buffer, n);
    }

    // Ends the held notes and lets them ring out for a few blocks.
    bool finish(int n)
    {
        bool clean = true;
        for (int i = 0; i < 4; ++i)
        {
            buffer.setSize(buffer.getNumChannels(), n, false, false, true);
            buffer.clear();
            midi.clear();
            if (i == 0)
                notes.release(midi);
            p.processBlock(buffer, midi);
            head.advance(n);
            pos += n;
            clean = scan.scan(buffer, n) && clean;
        }
        return clean;
    }

    juce::String badSample() const
    {
        return juce::String(scan.nonFinite) + " non-finite and " + juce::String(scan.subnormal)
               + " subnormal samples, the first at sample " + juce::String(scan.firstBadAt) + " of channel "
               + juce::String(scan.firstBadChannel);
    }
};

// A few blocks with the transport stopped and no input, then time for the message thread: a
// wrapper that exchanges parameter values with its plug-in inside processing (LV2 sends them
// as messages) has then delivered them both ways, and nothing else has moved.
void quietBlocks(juce::AudioProcessor& p, juce::uint32 seed)
{
    prepare(p, 48000.0, 512);
    {
        Driver d(p, 48000.0, seed);
        d.head.setPlaying(false);
        d.automationEvery = 0;
        d.noteEvery = 0;
        for (int i = 0; i < 4; ++i)
            d.block(512);
    }
    release(p);
    settle(200);
}

Result passed(const juce::String& name, const juce::String& detail) { return { name, Result::pass, detail }; }
Result failed(const juce::String& name, const juce::String& detail) { return { name, Result::fail, detail }; }
Result skipped(const juce::String& name, const juce::String& detail) { return { name, Result::skip, detail }; }

// "VST3" or "LV2" for a loaded bundle, empty for the in-process processor.
juce::String formatOf(juce::AudioProcessor& p)
{
    const auto* hosted = dynamic_cast<juce::AudioPluginInstance*>(&p);
    return hosted != nullptr ? hosted->getPluginDescription().pluginFormatName : juce::String();
}

juce::String paramName(juce::AudioProcessorParameter& p)
{
    const auto name = p.getName(64);
    return "'" + (name.isEmpty() ? juce::String(p.getParameterIndex()) : name) + "'";
}

std::vector<float> valuesOf(juce::AudioProcessor& p)
{
    std::vector<float> v;
    for (auto* param : p.getParameters())
        v.push_back(param->getValue());
    return v;
}

juce::String firstDifference(const juce::MemoryBlock& a, const juce::MemoryBlock& b)
{
    const size_t n = std::min(a.getSize(), b.getSize());
    size_t i = 0;
    while (i < n && a[i] == b[i])
        ++i;
    return juce::String(a.getSize()) + " then " + juce::String(b.getSize()) + " bytes, first difference at byte "
           + juce::String(juce::int64(i));
}
} // namespace

Result openClose(const Factory& make, const Options& o)
{
    const juce::String name = "open-close";
    for (int i = 0; i < o.openCloseCount; ++i)
    {
        Instance inst(make);
        if (!inst)
            return failed(name, "instance " + juce::String(i + 1) + " could not be created");
        prepare(*inst.p, 48000.0, 512);
        Driver d(*inst.p, 48000.0, o.seed + juce::uint32(i));
        for (int b = 0; b < 4; ++b)
            if (!d.block(512))
                return failed(name, "instance " + juce::String(i + 1) + ": " + d.badSample());
        release(*inst.p);
    }

    // Two instances side by side, destroyed in the order they were made.
    auto first = std::make_unique<Instance>(make);
    auto second = std::make_unique<Instance>(make);
    if (!*first || !*second)
        return failed(name, "a second instance beside the first could not be created");
    prepare(*first->p, 44100.0, 256);
    prepare(*second->p, 48000.0, 128);
    {
        Driver a(*first->p, 44100.0, o.seed), b(*second->p, 48000.0, o.seed + 1);
        for (int i = 0; i < 8; ++i)
            if (!a.block(256) || !b.block(128))
                return failed(name, "two instances side by side: " + (a.scan.finiteAndNormal() ? b : a).badSample());
    }
    first.reset();
    second.reset();
    return passed(name, juce::String(o.openCloseCount) + " instances opened, run and closed, then two side by side");
}

Result processing(const Factory& make, const Options& o, double sampleRate)
{
    const juce::String name = "process " + juce::String(juce::roundToInt(sampleRate)) + " Hz";
    Instance inst(make);
    if (!inst)
        return failed(name, "the instance could not be created");

    static constexpr int sizes[] = { 1, 2, 3, 5, 8, 16, 17, 32, 33, 64, 100, 128, 256, 257, 441, 480, 512, 777, 1000, 1024 };
    auto& p = *inst.p;
    Driver d(p, sampleRate, o.seed);
    for (const int block : sizes)
    {
        prepare(p, sampleRate, block);
        const int blocks = juce::jmax(4, int(std::ceil(sampleRate * o.secondsPerBlockSize / block)));
        for (int i = 0; i < blocks; ++i)
            if (!d.block(block))
                return failed(name, "block size " + juce::String(block) + ": " + d.badSample());
    }

    // A host may hand over more samples than it announced, except in VST3, where the format
    // forbids it: the VST3 wrapper then hands the processor its scratch buffer of the announced
    // size as if it were larger.
    constexpr int prepared = 256, larger = 1024;
    const bool vst3 = formatOf(p) == "VST3";
    prepare(p, sampleRate, prepared);
    if (!d.block(prepared) || (!vst3 && !d.block(larger)) || !d.block(prepared) || !d.finish(prepared))
        return failed(name, "a " + juce::String(larger) + "-sample block after preparing for " + juce::String(prepared)
                                + ": " + d.badSample());
    release(p);
    const juce::String largerText = vst3 ? juce::String(" (no block above the prepared size: VST3 forbids it)")
                                         : ", a " + juce::String(larger) + "-sample block prepared for " + juce::String(prepared);
    return passed(name, juce::String(std::size(sizes)) + " block sizes from 1 to 1024" + largerText + ", "
                            + juce::String(double(d.pos) / sampleRate, 2) + " s with notes and automation every "
                            + juce::String(d.automationEvery) + " samples, peak " + juce::String(d.scan.peak, 3));
}

Result stateRoundTrip(const Factory& make, const Options& o, bool randomised)
{
    const juce::String name = randomised ? "state after randomising" : "state";
    Instance first(make);
    if (!first)
        return failed(name, "the instance could not be created");

    if (randomised)
    {
        juce::Random rng(juce::int64(o.seed) + 7);
        onMessageThread([&] {
            for (auto* param : automatable(*first.p))
                hostSets(*param, randomValueFor(*param, rng));
        });
        quietBlocks(*first.p, o.seed);
    }
    juce::MemoryBlock saved, again;
    std::vector<float> savedValues, restoredValues;
    onMessageThread([&] {
        first->getStateInformation(saved);
        savedValues = valuesOf(*first.p);
    });
    if (saved.isEmpty())
        return failed(name, "the saved state is empty");

    Instance fresh(make);
    if (!fresh)
        return failed(name, "a fresh instance could not be created");
    onMessageThread([&] { fresh->setStateInformation(saved.getData(), int(saved.getSize())); });
    quietBlocks(*fresh.p, o.seed);
    onMessageThread([&] {
        restoredValues = valuesOf(*fresh.p);
        fresh->getStateInformation(again);
    });

    if (saved != again)
        return failed(name, "saved, restored into a fresh instance and saved again: " + firstDifference(saved, again));

    // A loaded plug-in shows its integer parameters to the host as continuous, so a random value
    // the host set may come back as the plug-in rounded it. That is the case when setting the
    // saved value on the fresh instance leaves its state as it is. Anything else that came back
    // different was lost.
    const bool hosted = formatOf(*fresh.p).isNotEmpty();
    const auto params = fresh->getParameters();
    juce::StringArray lost;
    juce::String firstLost;
    int rounded = 0;
    const auto markLost = [&](size_t i) {
        lost.add(paramName(*params[int(i)]));
        if (firstLost.isEmpty())
            firstLost = " (the first was saved as " + juce::String(savedValues[i]) + " and restored as "
                        + juce::String(restoredValues[i]) + ")";
    };
    for (size_t i = 0; i < savedValues.size() && i < restoredValues.size(); ++i)
    {
        if (std::abs(savedValues[i] - restoredValues[i]) <= 1.0e-5f)
            continue;
        auto& param = *params[int(i)];
        juce::MemoryBlock before, after;
        if (!hosted || isStepped(param))
        {
            markLost(i);
            continue;
        }
        onMessageThread([&] {
            fresh->getStateInformation(before);
            hostSets(param, savedValues[i]);
        });
        quietBlocks(*fresh.p, o.seed);
        onMessageThread([&] {
            fresh->getStateInformation(after);
            hostSets(param, restoredValues[i]);
        });
        quietBlocks(*fresh.p, o.seed);
        if (before == after)
            ++rounded;
        else
            markLost(i);
    }
    if (!lost.isEmpty())
        return failed(name, juce::String(lost.size()) + " parameters were not restored: " + lost.joinIntoString(", ") + firstLost);
    juce::String detail = juce::String(juce::int64(saved.getSize())) + " bytes saved, restored into a fresh instance and saved again identically";
    if (randomised)
        detail << ", every parameter restored";
    if (rounded > 0)
        detail << " (" << rounded << " as the plug-in rounds them)";
    return passed(name, detail);
}

Result parameterText(const Factory& make, const Options& o)
{
    const juce::String name = "parameter text";
    Instance inst(make);
    if (!inst)
        return failed(name, "the instance could not be created");

    juce::String fault;
    int checked = 0, hostMade = 0;
    // An LV2 plug-in gives no text for a toggle: the host writes "On" and "Off" itself and reads
    // only numbers back, so there is nothing of the plug-in's to check.
    const bool lv2 = formatOf(*inst.p) == "LV2";
    onMessageThread([&] {
        juce::Random rng(juce::int64(o.seed) + 3);
        for (auto* p : automatable(*inst.p))
        {
            if (lv2 && p->isBoolean())
            {
                ++hostMade;
                continue;
            }
            const int steps = p->getNumSteps();
            const bool discrete = isStepped(*p);
            std::vector<float> values { 0.0f, 1.0f, p->getDefaultValue(), 0.25f, 0.5f, 0.75f };
            for (int i = 0; i < 4; ++i)
                values.push_back(rng.nextFloat());
            if (discrete)
                for (int k = 0; k < steps; ++k)
                    values.push_back(float(k) / float(steps - 1));

            for (const float v : values)
            {
                const auto text = p->getText(v, 1024);
                const float back = p->getValueForText(text);
                const auto again = p->getText(back, 1024);
                ++checked;
                // Text may be coarser than the value (a host may see an integer parameter as
                // continuous), but reading it back must show the same text, and land within
                // half a step of the value when the host knows the steps.
                const bool sameStep = !discrete || std::abs(back - v) <= 0.5f / float(steps - 1) + 1.0e-4f;
                if (again != text || !sameStep || !std::isfinite(back))
                {
                    fault = paramName(*p) + ": " + juce::String(v) + " reads \"" + text + "\", which reads back as "
                            + juce::String(back) + " (\"" + again + "\")";
                    return;
                }
            }
        }
    });
    if (fault.isNotEmpty())
        return failed(name, fault);
    juce::String detail = juce::String(automatable(*inst.p).size()) + " parameters, " + juce::String(checked)
                          + " values through text and back";
    if (hostMade > 0)
        detail << " (" << hostMade << " LV2 toggles have only the host's text)";
    return passed(name, detail);
}

Result parametersFromThread(const Factory& make, const Options& o)
{
    const juce::String name = "parameters from a thread";
    Instance inst(make);
    if (!inst)
        return failed(name, "the instance could not be created");
    auto& p = *inst.p;
    const auto params = automatable(p);
    prepare(p, 48000.0, 256);

    std::atomic<bool> stop { false };
    std::atomic<juce::int64> sets { 0 };
    std::thread setter([&] {
        juce::Random rng(juce::int64(o.seed) + 11);
        while (!stop.load() && !params.isEmpty())
        {
            auto* param = params[rng.nextInt(params.size())];
            hostSets(*param, randomValueFor(*param, rng));
            if ((sets.fetch_add(1) & 63) == 0)
                std::this_thread::yield();
        }
    });

    Driver d(p, 48000.0, o.seed);
    d.automationEvery = 0;
    bool clean = true;
    const auto until = juce::Time::getMillisecondCounterHiRes() + o.threadSeconds * 1000.0;
    int blocks = 0;
    while (clean && (juce::Time::getMillisecondCounterHiRes() < until || blocks < 16))
    {
        clean = d.block(256);
        ++blocks;
    }
    stop = true;
    setter.join();
    clean = clean && d.finish(256);
    release(p);

    if (!clean)
        return failed(name, d.badSample());
    for (auto* param : params)
        if (const float v = param->getValue(); !(v >= 0.0f && v <= 1.0f))
            return failed(name, paramName(*param) + " holds " + juce::String(v) + " after the writes");
    return passed(name, juce::String(blocks) + " blocks rendered while " + juce::String(sets.load())
                            + " values were set from another thread");
}

// The editor's web view runs in a child program that JUCE starts when the view is made, with the
// entry it calls in the plug-in named on its command line. A bundle's editor must start one that
// keeps running while the editor is open and is gone once it is deleted; the in-process
// processor's editor makes no view (its child could not load the host program).
constexpr const char* viewChildEntry = "juce_gtkWebkitMain";

RunningChild waitForViewChild(int ms)
{
    const auto until = juce::Time::getMillisecondCounter() + juce::uint32(ms);
    for (;;)
    {
        if (auto child = runningChildNaming(viewChildEntry); child.pid != 0)
            return child;
        if (juce::Time::getMillisecondCounter() >= until)
            return {};
        juce::Thread::sleep(20);
    }
}

bool viewChildGone(int ms)
{
    const auto until = juce::Time::getMillisecondCounter() + juce::uint32(ms);
    while (runningChildNaming(viewChildEntry).pid != 0)
    {
        if (juce::Time::getMillisecondCounter() >= until)
            return false;
        juce::Thread::sleep(20);
    }
    return true;
}

Result editorWhileAudio(const Factory& make, const Options& o)
{
    const juce::String name = "editor while audio runs";
    if (!o.editor)
        return skipped(name, "skipped: not asked for");
    if (juce::MessageManager::getInstance()->isThisTheMessageThread())
        return skipped(name, "skipped: needs the message loop on another thread");
    bool display = false;
    onMessageThread([&] { display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr; });
    const char* env = std::getenv("DISPLAY");
    if (env == nullptr || *env == 0 || !display)
        return skipped(name, "skipped: no display (run it under xvfb-run)");

    Instance inst(make);
    if (!inst)
        return failed(name, "the instance could not be created");
    auto& p = *inst.p;
    if (!p.hasEditor())
        return skipped(name, "skipped: the plug-in has no editor");
    const bool bundle = formatOf(p).isNotEmpty();
    prepare(p, 48000.0, 256);

    std::atomic<bool> stop { false }, clean { true };
    std::atomic<int> blocks { 0 };
    juce::String badSample;
    std::thread audio([&] {
        Driver d(p, 48000.0, o.seed);
        d.automationEvery = 256;
        while (!stop.load() && clean.load())
        {
            clean = d.block(256);
            ++blocks;
            // Near real time, so that the editor's own threads get the machine too.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        clean = clean.load() && d.finish(256);
        if (!clean)
            badSample = d.badSample();
    });

    juce::String fault;
    constexpr int rounds = 3;
    int slowestChildMs = 0;
    for (int round = 0; round < rounds && fault.isEmpty(); ++round)
    {
        const juce::String which = " (round " + juce::String(round + 1) + ")";
        juce::AudioProcessorEditor* editor = nullptr;
        onMessageThread([&] {
            if (p.getActiveEditor() != nullptr)
            {
                fault = "an editor is still active after the last one was deleted (round " + juce::String(round + 1) + ")";
                return;
            }
            editor = p.createEditorAndMakeActive();
            if (editor == nullptr)
                fault = "createEditor returned nothing (round " + juce::String(round + 1) + ")";
            else if (editor->getWidth() <= 0 || editor->getHeight() <= 0)
                fault = "the editor has no size";
            if (editor != nullptr)
            {
                editor->addToDesktop(juce::ComponentPeer::windowHasTitleBar);
                editor->setVisible(true);
            }
        });
        RunningChild child;
        if (bundle && fault.isEmpty())
        {
            const auto shown = juce::Time::getMillisecondCounter();
            child = waitForViewChild(o.viewChildSeconds * 1000);
            if (child.pid == 0)
                fault = "no web view child (a process naming " + juce::String(viewChildEntry) + ") within "
                        + juce::String(o.viewChildSeconds) + " s of showing the editor" + which;
            slowestChildMs = std::max(slowestChildMs, int(juce::Time::getMillisecondCounter() - shown));
        }
        settle(700);
        if (bundle && child.pid != 0 && runningChildNaming(viewChildEntry).pid != child.pid)
            fault = "the web view's child (pid " + juce::String(child.pid) + ") ended while the editor was open" + which;
        else if (!bundle && runningChildNaming(viewChildEntry).pid != 0)
            fault = "the in-process editor started a web view child" + which;
        // The host tells the processor before it deletes the editor, as the wrappers do.
        onMessageThread([&] {
            if (editor != nullptr)
                p.editorBeingDeleted(editor);
            delete editor;
        });
        settle(150);
        if (bundle && fault.isEmpty() && !viewChildGone(5000))
            fault = "the web view's child still runs 5 s after its editor was deleted" + which;
    }
    stop = true;
    audio.join();
    release(p);

    if (fault.isNotEmpty())
        return failed(name, fault);
    if (!clean)
        return failed(name, badSample);
    juce::String detail = "created and destroyed " + juce::String(rounds) + " times while " + juce::String(blocks.load())
                          + " blocks were rendered on another thread";
    if (bundle)
        detail << "; its web view's child ran each time, the slowest seen " << slowestChildMs << " ms after showing";
    if (const int errors = ignoredDisplayErrors(); errors > 0)
        detail << " (" << errors << " X errors ignored)";
    return passed(name, detail);
}

bool runAll(const Factory& make, const Options& o, const std::function<void(const Result&)>& report)
{
    const std::vector<std::pair<juce::String, std::function<Result()>>> checks {
        { "open-close", [&] { return openClose(make, o); } },
        { "process 44100 Hz", [&] { return processing(make, o, 44100.0); } },
        { "process 48000 Hz", [&] { return processing(make, o, 48000.0); } },
        { "process 96000 Hz", [&] { return processing(make, o, 96000.0); } },
        { "state", [&] { return stateRoundTrip(make, o, false); } },
        { "state after randomising", [&] { return stateRoundTrip(make, o, true); } },
        { "parameter text", [&] { return parameterText(make, o); } },
        { "parameters from a thread", [&] { return parametersFromThread(make, o); } },
        { "editor while audio runs", [&] { return editorWhileAudio(make, o); } },
    };
    bool ok = true;
    for (const auto& [checkName, check] : checks)
    {
        Result r;
        try
        {
            r = check();
        }
        catch (const std::exception& e)
        {
            r = failed(checkName, juce::String("threw: ") + e.what());
        }
        ok = ok && r.outcome != Result::fail;
        report(r);
    }
    return ok;
}

juce::String format(const Result& r)
{
    const char* word = r.outcome == Result::pass ? "PASS" : r.outcome == Result::skip ? "SKIP" : "FAIL";
    return juce::String(word) + " " + r.name + ": " + r.detail;
}
} // namespace validate

int validateCommand(const Args& args)
{
    validate::Options o;
    o.seed = args.seed("seed", 1);
    o.editor = !args.has("no-editor");
    if (o.editor)
    {
        prepareDisplayForPluginWindows();
        // A web view whose child program has died is written to through a closed pipe: as hosts
        // do, the host lives on, so the editor check can say what went wrong.
        std::signal(SIGPIPE, SIG_IGN);
    }
    // The bundle is found once, here on the message thread; every check's instances come from it.
    InstanceMaker maker(args);
    const validate::Factory make = [&maker] { return maker.make(48000.0, 512); };

    std::atomic<int> failures { 0 }, passes { 0 }, skips { 0 };
    std::thread checks([&] {
        validate::runAll(make, o, [&](const validate::Result& r) {
            (r.outcome == validate::Result::pass ? passes : r.outcome == validate::Result::skip ? skips : failures)++;
            std::cout << validate::format(r) << std::endl;
        });
        juce::MessageManager::getInstance()->stopDispatchLoop();
    });
    juce::MessageManager::getInstance()->runDispatchLoop();
    checks.join();

    std::cout << "validate: " << passes.load() << " passed, " << failures.load() << " failed, " << skips.load()
              << " skipped" << std::endl;
    return failures.load() == 0 ? 0 : 1;
}
