// The engine view, built as the page's 30 Hz timer builds it, in three states: a fresh instance;
// the steady state (nothing changed between builds, the history list reused); and the worst
// (standalone, eight undo records with knobs, the history key changed before every build, eight
// used slots, a chain of 16, a morph running, a pending slot and root). Reports the time the
// engine lock is held (the capture alone: median, 99.9th percentile and maximum over every
// view), the whole build, the one-line text, and the text's length in bytes.
#include <benchmark/benchmark.h>

#include "processor/TalvekProcessor.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace
{
enum class ViewState
{
    fresh,
    steady,
    worst
};

double microsSince(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
}

void fillWorst(TalvekProcessor& p)
{
    auto& e = p.engine;
    for (int i = 0; i < talvek::undoCapacity; ++i)
    {
        e.regen(uint32_t(1000 + i), talvek::defaultKnobs);
        e.pushUndo(talvek::defaultKnobs, true, i % 8);
    }
    for (int s = 0; s < talvek::numSlots; ++s)
        e.saveSlot(s, talvek::defaultKnobs);
    e.chainLen = talvek::chainCapacity;
    for (int i = 0; i < talvek::chainCapacity; ++i)
        e.chain[size_t(i)] = int8_t(i % talvek::numSlots);
    e.morphing = true;
    e.morphBars = 4;
    e.pendingKind = talvek::pendingRecall;
    e.pendingSlot = 5;
    p.keyInput.pendingRootSlot() = 6;
}

void engineView(benchmark::State& state, ViewState which)
{
    static const juce::ScopedJuceInitialiser_GUI juceInit; // the processor's timer needs it
    juce::AudioProcessor::setTypeOfNextNewPlugin(which == ViewState::worst ? juce::AudioProcessor::wrapperType_Standalone
                                                                           : juce::AudioProcessor::wrapperType_Undefined);
    auto p = std::make_unique<TalvekProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);
    p->stopTimer();
    if (which == ViewState::worst)
        fillWorst(*p);
    if (which == ViewState::steady)
        p->getEngineView(); // the history is built once and then reused

    auto copy = std::make_unique<talvek::ViewEngineCopy>();
    std::vector<double> holds;
    holds.reserve(size_t(state.max_iterations));
    double builds = 0.0, texts = 0.0;
    size_t bytes = 0;
    for (auto _ : state)
    {
        if (which == ViewState::fresh)
        {
            state.PauseTiming();
            p->viewMemory = {};
            state.ResumeTiming();
        }
        if (which == ViewState::worst)
        {
            // A new history key: the capture copies every undo record, the build recomputes them.
            const juce::SpinLock::ScopedLockType lock(p->engineLock);
            p->engine.undoHead = (p->engine.undoHead + 1) % talvek::undoCapacity;
        }
        auto t0 = std::chrono::steady_clock::now();
        p->captureEngineView(*copy, p->viewMemory.historyKey);
        holds.push_back(microsSince(t0));

        t0 = std::chrono::steady_clock::now();
        const juce::var view = p->getEngineView();
        builds += microsSince(t0);

        t0 = std::chrono::steady_clock::now();
        const juce::String text = juce::JSON::toString(view, true);
        texts += microsSince(t0);
        bytes = text.getNumBytesAsUTF8();
        benchmark::DoNotOptimize(text.getCharPointer().getAddress());
    }
    std::sort(holds.begin(), holds.end());
    const double n = double(std::max<size_t>(holds.size(), 1));
    state.counters["views"] = double(holds.size());
    state.counters["hold_median_us"] = holds.empty() ? 0.0 : holds[holds.size() / 2];
    // The 99.9th percentile beside the maximum: on a busy machine the maximum is the one view
    // whose thread was preempted while it held the lock.
    state.counters["hold_p999_us"] = holds.empty() ? 0.0 : holds[holds.size() * 999 / 1000];
    state.counters["hold_max_us"] = holds.empty() ? 0.0 : holds.back();
    state.counters["build_us"] = builds / n;
    state.counters["text_us"] = texts / n;
    state.counters["text_bytes"] = double(bytes);
}
} // namespace

BENCHMARK_CAPTURE(engineView, fresh, ViewState::fresh)->Iterations(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(engineView, steady_30Hz, ViewState::steady)->Iterations(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(engineView, worst, ViewState::worst)->Iterations(10000)->Unit(benchmark::kMicrosecond);
