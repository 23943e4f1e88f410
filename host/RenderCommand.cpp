// talvek-host render: runs the processor offline and writes the output as a 32-bit float stereo
// WAV file (JUCE's writer, its header mended for strict readers in host/WavStream.h), optionally
// driven by a render script (play head, transport, parameters, actions, incoming MIDI and MIDI
// learn at given times), writing every outgoing MIDI message with its sample time and, after the
// render, the MIDI map as the render left it.
//
// Everything is deterministic: blocks are cut at the script's event times so an event lands on
// its exact sample whatever the block size, and the processor's housekeeping timer is not left
// to the clock of the machine but called between blocks at 60 Hz of rendered time.
#include "host/Commands.h"
#include "host/HostedParams.h"
#include "host/HostedState.h"
#include "host/Instance.h"
#include "host/LedTrace.h"
#include "host/RenderDevices.h"
#include "host/RenderScript.h"
#include "host/ScriptApply.h"
#include "host/Seed.h"
#include "host/WavStream.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include "processor/TalvekProcessor.h"
#include "state/FileRead.h"
#include "state/FileWrite.h"
#include "state/JsonText.h"

#include <algorithm>
#include <iostream>

namespace
{
// The state a render starts from: a saved state or project first, then the script's knobs and
// the seed (--seed over the script's). A bundle cannot be reached by the in-process paths that
// build it, so the in-process processor beside it builds it and hands it over as the plug-in's
// own chunk, after one housekeeping tick has moved whatever the start left pending into the
// parameters the chunk holds. The generator's random state is no part of a chunk: the bundle
// keeps its own.
int applyRenderStart(juce::AudioProcessor& instance, TalvekProcessor& inProcess, const RenderScript& script,
                     const Args& args)
{
    const bool bundle = &instance != &inProcess;
    const auto seed = args.has("seed") ? std::optional<juce::uint32>(args.seed("seed", 0)) : script.seed;
    if (bundle && !args.has("state") && !args.has("project") && !seed && script.knobs.empty())
        return 0;
    if (const int rc = applyStartState(inProcess, args); rc != 0)
        return rc;
    seedProcessor(inProcess, seed, script.knobs);
    if (!bundle)
        return 0;
    inProcess.timerCallback();
    juce::MemoryBlock chunk;
    inProcess.getStateInformation(chunk);
    return giveOwnChunk(instance, chunk) ? 0 : 1;
}

bool reported(const juce::Result& r, const juce::File& where)
{
    if (r.failed())
        std::cerr << "render: cannot write " << where.getFullPathName() << ": " << r.getErrorMessage() << "\n";
    return r.wasOk();
}

// The MIDI map as the page receives it, with what the last learn bound and the two counters:
// one line.
juce::String mapLine(const TalvekProcessor& p)
{
    auto* o = new juce::DynamicObject();
    o->setProperty("map", p.getMidiMap());
    o->setProperty("learned", p.mapState.lastLearned);
    o->setProperty("revision", p.mapState.mapRevision.load());
    o->setProperty("counter", p.mapState.learnCounter.load());
    return talvek::toJsonLine(juce::var(o)) + "\n";
}

// Whether the coming block's LED frame goes into the host's output: the Launchpad is switched
// on, or still set up (the darkening frame), and no direct output of it is open.
bool framesUseHostOutput(TalvekProcessor& p)
{
    const auto* on = p.parameters.getRawParameterValue("launchpad");
    return ((on != nullptr && on->load() >= 0.5f) || p.lpFrame.initialised()) && !p.lpPorts.outputOpen();
}

void writeMidiLine(juce::OutputStream& out, juce::int64 time, const juce::uint8* data, int size)
{
    juce::String line(time);
    line << "\t" << juce::String::toHexString(data, size, 1);
    out << line << "\n";
}
} // namespace

