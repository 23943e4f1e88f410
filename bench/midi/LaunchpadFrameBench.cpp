// The Launchpad's LED frame, which the audio thread builds every block: the colours from a
// snapshot and the bytes of what changed. Still (nothing changed since the last frame: every
// value is computed and compared, nothing is sent) and a full redraw (the cache forgotten, as
// after a transport start: all 106 LEDs go out, the flashing ones on both channels). Reports the
// bytes a frame sends. Then both through the processor's own frame path.
#include <benchmark/benchmark.h>

#include "engine/Engine.h"
#include "midi/LaunchpadFrame.h"
#include "processor/TalvekProcessor.h"

#include <memory>

namespace
{
using namespace talvek;

// A busy display: a 32-step pattern with accents, slides and conditions, the transport running,
// a pending regen and used slots.
lp::LaunchpadShown busyShown()
{
    lp::LaunchpadShown s;
    Knobs k = defaultKnobs;
    k[kSteps] = 32;
    k[kDubSteps] = 32;
    k[kDensity] = 0.8;
    Overrides ovr {};
    for (int j = 0; j < numSteps; j += 5)
        ovr.cond[std::size_t(j)] = 2;
    s.pattern = computePattern(makeLatents(13606), k, &ovr);
    Engine e;
    e.ovr = ovr;
    e.slots[0].used = e.slots[3].used = true;
    e.active = 3;
    e.pendingKind = pendingRegen;
    e.pendingLayer = layerAcidNotes;
    lp::captureEngine(s, e, k);
    s.running = s.publishedRunning = true;
    s.publishedStep = 5;
    s.pendingRoot = 4;
    return s;
}

void frameStill(benchmark::State& state)
{
    const lp::LaunchpadShown shown = busyShown();
    const lp::LaunchpadInputState input;
    lp::LedFrame frame;
    lp::LedValues values {};
    lp::FrameBytes bytes;
    lp::ledValues(shown, input, values);
    frame.enabled(values, true, bytes);
    for (auto _ : state)
    {
        lp::ledValues(shown, input, values);
        frame.enabled(values, false, bytes);
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = double(bytes.size());
}
BENCHMARK(frameStill);

void frameFullRedraw(benchmark::State& state)
{
    const lp::LaunchpadShown shown = busyShown();
    const lp::LaunchpadInputState input;
    lp::LedFrame frame;
    lp::LedValues values {};
    lp::FrameBytes bytes;
    frame.enabled(values, true, bytes);
    for (auto _ : state)
    {
        frame.resendAll();
        lp::ledValues(shown, input, values);
        frame.enabled(values, false, bytes);
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = double(bytes.size());
}
BENCHMARK(frameFullRedraw);

// The same two frames through the processor's own path: the snapshot taken from a playing
// instrument (the pattern computed, the parameters read pending first), the colours, the bytes
// and the MIDI buffer they are appended to, as the block's last stage runs it.
struct Instrument
{
    std::unique_ptr<TalvekProcessor> proc;
    juce::MidiBuffer out;

    Instrument()
    {
        static const juce::ScopedJuceInitialiser_GUI juceInit; // the processor's timer needs it
        proc = std::make_unique<TalvekProcessor>();
        proc->stopTimer();
        proc->prepareToPlay(48000.0, 512);
        proc->parameters.getParameter("launchpad")->setValueNotifyingHost(1.0f);
        // Playing for a while, so the display is busy: the step lit, the pattern full.
        proc->parameters.getParameter("density")->setValueNotifyingHost(0.9f);
        juce::AudioBuffer<float> audio(2, 512);
        juce::MidiBuffer midi;
        for (int i = 0; i < 40; ++i)
        {
            midi.clear();
            proc->processBlock(audio, midi);
        }
        out.ensureSize(4096);
    }
    int frame()
    {
        out.clear();
        const juce::SpinLock::ScopedLockType engine(proc->engineLock);
        const juce::SpinLock::ScopedLockType port(proc->lpPorts.outputLock());
        proc->sendLaunchpad(out, true);
        return out.getNumEvents();
    }
};

void processorFrameStill(benchmark::State& state)
{
    Instrument i;
    i.frame();
    int events = 0;
    for (auto _ : state)
        events = i.frame();
    state.counters["events"] = events;
}
BENCHMARK(processorFrameStill);

void processorFrameFullRedraw(benchmark::State& state)
{
    Instrument i;
    i.frame();
    int events = 0;
    for (auto _ : state)
    {
        i.proc->lpFrame.resendAll();
        events = i.frame();
    }
    state.counters["events"] = events;
}
BENCHMARK(processorFrameFullRedraw);
} // namespace
