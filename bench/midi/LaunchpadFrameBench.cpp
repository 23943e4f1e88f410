// The Launchpad's LED frame, which the audio thread builds every block: the colours from a
// snapshot and the bytes of what changed. Still (nothing changed since the last frame: every
// value is computed and compared, nothing is sent) and a full redraw (the cache forgotten, as
// after a transport start: all 106 LEDs go out, the flashing ones on both channels). Reports the
// bytes a frame sends.
#include <benchmark/benchmark.h>

#include "engine/Engine.h"
#include "midi/LaunchpadFrame.h"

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
} // namespace