int renderCommand(const Args& args)
{
    // The command line's rules have checked every value and that --out is there.
    const double sr = args.number("sr", 48000.0);
    const int block = int(args.number("block", 512));
    const double seconds = args.number("seconds", 4.0);
    const juce::String outPath = args.get("out");

    const auto cwd = juce::File::getCurrentWorkingDirectory();
    RenderScript script;
    if (args.has("script"))
    {
        if (!readRenderScriptFile(cwd.getChildFile(args.get("script")), sr, script, "render"))
            return 2;
    }

    // A view event is for the view command: a render neither stops nor cuts a block there.
    std::erase_if(script.events, [](const ScriptEvent& e) { return e.kind == ScriptEvent::view; });

    // Stand-in devices are in place before the processor can look for any, and outlive it.
    RenderDevices devices;
    if (const int rc = devices.start(script, cwd.getChildFile(args.get("device-out")), args.has("device-out"),
                                     args.has("plugin"), sr);
        rc != 0)
        return rc;

    const bool anyLp = std::any_of(script.events.begin(), script.events.end(),
                                   [](const ScriptEvent& e) { return e.kind == ScriptEvent::lp; });
    if (args.has("plugin") && (anyLp || args.has("leds")))
    {
        std::cerr << "render: \"lp\" events and --leds need the in-process processor (not --plugin)\n";
        return 2;
    }
    LedTrace leds;
    if (args.has("leds"))
    {
        if (const int rc = leds.open(cwd.getChildFile(args.get("leds"))); rc != 0)
            return rc;
        devices.traceLeds(leds);
    }

    auto instance = makeInstance(args, sr, block);
    if (instance == nullptr)
        return 1;
    auto* own = dynamic_cast<TalvekProcessor*>(instance.get());
    if (own == nullptr && args.has("map-out"))
    {
        std::cerr << "render: --map-out needs the in-process processor (not --plugin)\n";
        return 2;
    }
    juce::int64 done = 0; // rendered samples: the learn clock's time
    if (own != nullptr)
    {
        own->stopTimer(); // its housekeeping runs from the render loop below
        own->portManagerEnabled = script.devices.has_value();
        own->msClock = [&done, sr] { return renderedMs(done, sr); };
    }
    instance->enableAllBuses();
    instance->setRateAndBufferSizeDetails(sr, block);
    instance->prepareToPlay(sr, block);

    // A saved state or project first, then the script's knobs and the seed, then the script's
    // events. A bundle gets an in-process processor beside it, for its start state and the
    // ranges of its parameters.
    std::unique_ptr<TalvekProcessor> beside;
    if (own == nullptr)
    {
        beside = std::make_unique<TalvekProcessor>();
        beside->stopTimer();
    }
    TalvekProcessor& inProcess = own != nullptr ? *own : *beside;
    if (const int rc = applyRenderStart(*instance, inProcess, script, args); rc != 0)
        return rc;
    if (own != nullptr)
        devices.afterTick(own->getPortStatus(), 0); // the start's tick may have scanned

    std::unique_ptr<ScriptedPlayHead> head;
    if (script.head.present)
    {
        head = std::make_unique<ScriptedPlayHead>(script.head, sr);
        instance->setPlayHead(head.get());
    }

    // Both files go through the checked writer: an old file stays until its new one is whole.
    const juce::File outFile = cwd.getChildFile(outPath);
    talvek::FileReplacement wav(outFile);
    juce::MemoryBlock wavHeader; // outlives the writer, whose stream copies the header here
    std::unique_ptr<juce::AudioFormatWriter> writer;
    if (wav.stream() != nullptr)
    {
        std::unique_ptr<juce::OutputStream> stream = std::make_unique<WavStream>(*wav.stream(), wavHeader);
        const auto options = juce::AudioFormatWriterOptions {}
                                 .withSampleRate(sr)
                                 .withNumChannels(2)
                                 .withBitsPerSample(32)
                                 .withSampleFormat(juce::AudioFormatWriterOptions::SampleFormat::floatingPoint);
        writer = juce::WavAudioFormat().createWriterFor(stream, options);
    }
    if (writer == nullptr)
    {
        reported(wav.stream() == nullptr ? wav.opening() : juce::Result::fail("no WAV writer"), outFile);
        return 1;
    }

    std::unique_ptr<talvek::FileReplacement> midiFile;
    juce::OutputStream* midiOut = nullptr;
    const juce::File midiPath = args.has("midi-out") ? cwd.getChildFile(args.get("midi-out")) : juce::File();
    if (args.has("midi-out"))
    {
        midiFile = std::make_unique<talvek::FileReplacement>(midiPath);
        midiOut = midiFile->stream();
        if (midiOut == nullptr)
        {
            reported(midiFile->opening(), midiPath);
            return 1;
        }
    }

    const int channels = juce::jmax(2, instance->getTotalNumOutputChannels(), instance->getTotalNumInputChannels());
    juce::AudioBuffer<float> buffer(channels, block);
    juce::MidiBuffer midi;
    const juce::int64 total = juce::int64(seconds * sr + 0.5);
    size_t nextEvent = 0;
    juce::int64 ticks = 0;
    for (; done < total;)
    {
        midi.clear();
        while (nextEvent < script.events.size() && script.events[nextEvent].at <= done)
        {
            const auto& e = script.events[nextEvent++];
            if (e.kind == ScriptEvent::plugging || e.kind == ScriptEvent::lp)
                devices.apply(e);
            else if (!applyScriptEvent("render", *instance, inProcess, own, head.get(), e, midi, done))
                return 2;
        }
        juce::int64 n = juce::jmin<juce::int64>(block, total - done);
        if (nextEvent < script.events.size())
            n = juce::jmin(n, script.events[nextEvent].at - done);

        buffer.setSize(channels, int(n), false, false, true);
        buffer.clear();
        devices.setTime(done);
        const bool hostFrames = own != nullptr && framesUseHostOutput(*own);
        instance->processBlock(buffer, midi);
        devices.collect(done);
        if (hostFrames)
            leds.host(done, midi, own->lpFrameBytes.messages()); // the frame's length; its bytes are read from midi
        if (instance->getTotalNumOutputChannels() == 1)
            buffer.copyFrom(1, 0, buffer, 0, 0, int(n));
        writer->writeFromAudioSampleBuffer(buffer, 0, int(n));
        if (midiOut != nullptr)
            for (const auto meta : midi)
                writeMidiLine(*midiOut, done + meta.samplePosition, meta.data, meta.numBytes);
        done += n;
        if (head != nullptr)
            head->advance(int(n));

        // Housekeeping ticks whose time has come, 60 a second of rendered time.
        devices.setTime(done);
        while (own != nullptr && juce::int64(double(ticks) * sr / 60.0) <= done)
        {
            own->timerCallback();
            ++ticks;
            devices.afterTick(own->getPortStatus(), done);
        }
        devices.collect(done);
    }
    writer.reset(); // writes the header's final sizes
    if (!rewriteMendedHeader(*wav.stream(), wavHeader))
    {
        reported(juce::Result::fail("the header could not be rewritten"), outFile);
        return 1;
    }
    if (!reported(wav.commit(), outFile) || (midiFile != nullptr && !reported(midiFile->commit(), midiPath)))
        return 1;
    if (args.has("map-out"))
    {
        const juce::File mapPath = cwd.getChildFile(args.get("map-out"));
        const std::string line = mapLine(*own).toStdString();
        if (!reported(talvek::writeFileSafely(mapPath, line.data(), line.size()), mapPath))
            return 1;
    }
    instance->releaseResources();
    // The instance's end closes its ports and may darken the Launchpad: the traces see that too.
    instance.reset();
    devices.collect(done);
    if (!devices.commit() || !leds.commit())
        return 1;
    std::cout << "wrote " << outFile.getFullPathName() << " (" << seconds << " s at " << sr << " Hz)\n";
    return 0;
}
