// The cheap tanh, sin and exp2 against libm, in ns per call over a block of 1024 inputs in the
// ranges the voices feed them (a saturator's input, an oscillator's or LFO's phase, a cutoff's
// octaves). A block is what a voice's loop would hand them, so the cheap ones may vectorise.

#include "sound/FastMath.h"

#include "sound/Dsp.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>

using namespace talvek::dsp;

namespace
{
constexpr int count = 1024;

// Inputs spread evenly over [from, to), in a scrambled order so no branch predicts them.
std::array<double, count> inputs(double from, double to)
{
    std::array<double, count> x {};
    for (int i = 0; i < count; ++i)
        x[static_cast<std::size_t>(i)] = from + (to - from) * static_cast<double>((i * 389) % count) / count;
    return x;
}

template <typename Fn>
void perCall(benchmark::State& state, double from, double to, Fn fn)
{
    const auto x = inputs(from, to);
    std::array<double, count> y {};
    for (auto _ : state)
    {
        for (int i = 0; i < count; ++i)
            y[static_cast<std::size_t>(i)] = fn(x[static_cast<std::size_t>(i)]);
        benchmark::DoNotOptimize(y.data());
        benchmark::ClobberMemory();
    }
    state.counters["per_call"] = benchmark::Counter(static_cast<double>(state.iterations()) * count,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_TanhLibm(benchmark::State& s) { perCall(s, -4.0, 4.0, [](double x) { return std::tanh(x); }); }
void BM_TanhFast(benchmark::State& s) { perCall(s, -4.0, 4.0, [](double x) { return fastTanh(x); }); }
void BM_SinLibm(benchmark::State& s) { perCall(s, 0.0, 1.0, [](double p) { return std::sin(twoPi * p); }); }
void BM_SinFast(benchmark::State& s) { perCall(s, 0.0, 1.0, [](double p) { return fastSinTurns(p); }); }
void BM_Exp2Libm(benchmark::State& s) { perCall(s, -2.0, 6.0, [](double x) { return std::exp2(x); }); }
void BM_Exp2Fast(benchmark::State& s) { perCall(s, -2.0, 6.0, [](double x) { return fastExp2(x); }); }
} // namespace

BENCHMARK(BM_TanhLibm);
BENCHMARK(BM_TanhFast);
BENCHMARK(BM_SinLibm);
BENCHMARK(BM_SinFast);
BENCHMARK(BM_Exp2Libm);
BENCHMARK(BM_Exp2Fast);
