// Cost of each effect, the master, the meters, the drum section and the whole block render per
// output sample at 48 kHz (the "per_sample" counter is in seconds; the console shows ns or us).

#include "sound/Delay.h"
#include "sound/Drums.h"
#include "sound/Ensemble.h"
#include "sound/Master.h"
#include "sound/Meters.h"
#include "sound/NoiseFloor.h"
#include "sound/Reverb.h"
#include "sound/Synth.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace talvek;
using namespace talvek::dsp;

namespace
{
constexpr double sr = 48000.0;
// Samples handled in one pass of the timing loops below. Work done once per pass is therefore
// spread over 128 samples in the per-sample figures.
constexpr int block = 128;

void perSample(benchmark::State& state, int64_t samples)
{
    // kIsRate divides the count by the elapsed time and kInvert turns the result over, giving
    // seconds per sample: 128000 samples in 1.28 ms come out as 1e-8, or 10 ns. The count must be
    // the total over all iterations, which is why callers keep a running sum instead of passing
    // the block size.
    state.counters["per_sample"] = benchmark::Counter(static_cast<double>(samples),
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// A test signal that keeps every stage busy (never silent, never constant).
struct Signal
{
    XorShift32 rng;
    double next() noexcept { return 0.3 * rng.nextBipolar(); }
};

void BM_TapeDelay(benchmark::State& state)
{
    TapeDelay d;
    d.prepare(sr);
    DelaySettings s;
    s.feedback = 0.7;
    // 0.357 s at 48 kHz is 17136 samples, nearly 134 blocks, so the first passes of a run come
    // before any echo of the input.
    s.timeSamples = 0.357 * sr;
    // Benchmark arguments are integers, so the age travels as a percentage: 100 becomes 1.0.
    s.age = static_cast<double>(state.range(0)) / 100.0;
    s.ping = 1.0;
    Signal sig;
    int64_t n = 0;
    for (auto _ : state)
    {
        double acc = 0.0;
        // Called once per block, not per sample, so its cost counts for only 1/128 of a call in
        // the figure.
        d.trackFilters(3000.0, 3000.0, 220.0, 220.0);
        // The signal is generated inside the timed loop, so the figure includes one random number
        // per sample. The resting variant has no such cost, and the gap between the two is not the
        // delay's alone.
        for (int i = 0; i < block; ++i)
            acc += d.process(sig.next(), s).stereoLeft;
        benchmark::DoNotOptimize(acc);
        n += block;
    }
    perSample(state, n);
}
BENCHMARK(BM_TapeDelay)->Arg(0)->Arg(100)->ArgName("age%");

// At rest: nothing sent and the lines long died away (the stopped scene's case).
void BM_TapeDelayResting(benchmark::State& state)
{
    TapeDelay d;
    d.prepare(sr);
    DelaySettings s;
    s.feedback = 0.7;
    s.timeSamples = 0.357 * sr;
    s.age = static_cast<double>(state.range(0)) / 100.0;
    int64_t n = 0;
    for (auto _ : state)
    {
        double acc = 0.0;
        d.trackFilters(3000.0, 3000.0, 220.0, 220.0);
        for (int i = 0; i < block; ++i)
        {
            const TapeDelay::Frame f = d.process(0.0, s);
            // Adding the delay time to the sum makes that output used as well, so the compiler
            // cannot drop its computation.
            acc += f.stereoLeft + f.delaySamples;
        }
        benchmark::DoNotOptimize(acc);
        n += block;
    }
    perSample(state, n);
}
BENCHMARK(BM_TapeDelayResting)->Arg(0)->Arg(100)->ArgName("age%");

void BM_HatEcho(benchmark::State& state)
{
    HatEcho h;
    h.prepare(sr);
    Signal sig;
    int64_t n = 0;
    for (auto _ : state)
    {
        double acc = 0.0;
        for (int i = 0; i < block; ++i)
            acc += h.process(true, sig.next(), 0.357 * sr, 0.7, 0.0).stereoLeft;
        benchmark::DoNotOptimize(acc);
        n += block;
    }
    perSample(state, n);
}
BENCHMARK(BM_HatEcho);

// Makes the same call as BM_HatEcho with a zero input. Nothing but zeros has gone in since
// prepare, so no warm-up is needed to reach silence.
void BM_HatEchoResting(benchmark::State& state)
{
    HatEcho h;
    h.prepare(sr);
    int64_t n = 0;
    for (auto _ : state)
    {
        double acc = 0.0;
        for (int i = 0; i < block; ++i)
            acc += h.process(true, 0.0, 0.357 * sr, 0.7, 0.0).stereoLeft;
        benchmark::DoNotOptimize(acc);
        n += block;
    }
    perSample(state, n);
}
BENCHMARK(BM_HatEchoResting);

void BM_NoiseFloor(benchmark::State& state)
{
    // The noise floor takes no input signal, so unlike most benchmarks here this figure holds no
    // generator cost.
    NoiseFloor f;
    f.prepare(sr);
    int64_t n = 0;
    for (auto _ : state)
    {
        double acc = 0.0;
        for (int i = 0; i < block; ++i)
            acc += f.process(1.0).left;
        benchmark::DoNotOptimize(acc);
        n += block;
    }
    perSample(state, n);
}
BENCHMARK(BM_NoiseFloor);

void BM_Reverb(benchmark::State& state)
{
    Reverb r;
    r.prepare(sr);
    r.setDecay(4.0, 6000.0);
    Signal sig;
    int64_t n = 0;
    for (auto _ : state)
    {
        double acc = 0.0;
        for (int i = 0; i < block; ++i)
            acc += r.process(sig.next()).left;
        benchmark::DoNotOptimize(acc);
        n += block;
    }
    perSample(state, n);
}
BENCHMARK(BM_Reverb);

// Zero input into a reverb whose tail has ended: it rests.
void BM_ReverbResting(benchmark::State& state)
{
    Reverb r;
    r.prepare(sr);
    r.setDecay(4.0, 6000.0);
    // A single impulse starts a real tail, and zeros then run it out before timing begins. The
    // loop has no other exit: if isResting() never turned true, the benchmark would hang here.
    r.process(1.0);
    while (!r.isResting())
        r.process(0.0);
    int64_t n = 0;
    for (auto _ : state)
    {
        double acc = 0.0;
        for (int i = 0; i < block; ++i)
        {
            double x = 0.0;
            // Hides the zero from the compiler, which could otherwise build a version of process
            // specialised for a constant input. The price is a little extra work per sample.
            benchmark::DoNotOptimize(x);
            acc += r.process(x).left;
        }
        benchmark::DoNotOptimize(acc);
        n += block;
    }
    perSample(state, n);
}
BENCHMARK(BM_ReverbResting);

void BM_Ensemble(benchmark::State& state)
{
    Ensemble e;
    e.prepare(sr);
    Signal sig;
    int64_t n = 0;
    for (auto _ : state)
    {
        double acc = 0.0;
        for (int i = 0; i < block; ++i)
            acc += e.process(sig.next(), 1.0).wetLeft;
        benchmark::DoNotOptimize(acc);
        n += block;
    }
    perSample(state, n);
}
BENCHMARK(BM_Ensemble);

// The ensemble on a silent chord bus once its line has emptied: what it costs between chords.
void BM_EnsembleResting(benchmark::State& state)
{
    Ensemble e;
    e.prepare(sr);
    int64_t n = 0;
    for (auto _ : state)
    {
        double acc = 0.0;
        for (int i = 0; i < block; ++i)
            acc += e.process(0.0, 1.0).wetLeft;
        benchmark::DoNotOptimize(acc);
        n += block;
    }
    perSample(state, n);
}
BENCHMARK(BM_EnsembleResting);

void BM_Master(benchmark::State& state)
{
    Master m;
    m.prepare(sr);
    Signal sig;
    int64_t n = 0;
    for (auto _ : state)
    {
        double acc = 0.0;
        for (int i = 0; i < block; ++i)
        {
            // Signal already scales by 0.3, so this is 0.9 times the generator's value. The right
            // channel gets the negated left, so the two always sum to zero.
            const double x = 3.0 * sig.next();
            acc += m.process(x, -x).left;
        }
        benchmark::DoNotOptimize(acc);
        n += block;
    }
    perSample(state, n);
}
BENCHMARK(BM_Master);

// The block form the mix uses: range 0 = a busy signal, 1 = silence at rest.
void BM_MasterBlock(benchmark::State& state)
{
    Master m;
    m.prepare(sr);
    std::vector<double> l(block), r(block);
    Signal sig;
    const bool silent = state.range(0) != 0;
    int64_t n = 0;
    for (auto _ : state)
    {
        // The buffers are the only place process can put its output, so they are filled afresh on
        // every pass. The filling is timed in both cases, but only the busy one also pays for the
        // random numbers.
        for (int i = 0; i < block; ++i)
        {
            const double x = silent ? 0.0 : 3.0 * sig.next();
            l[static_cast<size_t>(i)] = x;
            r[static_cast<size_t>(i)] = -x;
        }
        m.process(l.data(), r.data(), block);
        benchmark::DoNotOptimize(l.data());
        n += block;
    }
    perSample(state, n);
}
BENCHMARK(BM_MasterBlock)->Arg(0)->Arg(1)->ArgName("silent");

void BM_BandMeters(benchmark::State& state)
{
    BandMeters m;
    m.prepare(sr);
    std::vector<float> l(block), r(block);
    Signal sig;
    // Filled once, before timing: every pass meters the same 128 samples, and generating them
    // costs nothing in the figure.
    for (int i = 0; i < block; ++i)
        l[static_cast<size_t>(i)] = r[static_cast<size_t>(i)] = static_cast<float>(sig.next());
    int64_t n = 0;
    for (auto _ : state)
    {
        m.process(l.data(), r.data(), block);
        benchmark::DoNotOptimize(m.low());
        n += block;
    }
    perSample(state, n);
}
BENCHMARK(BM_BandMeters);

// The drum section with every lane hitting each sixteenth at 126 bpm (range 0: rumble off/on);
// BM_DrumsExactMath renders the same with libm's tanh and sin, the tests' reference.
template <bool exactMath>
void drumsBench(benchmark::State& state)
{
    Drums d;
    d.prepare(sr);
    mod::BeatSettings s;
    s.on = true;
    for (double& l : s.level)
        l = 0.8;
    s.rumble = state.range(0) != 0 ? 0.8 : 0.0;
    s.hatSend = 0.5;
    mod::BeatTriggers q;
    // One allocation holds all channels end to end; ch[c] points at sample c * 128, so channel 2
    // starts at 256.
    std::vector<float> scratch(static_cast<size_t>(Drums::numChannels * block));
    float* ch[Drums::numChannels];
    for (int c = 0; c < Drums::numChannels; ++c)
        ch[c] = scratch.data() + c * block;
    // 5714.28 is cut to 5714 samples, about 44.6 blocks. Most passes thus contain no new hit, and
    // the figure averages hits and decays.
    const auto step = static_cast<int64_t>(sr * 60.0 / 126.0 / 4.0);
    int64_t t = 0, nextStep = 0;
    for (auto _ : state)
    {
        // Queues the hits that fall inside the coming block before it is rendered. The second
        // step, at 5714, is pushed in the pass with t = 5632, 82 samples into that block.
        while (nextStep < t + block)
        {
            for (int lane = 0; lane < numBeatLanes; ++lane)
                q.push({ nextStep, 0.9, static_cast<double>(step), lane });
            nextStep += step;
        }
        // Chosen at compile time, so the comparison of the two renderers carries no branch of its
        // own.
        if constexpr (exactMath)
            d.renderExactMath(s, 0.0, q, t, block, ch);
        else
            d.render(s, 0.0, q, t, block, ch);
        benchmark::DoNotOptimize(scratch.data());
        t += block;
    }
    // t started at 0 and grew by one block per pass, so it is also the number of samples rendered.
    perSample(state, t);
}
void BM_Drums(benchmark::State& state) { drumsBench<false>(state); }
void BM_DrumsExactMath(benchmark::State& state) { drumsBench<true>(state); }
BENCHMARK(BM_Drums)->Arg(0)->Arg(1)->ArgName("rumble");
BENCHMARK(BM_DrumsExactMath)->Arg(0)->Arg(1)->ArgName("rumble");

// The whole block render: range 0 = everything quiet (no notes), 1 = everything on.
void BM_SynthBlock(benchmark::State& state)
{
    auto synth = std::make_unique<Synth>();
    synth->prepare(sr);
    SoundParams p;
    const bool busy = state.range(0) != 0;
    if (busy)
    {
        p.acid2On = true;
        p.padLevel = 0.5;
        p.bassMode = 1;
        p.bassLevel = 0.7;
        p.warm = 0.5;
        p.filt = 1;
        p.dlyAge = 1.0;
        p.noise = 1.0;
        p.ens = 1.0;
    }
    mod::BeatSettings drums;
    drums.on = busy;
    for (double& l : drums.level)
        l = 0.8;
    drums.rumble = 0.7;
    mod::BeatTriggers q;
    std::vector<float> out(2 * block);
    float* ch[2] = { out.data(), out.data() + block };
    // Holds pointers to the settings, triggers and channel array, which must outlive the loop.
    // Only startTime changes from pass to pass.
    Synth::Block io;
    io.numFrames = block;
    io.drumSettings = &drums;
    io.drumTriggers = &q;
    io.outputs = ch;
    io.numOutputs = 2;
    const auto step = static_cast<int64_t>(sr * 60.0 / 126.0 / 4.0);
    const int chord[4] = { 57, 60, 64, 67 };
    int64_t t = 0, nextStep = 0, index = 0;
    for (auto _ : state)
    {
        // When not busy the condition fails at once, so no note or trigger is ever queued.
        while (busy && nextStep < t + block)
        {
            // The note climbs from 45 to 56 and starts over after 12 steps.
            synth->acidOn(nextStep, 45 + static_cast<int>(index % 12), index % 4 == 0, false, 800.0);
            // The release is queued together with its note, 2857 samples later and so some 22
            // blocks ahead of the render that reaches it.
            synth->acidOff(nextStep + step / 2);
            synth->acid2.noteOn(nextStep, 440.0, false, false, 1200.0);
            synth->acid2.noteOff(nextStep + step / 3);
            // Chords fall on steps 2, 6, 10 and so on, between the sub notes on 0, 4 and 8.
            if (index % 4 == 2)
                synth->dub.trigger(nextStep, chord, 4, 1500.0, 0.4);
            if (index % 16 == 0)
                synth->pad.setChord(nextStep, chord, 4, 900.0);
            if (index % 4 == 0)
                synth->subNote(nextStep, step * 3, 55.0, 0.2, 0.05);
            for (int lane = 0; lane < numBeatLanes; ++lane)
                q.push({ nextStep + lane, 0.8, static_cast<double>(step), lane });
            nextStep += step;
            ++index;
        }
        // Set on every pass although p no longer changes, so the cost of taking in the parameters
        // is part of the block's figure.
        synth->setParams(p);
        io.startTime = t;
        benchmark::DoNotOptimize(synth->renderBlock(io));
        t += block;
    }
    perSample(state, t);
}
BENCHMARK(BM_SynthBlock)->Arg(0)->Arg(1)->ArgName("busy");
} // namespace
