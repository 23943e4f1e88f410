#include "engine/Pattern.h"

#include <benchmark/benchmark.h>

using namespace talvek;

namespace
{
// Step playback computes a fresh pattern every sixteenth on the audio thread.
void computePatternDefaults(benchmark::State& state)
{
    const Latents lat = makeLatents(13606);
    const Overrides ov {};
    for (auto _ : state)
    {
        Pattern p = computePattern(lat, defaultKnobs, &ov);
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(computePatternDefaults);

// The heaviest settings: 32 steps on both rows, rotations (override remapping), Pedal lengths,
// walk notes, spread and sub-follow.
void computePatternFull(benchmark::State& state)
{
    const Latents lat = makeLatents(424242);
    Knobs k = defaultKnobs;
    k[kAlgo] = double(state.range(0));
    k[kSteps] = 32;
    k[kDubSteps] = 32;
    k[kAcidOffset] = 5;
    k[kDubOffset] = 3;
    k[kDubSpread] = 3;
    k[kSubFollow] = 1;
    k[kBassDensity] = 1;
    k[kColor] = 0.8;
    Overrides ov {};
    ov.acid[4] = 1;
    ov.dub[7] = -1;
    for (auto _ : state)
    {
        Pattern p = computePattern(lat, k, &ov);
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(computePatternFull)->DenseRange(0, 4);
} // namespace
