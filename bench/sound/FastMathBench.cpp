// The cheap tanh, sin, exp2 and log2 against libm, in ns per call over a block of 1024 inputs in
// the ranges the voices feed them (a saturator's input, an oscillator's or LFO's phase, a cutoff's
// octaves, a compressor's gain in dB, a peak level). A block is what a voice's loop would hand them, so the cheap ones may vectorise.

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
// The compressor's gain, 10^(dB / 20), as pow and as an exp2.
void BM_DbToGainPow(benchmark::State& s) { perCall(s, -6.0, 1.0, [](double db) { return std::pow(10.0, db / 20.0); }); }
void BM_DbToGainFastExp2(benchmark::State& s)
{
    perCall(s, -6.0, 1.0, [](double db) { return fastExp2(db * (3.3219280948873622 / 20.0)); });
}
// A peak in dB, as log10 and as a log2.
void BM_LevelDbLog10(benchmark::State& s) { perCall(s, 0.25, 3.0, [](double x) { return 20.0 * std::log10(x); }); }
void BM_LevelDbFastLog2(benchmark::State& s)
{
    perCall(s, 0.25, 3.0, [](double x) { return 6.0205999132796239 * fastLog2(x); });
}
} // namespace

BENCHMARK(BM_TanhLibm);
BENCHMARK(BM_TanhFast);
BENCHMARK(BM_SinLibm);
BENCHMARK(BM_SinFast);
BENCHMARK(BM_Exp2Libm);
BENCHMARK(BM_Exp2Fast);
BENCHMARK(BM_DbToGainPow);
BENCHMARK(BM_DbToGainFastExp2);
BENCHMARK(BM_LevelDbLog10);
BENCHMARK(BM_LevelDbFastLog2);
