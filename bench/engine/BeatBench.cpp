#include "engine/Beat.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace talvek;
using namespace talvek::mod;

namespace
{
struct CountingSink : NoteSink
{
    int64_t sum = 0;
    void note(int64_t time, int channel, int note, int velocity) override { sum += time + note + velocity; }
};

// The heaviest drum step: a bar start where all eight lanes drift at full amount, then every
// lane hits with a four-fold ratchet under a chance condition (32 triggers, 64 notes).
void beatStepWorstCase(benchmark::State& state)
{
    auto beat = std::make_unique<Beat>();
    beat->settings.on = true;
    beat->settings.every = 1;
    beat->settings.drift = 1.0;
    beat->settings.gravity = 0.5;
    beat->drift = 0xFF;
    for (std::size_t k = 0; k < numBeatLanes; ++k)
    {
        beat->settings.level[k] = 1.0;
        beat->settings.dens[k] = 1.0;
        for (std::size_t s = 0; s < beatLaneSteps; ++s)
        {
            beat->edits[k][s] = 1;
            beat->rat[k][s] = 4;
            beat->cond[k][s] = beatHalfChance;
        }
    }
    CountingSink sink;
    int64_t bar = 1;
    for (auto _ : state)
    {
        beat->triggers.clear(); // the drum voices empty it every block
        beat->step(bar * 88200, 5512.5, bar * 16, { true, false, 1.0 }, sink);
        ++bar;
    }
    benchmark::DoNotOptimize(sink.sum);
}
BENCHMARK(beatStepWorstCase);

// An ordinary step: the default grid with extra hits by density, no drift.
void beatStepTypical(benchmark::State& state)
{
    auto beat = std::make_unique<Beat>();
    beat->settings.on = true;
    for (std::size_t k = 0; k < numBeatLanes; ++k)
        beat->settings.level[k] = 0.7, beat->settings.dens[k] = 0.5;
    CountingSink sink;
    int64_t g = 1;
    for (auto _ : state)
    {
        beat->triggers.clear();
        beat->step(g * 5512, 5512.5, g, {}, sink);
        g += (g % 16 == 15) ? 2 : 1; // skip bar starts
    }
    benchmark::DoNotOptimize(sink.sum);
}
BENCHMARK(beatStepTypical);
} // namespace
