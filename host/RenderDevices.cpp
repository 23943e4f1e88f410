#include "host/RenderDevices.h"

#include "host/LedTrace.h"
#include "midi/LaunchpadPortName.h"

#include <algorithm>
#include <cstdio>
#include <iostream>

void writeDeviceTrace(juce::OutputStream& out, const std::vector<talvek::test::FakeDeviceLayer::Entry>& entries,
                      juce::int64 sampleBase)
{
    using Entry = talvek::test::FakeDeviceLayer::Entry;
    // Indexed by e.kind, so the order here must follow the values of Entry's kinds.
    static const char* const kinds[] = { "now", "timed", "open", "close" };
    for (const auto& e : entries)
    {
        const bool message = e.kind == Entry::now || e.kind == Entry::timed;
        juce::String line(sampleBase + (message ? e.position : 0));
        line << "\t" << kinds[e.kind] << "\t" << e.device << "\t";
        if (e.kind == Entry::timed)
        {
            char due[48];
            std::snprintf(due, sizeof(due), "%.3f", e.dueMs);
            line << due;
        }
        else
            line << "-";
        line << "\t";
        // Group size 1 puts a space between bytes: a note-on prints as "90 3c 7f".
        if (message)
            line << juce::String::toHexString(e.bytes.data(), int(e.bytes.size()), 1);
        else
            line << (e.output ? "out" : "in");
        out << line << "\n";
    }
}

int RenderDevices::start(const RenderScript& script, const juce::File& traceFile, bool wantTrace, bool bundle,
                         double sampleRate)
{
    rate = sampleRate;
    // Both refusals come before anything is created, so exit code 2 leaves the machine's layer in
    // place and no trace file opened.
    if (bundle && (script.devices || wantTrace))
    {
        std::cerr << "render: the script's \"devices\" and --device-out need the in-process processor (not --plugin)\n";
        return 2;
    }
    if (wantTrace && !script.devices)
    {
        std::cerr << "render: --device-out traces the stand-in devices: it needs a --script with a \"devices\" list\n";
        return 2;
    }
    if (!script.devices)
        return 0;
    fake = std::make_unique<talvek::test::FakeDeviceLayer>();
    for (const auto& d : *script.devices)
        fake->add({ d.name, d.id, d.out, d.in, d.echo, d.failOpen });
    // The list is complete before the layer goes in, so code that looks for devices from here on
    // finds all of them.
    installed = std::make_unique<talvek::ScopedDeviceLayer>(*fake);
    if (wantTrace)
    {
        tracePath = traceFile;
        trace = std::make_unique<talvek::FileReplacement>(traceFile);
        if (trace->stream() == nullptr)
        {
            std::cerr << "render: cannot write " << traceFile.getFullPathName() << ": " << trace->opening().getErrorMessage() << "\n";
            return 1;
        }
    }
    return 0;
}

RenderDevices::~RenderDevices()
{
    installed.reset(); // the machine's layer is back before the stand-in goes
}

void RenderDevices::apply(const ScriptEvent& e)
{
    if (fake == nullptr)
        return;
    if (e.kind == ScriptEvent::lp)
    {
        const auto* data = e.message.getRawData();
        // The first matching input in the order of opening gets the message, and the break keeps
        // it from being delivered twice. An input opened since the last collect is not in the list
        // yet.
        for (const auto& name : openInputs)
            if (talvek::isLaunchpadPort(name))
            {
                fake->play(name, { data, data + e.message.getRawDataSize() });
                break;
            }
        return;
    }
    if (e.kind != ScriptEvent::plugging)
        return;
    if (e.flag)
        fake->add({ e.device.name, e.device.id, e.device.out, e.device.in, e.device.echo, e.device.failOpen });
    else
        fake->remove(e.device.name);
}

void RenderDevices::setTime(juce::int64 sample)
{
    // Samples to milliseconds: sample 24000 at a rate of 48000 is 500 ms.
    if (fake != nullptr)
        fake->setNowMs(double(sample) * 1000.0 / rate);
}

void RenderDevices::collect(juce::int64 sampleBase)
{
    if (fake == nullptr)
        return;
    const auto entries = fake->takeLog();
    using Entry = talvek::test::FakeDeviceLayer::Entry;
    // A close removes one entry only, so a name opened twice stays listed until its second close.
    // A close without a matching open changes nothing.
    for (const auto& e : entries)
        if (!e.output && e.kind == Entry::open)
            openInputs.push_back(e.device);
        else if (!e.output && e.kind == Entry::close)
            if (const auto it = std::find(openInputs.begin(), openInputs.end(), e.device); it != openInputs.end())
                openInputs.erase(it);
    if (leds != nullptr)
        leds->device(sampleBase, entries);
    if (trace != nullptr)
        writeDeviceTrace(*trace->stream(), entries, sampleBase);
}

void RenderDevices::afterTick(const talvek::PortStatus& status, juce::int64 sampleBase)
{
    // An unchanged count leaves the log alone, to be taken by the next collect. If the count rose
    // by more than one, a single line is written, with the status's current text.
    if (fake == nullptr || status.portNoticeN == noticesSeen)
        return;
    noticesSeen = status.portNoticeN;
    collect(sampleBase);
    if (trace != nullptr)
        *trace->stream() << juce::String(sampleBase) << "\tnotice\t-\t-\t" << status.portNotice << "\n";
}

bool RenderDevices::commit()
{
    // No trace was asked for, so there is nothing that could fail.
    if (trace == nullptr)
        return true;
    const auto r = trace->commit();
    if (r.failed())
        std::cerr << "render: cannot write " << tracePath.getFullPathName() << ": " << r.getErrorMessage() << "\n";
    return r.wasOk();
}
