// Saving and loading the whole state: the host's chunk and the project object with its text,
// for an instance with every slot, drum slot and map entry in use.
#include <benchmark/benchmark.h>

#include "processor/TalvekProcessor.h"
#include "state/JsonText.h"
#include "state/ProjectFile.h"
#include "state/StateChunk.h"

namespace
{
// Built and filled on the first call, then shared: whatever a load changes stays in effect for the
// benchmarks run after it.
TalvekProcessor& busy()
{
    static const juce::ScopedJuceInitialiser_GUI juceInit; // the processor's timer needs it
    // Static after juceInit, so it is built later and destroyed earlier, while JUCE is still up.
    static TalvekProcessor p;
    static bool filled = false;
    if (!filled)
    {
        filled = true;
        p.stopTimer();
        // Held to the end of this block. juce::SpinLock is not re-entrant, so nothing called below
        // may take engineLock again.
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
        // Each pass starts from an empty block, so growing it is part of the measured time.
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
    // Saved once outside the loop: only loading is timed, and it gives the instance its own state
    // back.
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
    // Times parsing and loading together; the text is made beforehand.
    for (auto _ : state)
        p.loadProject(talvek::parseJson(text));
}
BENCHMARK(BM_LoadProjectText)->Unit(benchmark::kMillisecond);

// Hostile inputs of 1 and 4 MB: a reader linear in its input takes about 4 times as long for the
// second.
juce::String wideObject(size_t bytes, int keysPerObject)
{
    juce::MemoryOutputStream out;
    out << "[";
    // Both loops watch the size, so the text passes bytes by no more than about one key and the
    // closing brackets.
    for (int o = 0; out.getDataSize() < bytes; ++o)
    {
        out << (o > 0 ? ",{" : "{");
        for (int i = 0; i < keysPerObject && out.getDataSize() < bytes; ++i)
            out << (i > 0 ? "," : "") << "\"k" << i << "\":" << i;
        out << "}";
    }
    out << "]";
    return out.toString();
}

void BM_ParseOneWideObject(benchmark::State& state)
{
    // The size runs out long before 1 << 30 keys, leaving a single object: about 71,000 distinct
    // keys for 1 MB and 260,000 for 4 MB.
    const juce::String text = wideObject(size_t(state.range(0)) << 20, 1 << 30);
    for (auto _ : state)
        benchmark::DoNotOptimize(talvek::parseJson(text));
    state.counters["bytes"] = double(text.getNumBytesAsUTF8());
}
BENCHMARK(BM_ParseOneWideObject)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

void BM_ParseObjectsOfEightThousandKeys(benchmark::State& state)
{
    // A full object takes about 102 kB, so 1 MB holds 11 and 4 MB holds 42, the last cut short.
    // Only the number of objects grows, not their width.
    const juce::String text = wideObject(size_t(state.range(0)) << 20, 8000);
    for (auto _ : state)
        benchmark::DoNotOptimize(talvek::parseJson(text));
    state.counters["bytes"] = double(text.getNumBytesAsUTF8());
}
BENCHMARK(BM_ParseObjectsOfEightThousandKeys)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

void BM_LoadChunkOfEntities(benchmark::State& state)
{
    auto& p = busy();
    // Each &quot; is 6 bytes and stands for one character: 1 MB gives 1048576 / 6 = 174762 of
    // them.
    const size_t n = (size_t(state.range(0)) << 20) / 6;
    juce::MemoryOutputStream text;
    text << "<TALVEK ui=\"";
    for (size_t i = 0; i < n; ++i)
        text << "&quot;";
    text << "\"/>";
    juce::MemoryOutputStream chunk;
    // The chunk is put together by hand: magic, text length, text, then a zero byte that the
    // length leaves out.
    chunk.writeInt(juce::int32(talvek::chunkMagic));
    chunk.writeInt(juce::int32(text.getDataSize()));
    chunk.write(text.getData(), text.getDataSize());
    chunk.writeByte(0);
    for (auto _ : state)
        p.setStateInformation(chunk.getData(), int(chunk.getDataSize()));
    state.counters["bytes"] = double(chunk.getDataSize());
}
BENCHMARK(BM_LoadChunkOfEntities)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);
} // namespace
