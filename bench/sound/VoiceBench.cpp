// Cost of each voice per output sample at 48 kHz (the "per_sample" counter is in seconds; the
// console shows it in ns or us).

#include "sound/Acid303.h"
#include "sound/Dub.h"
#include "sound/Pad.h"
#include "sound/Sub.h"

#include <benchmark/benchmark.h>

using namespace talvek::dsp;

namespace
{
constexpr double sr = 48000.0;
constexpr int block = 480;

void perSample(benchmark::State& state, int64_t samples)
{
    state.counters["per_sample"] = benchmark::Counter(static_cast<double>(samples),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// A sounding acid voice (oscillator and filter at 2 x 48 kHz), notes retriggered every 1/16.
void BM_Acid(benchmark::State& state)
{
    Acid303 v;
    v.prepare(sr);
    v.filterMode = static_cast<int>(state.range(0));
    v.warm = static_cast<double>(state.range(1)) / 100.0;
    int64_t t = 0;
    for (auto _ : state)
    {
        if (t % 5760 == 0)
            v.noteOn(t, 110.0, (t / 5760) % 3 == 0, false, 700.0);
        float acc = 0.0f;
        for (int i = 0; i < block; ++i)
            acc += v.tick(t + i);
        benchmark::DoNotOptimize(acc);
        t += block;
    }
    perSample(state, t);
}
BENCHMARK(BM_Acid)->ArgNames({ "ladder", "warm" })->Args({ 0, 0 })->Args({ 1, 0 })->Args({ 0, 100 })->Args({ 1, 100 });

// An acid line with gaps: each 1/16 note held for the given share of its step, then released, so
// the voice spends the rest of the step in its tail and, once that is below -80 dB, at rest.
void BM_AcidGated(benchmark::State& state)
{
    Acid303 v;
    v.prepare(sr);
    v.warm = 0.6;
    const int64_t step = 5760, held = step * state.range(0) / 100;
    int64_t t = 0;
    for (auto _ : state)
    {
        if (t % step == 0)
        {
            v.noteOn(t, 110.0, (t / step) % 3 == 0, false, 700.0);
            v.noteOff(t + held);
        }
        float acc = 0.0f;
        for (int i = 0; i < block; ++i)
            acc += v.tick(t + i);
        benchmark::DoNotOptimize(acc);
        t += block;
    }
    perSample(state, t);
}
BENCHMARK(BM_AcidGated)->ArgName("gate%")->Arg(25)->Arg(50);

// A voice with nothing to play: at rest, it should cost next to nothing.
void BM_AcidAtRest(benchmark::State& state)
{
    Acid303 v;
    v.prepare(sr);
    int64_t t = 0;
    for (auto _ : state)
    {
        float acc = 0.0f;
        for (int i = 0; i < block; ++i)
            acc += v.tick(t + i);
        benchmark::DoNotOptimize(acc);
        t += block;
    }
    perSample(state, t);
}
BENCHMARK(BM_AcidAtRest);

// Eight chord voices of five notes each, all sounding.
void BM_Chords(benchmark::State& state)
{
    Dub d;
    d.prepare(sr);
    const int notes[5] = { 57, 60, 64, 67, 71 };
    int64_t t = 0;
    for (auto _ : state)
    {
        if (d.activeCount() < Dub::numVoices)
            for (int i = d.activeCount(); i < Dub::numVoices; ++i)
                d.trigger(t, notes, 5, 1500.0, 1.4);
        double acc = 0.0;
        for (int i = 0; i < block; ++i)
            acc += d.render(t + i);
        benchmark::DoNotOptimize(acc);
        t += block;
    }
    perSample(state, t);
}
BENCHMARK(BM_Chords);

// The pad mid-crossfade: both slots sounding, four notes each.
void BM_Pad(benchmark::State& state)
{
    Pad p;
    p.prepare(sr);
    const int a[4] = { 57, 60, 64, 67 }, b[4] = { 55, 59, 62, 65 };
    int64_t t = 0;
    for (auto _ : state)
    {
        if (t % 48000 == 0)
            p.setChord(t, (t / 48000) % 2 == 0 ? a : b, 4, 900.0);
        double acc = 0.0;
        for (int i = 0; i < block; ++i)
            acc += p.render(t + i);
        benchmark::DoNotOptimize(acc);
        t += block;
    }
    perSample(state, t);
}
BENCHMARK(BM_Pad);

// What the stabs and the pad cost with nothing sounding (the stabs idle, the pad at rest).
void BM_ChordsAndPadIdle(benchmark::State& state)
{
    Dub d;
    Pad p;
    d.prepare(sr);
    p.prepare(sr);
    int64_t t = 0;
    for (auto _ : state)
    {
        double acc = 0.0;
        for (int i = 0; i < block; ++i)
            acc += d.render(t + i) + p.render(t + i);
        benchmark::DoNotOptimize(acc);
        t += block;
    }
    perSample(state, t);
}
BENCHMARK(BM_ChordsAndPadIdle);

// The sub with one sounding slot (sine with tone stage, or the filtered saw).
void BM_Sub(benchmark::State& state)
{
    Sub s;
    s.toneTarget = 0.5;
    s.prepare(sr);
    const bool saw = state.range(0) != 0;
    int64_t t = 0;
    for (auto _ : state)
    {
        if (t % 11520 == 0)
            s.start(t, 10000, 55.0, 0.2, 0.13, saw);
        double acc = 0.0;
        for (int i = 0; i < block; ++i)
            acc += s.render(t + i);
        benchmark::DoNotOptimize(acc);
        t += block;
    }
    perSample(state, t);
}
BENCHMARK(BM_Sub)->ArgName("saw")->Arg(0)->Arg(1);

// The sub with no note: what it costs between notes (tone 0.5, settled).
void BM_SubResting(benchmark::State& state)
{
    Sub s;
    s.toneTarget = 0.5;
    s.prepare(sr);
    int64_t t = 0;
    for (auto _ : state)
    {
        double acc = 0.0;
        for (int i = 0; i < block; ++i)
            acc += s.render(t + i);
        benchmark::DoNotOptimize(acc);
        t += block;
    }
    perSample(state, t);
}
BENCHMARK(BM_SubResting);
} // namespace
