// The whole instrument, block by block, the way a host runs it: 48 kHz, 128-sample blocks, in
// three scenes (stopped, the default state playing, everything on). Reports the real-time
// factor (audio seconds per CPU second) and the worst block's share of its 2.67 ms deadline, in
// wall time and in the thread's CPU time.
#include <benchmark/benchmark.h>

#include "processor/TalvekProcessor.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 128;

enum class Scene
{
    stopped,
    defaultPlaying,
    everythingOn
};

void setPlainValue(TalvekProcessor& p, const char* id, float plain)
{
    if (auto* param = p.parameters.getParameter(id))
        param->setValueNotifyingHost(param->convertTo0to1(plain));
}

// Both acid lines, pad, sub, all eight drum lanes dense with ratchets, warmth, the ladder
// filter, noise, chorus and tape age; freeze off.
void switchEverythingOn(TalvekProcessor& p)
{
    const struct { const char* id; float v; } settings[] = {
        { "acid2On", 1 }, { "acid2Level", 0.6f }, { "padLevel", 0.6f }, { "bassMode", 1 }, { "bassLevel", 0.7f },
        { "beatOn", 1 }, { "beatHat", 0.6f }, { "beatOpen", 0.5f }, { "beatRim", 0.5f }, { "beatSnare", 0.6f },
        { "beatTom", 0.5f }, { "beatZap", 0.5f }, { "beatShaker", 0.5f }, { "beatRumble", 0.6f },
        { "beatKickDens", 0.8f }, { "beatHatDens", 1 }, { "beatOpenDens", 0.8f }, { "beatRimDens", 0.8f },
        { "beatSnareDens", 0.8f }, { "beatTomDens", 0.8f }, { "beatZapDens", 0.8f }, { "beatShakerDens", 1 },
        { "beatHatSend", 0.5f }, { "warm", 1 }, { "filt", 1 }, { "noise", 1 }, { "ens", 1 }, { "dlyAge", 1 },
        { "dlyPing", 1 }, { "dlyFreeze", 0 }, { "density", 1 }, { "acid2Density", 1 }, { "dubDensity", 1 },
        { "bassDensity", 1 },
    };
    for (const auto& s : settings)
        setPlainValue(p, s.id, s.v);
    for (auto& lane : p.beat.rat)
        for (int step = 0; step < talvek::beatLaneSteps; step += 2)
            lane[size_t(step)].store(step % 4 == 0 ? 2 : 3);
}

double cpuSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

void instrument(benchmark::State& state, Scene scene)
{
    static const juce::ScopedJuceInitialiser_GUI juceInit; // the processor's timer needs it
    TalvekProcessor proc;
    proc.stopTimer();
    proc.setRateAndBufferSizeDetails(sampleRate, blockSize);
    proc.prepareToPlay(sampleRate, blockSize);
    {
        // One fixed pattern and generator state, so every run measures the same music.
        const juce::SpinLock::ScopedLockType sl(proc.engineLock);
        proc.engine.rng = 0x5EEDu;
        proc.engine.regen(1u, proc.readKnobs());
    }
    proc.sequencer.requestPlay(scene != Scene::stopped);
    if (scene == Scene::everythingOn)
        switchEverythingOn(proc);

    juce::AudioBuffer<float> buffer(2, blockSize);
    juce::MidiBuffer midi;
    auto block = [&] {
        buffer.clear();
        midi.clear();
        proc.processBlock(buffer, midi);
    };
    for (int i = 0; i < int(2.0 * sampleRate / blockSize); ++i) // two seconds in: voices sound
        block();

    double worst = 0.0, worstCpu = 0.0, cpu = 0.0, sumSquares = 0.0;
    std::vector<double> blockTimes;
    blockTimes.reserve(1 << 20);
    long blocks = 0;
    for (auto _ : state)
    {
        const double c0 = cpuSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        block();
        const auto t1 = std::chrono::steady_clock::now();
        const double blockCpu = cpuSeconds() - c0;
        cpu += blockCpu;
        worstCpu = std::max(worstCpu, blockCpu);
        if (blockTimes.size() < blockTimes.capacity())
            blockTimes.push_back(blockCpu);
        worst = std::max(worst, std::chrono::duration<double>(t1 - t0).count());
        ++blocks;
        // Outside the timing: the scene must really sound (or, stopped, ring out).
        const float rms = buffer.getRMSLevel(0, 0, blockSize);
        sumSquares += double(rms) * double(rms);
    }
    const double audioSeconds = double(blocks) * blockSize / sampleRate;
    state.counters["realtime_x"] = cpu > 0.0 ? audioSeconds / cpu : 0.0;
    // Wall time includes the machine's preemptions; CPU time is the block's own work.
    state.counters["worst_wall_pct"] = 100.0 * worst / (blockSize / sampleRate);
    state.counters["worst_cpu_pct"] = 100.0 * worstCpu / (blockSize / sampleRate);
    if (!blockTimes.empty())
    {
        // A rare slow block and a steady one look alike in the worst figure: the 99.9th
        // percentile tells them apart.
        const auto at = blockTimes.begin() + long(double(blockTimes.size() - 1) * 0.999);
        std::nth_element(blockTimes.begin(), at, blockTimes.end());
        state.counters["p999_cpu_pct"] = 100.0 * *at / (blockSize / sampleRate);
    }
    state.counters["output_dbfs"] = 10.0 * std::log10(std::max(sumSquares / double(std::max(blocks, 1L)), 1e-20));
    state.SetItemsProcessed(state.iterations() * blockSize);
}
} // namespace

BENCHMARK_CAPTURE(instrument, stopped, Scene::stopped)->MinTime(2.0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(instrument, default_playing, Scene::defaultPlaying)->MinTime(2.0)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(instrument, everything_on, Scene::everythingOn)->MinTime(2.0)->Unit(benchmark::kMicrosecond);
