// Renders one of the three performance scenes (stopped, default playing, everything on) at
// 48 kHz in blocks of 128 (or BLOCK) and prints what it cost: the real-time factor and the worst
// block's share of its deadline. Under callgrind (scripts/perf.sh) only the measured blocks are
// counted, so the instruction count per second of audio is repeatable on a busy machine.
// usage: talvek_perf_scenes stopped|playing|everything [SECONDS] [BLOCK]
#include "support/AllocProbeScenes.h"

#include <valgrind/callgrind.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstring>

using namespace talvek::test;

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: talvek_perf_scenes stopped|playing|everything [SECONDS] [BLOCK]\n");
        return 2;
    }
    const juce::ScopedJuceInitialiser_GUI juce;
    const double sr = 48000.0, seconds = argc > 2 ? std::atof(argv[2]) : 10.0, warmUp = 1.0;
    const int block = argc > 3 ? std::atoi(argv[3]) : 128;
    if (block < 1 || block > 8192)
    {
        std::fprintf(stderr, "block must be 1 to 8192 samples\n");
        return 2;
    }
    TalvekProcessor proc;
    {
        // A fixed pattern and generator state: the same instructions on every run.
        const juce::SpinLock::ScopedLockType lock(proc.engineLock);
        proc.engine.rng = 20951;
        proc.engine.regen(20951, proc.readKnobs());
    }
    SceneHost host(proc, sr, block);
    Scene scene { argv[1], seconds, {}, {}, {} };
    if (std::strcmp(argv[1], "stopped") == 0)
        host.head.playing = false;
    else if (std::strcmp(argv[1], "everything") == 0)
        everythingOn(proc);
    else if (std::strcmp(argv[1], "playing") != 0)
    {
        std::fprintf(stderr, "unknown scene %s\n", argv[1]);
        return 2;
    }

    const auto plain = [](auto&& fn) { fn(); };
    while (host.now() < warmUp)
        renderBlock(host, scene, plain);

    // The worst block is judged by the thread's own CPU time: on a shared or virtual machine the
    // wall clock of a single block also counts the time the thread was not running at all. The
    // wall-clock worst is printed beside it.
    using clock = std::chrono::steady_clock;
    const auto threadSeconds = [] {
        timespec ts {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return double(ts.tv_sec) + 1.0e-9 * double(ts.tv_nsec);
    };
    double worst = 0.0, worstWall = 0.0, total = 0.0;
    juce::int64 worstBlock = -1;
    const auto timed = [&](auto&& fn) {
        const auto t0 = clock::now();
        const double c0 = threadSeconds();
        fn();
        const double c = threadSeconds() - c0;
        const double t = std::chrono::duration<double>(clock::now() - t0).count();
        if (c > worst)
        {
            worst = c;
            worstBlock = host.blocks;
        }
        worstWall = std::max(worstWall, t);
        total += t;
    };
    const juce::int64 blocks = juce::int64(seconds * sr / block);
    CALLGRIND_ZERO_STATS;
    CALLGRIND_TOGGLE_COLLECT;
    for (juce::int64 b = 0; b < blocks; ++b)
        renderBlock(host, scene, timed);
    CALLGRIND_TOGGLE_COLLECT;
    const double audio = double(blocks * block) / sr;
    const double deadline = block / sr;
    std::printf("%s\t%.3f s audio\trealtime factor %.1f\tworst block %.1f%% of its deadline (at %.3f s, "
                "thread CPU time; wall clock %.1f%%)\n",
                argv[1], audio, audio / total, 100.0 * worst / deadline, double(worstBlock * block) / sr,
                100.0 * worstWall / deadline);
    return 0;
}
