// Cost of the engine operations that run on the audio thread under the engine lock: mutate
// (MIDI learn and Launchpad) and driftTick (step playback at pattern starts).
#include "engine/Engine.h"

#include <benchmark/benchmark.h>

using namespace talvek;

namespace
{
int64_t genSum(const Engine& e)
{
    int64_t s = 0;
    for (int32_t g : e.gen)
        s += g;
    return s;
}

// Every line silent: no edit is ever heard, so each call runs all its tries.
Knobs silentKnobs()
{
    Knobs k = defaultKnobs;
    k[kDensity] = 0;
    k[kDubDensity] = 0;
    k[kAcid2Density] = 0;
    k[kBassDensity] = 0;
    k[kPercDensity] = 0;
    k[kSteps] = 32;
    return k;
}

void mutateTypical(benchmark::State& state)
{
    Engine e;
    e.rng = 1234;
    e.regen(e.newSeed(), defaultKnobs);
    const int64_t gen0 = genSum(e);
    for (auto _ : state)
    {
        e.mutate(defaultKnobs, 16);
        benchmark::DoNotOptimize(e.lat);
    }
    state.counters["tries/call"] = double(genSum(e) - gen0) / double(state.iterations());
}
BENCHMARK(mutateTypical);

void mutateWorstCase(benchmark::State& state)
{
    Engine e;
    e.rng = 1234;
    e.regen(e.newSeed(), defaultKnobs);
    const Knobs k = silentKnobs();
    const int64_t gen0 = genSum(e);
    for (auto _ : state)
    {
        e.mutate(k, 32);
        benchmark::DoNotOptimize(e.lat);
    }
    state.counters["tries/call"] = double(genSum(e) - gen0) / double(state.iterations());
}
BENCHMARK(mutateWorstCase);

// drift 1 gives three events per tick; with every line silent each wanders through all 40
// tries: 120 pattern computations and distances.
void driftTickWorstCase(benchmark::State& state)
{
    Engine e;
    e.rng = 99;
    e.regen(e.newSeed(), defaultKnobs);
    const Knobs k = silentKnobs();
    const int64_t gen0 = genSum(e);
    for (auto _ : state)
    {
        e.driftTick(k, true, 1.0, 1.0, 32);
        benchmark::DoNotOptimize(e.lat);
    }
    state.counters["tries/call"] = double(genSum(e) - gen0) / double(state.iterations());
}
BENCHMARK(driftTickWorstCase);

// The same with the other note algorithms (walk, arpeggio, call, motif): walk and arpeggio
// carry their notes along the row, so an edit there can redo the rest of the row.
void driftTickWorstCaseByAlgo(benchmark::State& state)
{
    Engine e;
    e.rng = 99;
    e.regen(e.newSeed(), defaultKnobs);
    Knobs k = silentKnobs();
    k[kAlgo] = double(state.range(0));
    const int64_t gen0 = genSum(e);
    for (auto _ : state)
    {
        e.driftTick(k, true, 1.0, 1.0, 32);
        benchmark::DoNotOptimize(e.lat);
    }
    state.counters["tries/call"] = double(genSum(e) - gen0) / double(state.iterations());
}
BENCHMARK(driftTickWorstCaseByAlgo)->DenseRange(1, 4);

// The pull-back at its dearest: the latents are another seed's, so every pattern line strays
// from home and nearly all 544 (step, field) pairs differ; at full gravity each event pulls,
// and most single restores do not bring the pattern nearer, so the tries run long.
void driftTickPullWorstCase(benchmark::State& state)
{
    Engine e;
    e.rng = 99;
    Knobs k = defaultKnobs;
    k[kSteps] = 32;
    e.regen(e.newSeed(), k);
    const Latents stray = makeLatents(777);
    const int64_t gen0 = genSum(e);
    for (auto _ : state)
    {
        e.lat = stray;
        e.driftTick(k, false, 1.0, 1.0, 32);
        benchmark::DoNotOptimize(e.lat);
    }
    state.counters["tries/call"] = double(genSum(e) - gen0) / double(state.iterations());
}
BENCHMARK(driftTickPullWorstCase);

void driftTickTypical(benchmark::State& state)
{
    Engine e;
    e.rng = 99;
    e.regen(e.newSeed(), defaultKnobs);
    const int64_t gen0 = genSum(e);
    for (auto _ : state)
    {
        e.driftTick(defaultKnobs, true, 0.5, 0.5, 16);
        benchmark::DoNotOptimize(e.lat);
    }
    state.counters["tries/call"] = double(genSum(e) - gen0) / double(state.iterations());
}
BENCHMARK(driftTickTypical);
} // namespace
