// What a send costs the audio thread: a timed send of a one-message buffer (a clock tick) and of
// 106 messages (every LED of a frame) into an output's queue; and the same with the sending
// thread's side (taking them out and ordering them by time) in the same loop.
#include <benchmark/benchmark.h>

#include "midi/MidiSendRing.h"
#include "midi/MidiSendSchedule.h"

#include <chrono>

namespace
{
juce::MidiBuffer messages(int count)
{
    juce::MidiBuffer b;
    for (int i = 0; i < count; ++i)
        b.addEvent(juce::MidiMessage::noteOn(1, 11 + i % 100, juce::uint8(i % 128)), i);
    return b;
}

void BM_TimedSend(benchmark::State& state)
{
    const auto b = messages(int(state.range(0)));
    talvek::MidiSendRing ring;
    // As many sends as the ring holds are timed together; emptying it is not timed.
    const int perBatch = int(talvek::MidiSendRing::capacity / (state.range(0) * (16 + 3)));
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < perBatch; ++i)
            benchmark::DoNotOptimize(ring.push(b, true, 1000.0, 48000.0));
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        while (ring.front() != nullptr)
            ring.pop();
    }
    // Time per iteration is per batch; the counter gives sends per second.
    state.counters["sends"] = benchmark::Counter(double(state.iterations() * perBatch), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TimedSend)->Arg(1)->Arg(106)->UseManualTime();

void BM_SendAndDeliverInOrder(benchmark::State& state)
{
    const auto b = messages(int(state.range(0)));
    talvek::MidiSendRing ring;
    int delivered = 0;
    talvek::MidiSendSchedule schedule(ring, [&](const juce::uint8*, int) { ++delivered; });
    double now = 0.0;
    for (auto _ : state)
    {
        ring.push(b, true, now, 48000.0);
        now += 10.0;
        schedule.pump(now);
    }
    benchmark::DoNotOptimize(delivered);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SendAndDeliverInOrder)->Arg(1)->Arg(106);
} // namespace
