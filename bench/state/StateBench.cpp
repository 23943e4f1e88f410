// Saving and loading the whole state: the host's chunk and the project object with its text,
// for an instance with every slot, drum slot and map entry in use.
#include <benchmark/benchmark.h>

#include "processor/TalvekProcessor.h"
#include "state/JsonText.h"
#include "state/ProjectFile.h"

namespace
{
TalvekProcessor& busy()
{
    static const juce::ScopedJuceInitialiser_GUI juceInit; // the processor's timer needs it
    static TalvekProcessor p;
    static bool filled = false;
    if (!filled)
    {
        filled = true;
        p.stopTimer();
        const juce::SpinLock::ScopedLockType lock(p.engineLock);
        p.engine.regen(2024, talvek::defaultKnobs);
        for (int s = 0; s < talvek::numSlots; ++s)
            p.engine.saveSlot(s, talvek::defaultKnobs);
        for (auto& b : p.drumSlots.beatSlots)
        {
            b.filled = true;
            b.rat.fill(1);
        }
    }
    return p;
}

void BM_SaveChunk(benchmark::State& state)
{
    auto& p = busy();
    juce::MemoryBlock mb;
    for (auto _ : state)
    {
        mb.reset();
        p.getStateInformation(mb);
        benchmark::DoNotOptimize(mb.getData());
    }
    state.counters["bytes"] = double(mb.getSize());
}
BENCHMARK(BM_SaveChunk)->Unit(benchmark::kMillisecond);

void BM_LoadChunk(benchmark::State& state)
{
    auto& p = busy();
    juce::MemoryBlock mb;
    p.getStateInformation(mb);
    for (auto _ : state)
        p.setStateInformation(mb.getData(), int(mb.getSize()));
}
BENCHMARK(BM_LoadChunk)->Unit(benchmark::kMillisecond);

void BM_ProjectText(benchmark::State& state)
{
    auto& p = busy();
    for (auto _ : state)
        benchmark::DoNotOptimize(talvek::projectToText(p.getProject()));
}
BENCHMARK(BM_ProjectText)->Unit(benchmark::kMillisecond);

void BM_LoadProjectText(benchmark::State& state)
{
    auto& p = busy();
    const juce::String text = talvek::projectToText(p.getProject());
    for (auto _ : state)
        p.loadProject(talvek::parseJson(text));
}
BENCHMARK(BM_LoadProjectText)->Unit(benchmark::kMillisecond);
} // namespace
