#pragma once
// The MIDI devices of a scripted render: the stand-in devices of the script's "devices" list,
// installed in place of the machine's before the processor is made, its "plug" and "unplug"
// events, and the --device-out trace of what went to them. Without "devices" the render uses
// the machine's devices and this does nothing.

#include "host/RenderScript.h"
#include "support/FakeDeviceLayer.h"

#include "midi/PortStatus.h"
#include "state/FileWrite.h"

#include <memory>

class LedTrace;

// One trace line per message, open and close: SAMPLE, KIND, DEVICE, DUE, DATA, tab-separated.
// A message's sample is sampleBase plus its position in the buffer it was sent in; an open or
// close is at sampleBase. DUE is a timed message's time in ms (three decimals), else "-".
void writeDeviceTrace(juce::OutputStream& out, const std::vector<talvek::test::FakeDeviceLayer::Entry>& entries,
                      juce::int64 sampleBase);

class RenderDevices
{
public:
    // Exit code 0, or 1 (the trace file cannot be written) or 2 (devices or --device-out with a
    // bundle, or --device-out without devices) with a message on stderr.
    int start(const RenderScript& script, const juce::File& traceFile, bool wantTrace, bool bundle, double sampleRate);
    ~RenderDevices();

    // A plug or unplug event, or an "lp" message played into the open Launchpad input (the call
    // returns once the input's callback has taken it; dropped when no such input is open).
    void apply(const ScriptEvent& e);
    // The stand-in's clock follows rendered time.
    void setTime(juce::int64 sample);
    // After a block (sampleBase its start: what the block sent) and after the ticks that follow
    // it (sampleBase the block's end: what the ticks opened, closed and sent).
    void collect(juce::int64 sampleBase);
    // After each housekeeping tick: a new port notice goes into the trace as
    // SAMPLE notice - - TEXT, after what the tick opened, closed and sent.
    void afterTick(const talvek::PortStatus& status, juce::int64 sampleBase);
    // Writes the trace file; false with a message when it cannot.
    bool commit();

    // What collect takes from a Launchpad's main port also goes to the LED trace.
    void traceLeds(LedTrace& t) { leds = &t; }

private:
    std::unique_ptr<talvek::test::FakeDeviceLayer> fake;
    std::unique_ptr<talvek::ScopedDeviceLayer> installed;
    std::unique_ptr<talvek::FileReplacement> trace;
    juce::File tracePath;
    LedTrace* leds = nullptr;
    std::vector<juce::String> openInputs; // names of the devices whose input is open, from the log
    double rate = 48000.0;
    int32_t noticesSeen = 0;
};
