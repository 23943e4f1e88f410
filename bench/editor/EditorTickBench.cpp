// The plug-in window's 30 Hz tick and its initialisation data, against a recording page. A tick
// steady (nothing changed since the last one: the engine view is still built and its text
// compared, and nothing is sent) and busy (the transport playing, 1/30 s rendered and every
// parameter automated to a new value between ticks, so the engine view and every parameter go
// out); the time of the tick alone. Reports microseconds per tick, the share of one core at 30
// ticks a second, the events sent per tick, and the bytes of the engine view's text and of the
// initialisation data.
#include <benchmark/benchmark.h>

#include "editor/RecordingEmitter.h"
#include "editor/RecordingLauncher.h"
#include "editor/TalvekEditor.h"
#include "processor/TalvekProcessor.h"

#include <chrono>
#include <memory>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int samplesPerTick = 1600; // 1/30 s

class Clock final : public juce::AudioPlayHead
{
public:
    juce::int64 samples = 0;
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm(126.0);
        info.setIsPlaying(true);
        info.setTimeInSamples(samples);
        info.setPpqPosition(double(samples) / sampleRate * 126.0 / 60.0);
        return info;
    }
};

struct Window
{
    std::unique_ptr<TalvekProcessor> proc;
    Clock clock;
    talvek::RecordingEmitter page;
    std::unique_ptr<TalvekEditor> editor;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    juce::int64 sent = 0;

    Window()
    {
        static const juce::ScopedJuceInitialiser_GUI juceInit; // timers and change messages
        proc = std::make_unique<TalvekProcessor>();
        proc->stopTimer();
        proc->setPlayHead(&clock);
        proc->enableAllBuses();
        proc->setRateAndBufferSizeDetails(sampleRate, blockSize);
        proc->prepareToPlay(sampleRate, blockSize);
        buffer.setSize(juce::jmax(2, proc->getTotalNumOutputChannels()), blockSize);
        page.sink = [this](const juce::String&, const juce::var&) { ++sent; };
        editor = std::make_unique<TalvekEditor>(*proc, page);
        editor->stopTimer(); // the benchmark ticks it
        editor->setLauncher(std::make_unique<talvek::RecordingLauncher>());
    }
    ~Window()
    {
        editor.reset();
        proc->setPlayHead(nullptr);
    }

    void render(int samples)
    {
        for (int done = 0; done < samples; done += blockSize)
        {
            midi.clear();
            proc->processBlock(buffer, midi);
            clock.samples += blockSize;
        }
    }

    // What the host's message thread does between two of the window's ticks.
    void housekeeping()
    {
        proc->timerCallback();
        proc->timerCallback();
    }

    juce::int64 textBytes(const juce::var& v) const { return juce::JSON::toString(v, true).getNumBytesAsUTF8(); }
};

double microsSince(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
}

void report(benchmark::State& state, Window& w, double micros)
{
    const double ticks = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["tick_us"] = micros / ticks;
    state.counters["core_pct_at_30Hz"] = micros / ticks * 30.0 / 1e6 * 100.0;
    state.counters["events_per_tick"] = double(w.sent) / ticks;
    state.counters["engine_text_bytes"] = double(w.textBytes(w.proc->getEngineView()));
}

// One editor tick, timed alone: the iteration's time is the tick's, not the set-up around it.
double timedTick(benchmark::State& state, Window& w)
{
    const auto t0 = std::chrono::steady_clock::now();
    w.editor->timerCallback();
    const double us = microsSince(t0);
    state.SetIterationTime(us / 1e6);
    return us;
}

void tickSteady(benchmark::State& state)
{
    Window w;
    for (int i = 0; i < 4; ++i) // the first ticks send the levels and anything moved since
        w.editor->timerCallback();
    w.sent = 0;
    double micros = 0.0;
    for (auto _ : state)
    {
        micros += timedTick(state, w);
    }
    report(state, w, micros);
}

void tickBusy(benchmark::State& state)
{
    Window w;
    w.proc->sequencer.requestPlay(true);
    w.render(samplesPerTick);
    w.editor->timerCallback();
    w.sent = 0;
    juce::Random rng(20951);
    const auto& params = w.proc->getParameters();
    double micros = 0.0;
    for (auto _ : state)
    {
        // Every parameter to a new value, as host automation does, then a tick's worth of audio.
        for (auto* p : params)
            p->setValueNotifyingHost(rng.nextFloat());
        w.render(samplesPerTick);
        w.housekeeping();
        micros += timedTick(state, w);
    }
    report(state, w, micros);
}

void initData(benchmark::State& state)
{
    Window w;
    juce::int64 bytes = 0;
    for (auto _ : state)
    {
        const juce::var data = w.editor->makeInitData();
        benchmark::DoNotOptimize(data.getDynamicObject());
        state.PauseTiming();
        bytes = w.textBytes(data);
        state.ResumeTiming();
    }
    state.counters["init_bytes"] = double(bytes);
    state.counters["engine_text_bytes"] = double(w.textBytes(w.proc->getEngineView()));
}
} // namespace

BENCHMARK(tickSteady)->UseManualTime()->Iterations(3000)->Unit(benchmark::kMicrosecond);
BENCHMARK(tickBusy)->UseManualTime()->Iterations(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(initData)->Iterations(1000)->Unit(benchmark::kMicrosecond);
