// The sequencer's share of a block at 48 kHz: one sixteenth of step playback with every line and
// the drums playing (pattern computation, voice queues, note-out queue), and whole blocks with
// the transport running while no voice sounds (every line and the drums off), so what is timed
// is the control half: input, clocks, scheduling, MIDI and controller output.
#include <benchmark/benchmark.h>

#include "processor/TalvekProcessor.h"

namespace
{
constexpr double sampleRate = 48000.0;

void setPlainValue(TalvekProcessor& p, const char* id, float plain)
{
    if (auto* param = p.parameters.getParameter(id))
        param->setValueNotifyingHost(param->convertTo0to1(plain));
}

void prepared(TalvekProcessor& p, int block)
{
    static const juce::ScopedJuceInitialiser_GUI juceInit; // the processor's timer needs it
    p.stopTimer();
    p.setRateAndBufferSizeDetails(sampleRate, block);
    p.prepareToPlay(sampleRate, block);
    const juce::SpinLock::ScopedLockType lock(p.engineLock);
    p.engine.rng = 1;
    p.engine.regen(2024, p.readKnobs());
}

void BM_PlayStepEverythingOn(benchmark::State& state)
{
    TalvekProcessor p;
    prepared(p, 512);
    for (const char* id : { "acid2On", "beatOn", "ccOut" })
        setPlainValue(p, id, 1.0f);
    setPlainValue(p, "padLevel", 0.6f);
    setPlainValue(p, "lfo1Depth", 0.5f);
    p.engine.ovr.acid.fill(1);
    p.engine.ovr.dub.fill(1);
    p.sequencer.setRunning(true);
    const double sps = sampleRate * 60.0 / 126.0 * 0.25;
    juce::int64 step = 0;
    for (auto _ : state)
    {
        const juce::SpinLock::ScopedLockType lock(p.engineLock);
        p.playStep(int(step % 16), juce::int64(double(step) * sps), sps, step);
        ++step;
        // What the block would have sent and the voices consumed.
        p.midiOut.noteQueue().clear();
        p.lfoTimeline.count = 0;
        p.synth.acid.eventCount = 0;
        p.synth.acid2.eventCount = 0;
        p.beat.triggers.clear();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlayStepEverythingOn);

void BM_BlockNoVoiceSounding(benchmark::State& state)
{
    const int block = int(state.range(0));
    TalvekProcessor p;
    prepared(p, block);
    for (const char* id : { "acidOn", "dubOn", "bassOn", "acid2On", "beatOn" })
        setPlainValue(p, id, 0.0f);
    setPlainValue(p, "ccOut", 1.0f);
    setPlainValue(p, "lfo1Depth", 0.5f);
    juce::AudioBuffer<float> buffer(2, block);
    juce::MidiBuffer midi;
    for (auto _ : state)
    {
        midi.clear();
        p.processBlock(buffer, midi);
        benchmark::DoNotOptimize(buffer.getReadPointer(0));
    }
    // Audio seconds rendered per second of processing.
    state.counters["realtime_x"] = benchmark::Counter(double(state.iterations()) * double(block) / sampleRate,
                                                      benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BlockNoVoiceSounding)->Arg(128)->Arg(512);
} // namespace
