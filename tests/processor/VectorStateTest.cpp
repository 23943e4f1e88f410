// A block that starts with the AVX upper state dirty, as a host's or another plug-in's code can
// leave it: the block entry clears it, and the block costs what a clean one costs.
//
// Two kinds of evidence. The register state itself, read with XGETBV(1) (XINUSE bit 2: the
// upper halves of YMM0-15 are in use), needs no clock: dirtied, it reads 1; after a block
// without samples (nothing runs after the entry) it must read 0. The cost, where the CPU has the
// penalty (2x to 8x the clean cost, by CPU), is judged by the thread's own CPU time, so time the
// thread spent descheduled on a loaded machine does not count; dirty and clean runs alternate,
// the fastest of five of each is compared, and the factor allowed (1.5x) lies between the
// smallest penalty seen and the noise of such minimums (a few per cent).
#include "support/AllocProbeScenes.h"
#include "sound/VectorState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>

#if defined(__x86_64__)
#include <cpuid.h>

using namespace talvek::test;

namespace
{
// Leaves a value in the upper half of YMM3 and returns without clearing it. The register is
// deliberately not listed as clobbered: with a clobber the compiler ends an AVX function with
// vzeroupper itself. YMM3 is caller-saved, and nothing here holds a value in it.
__attribute__((target("avx"), noinline)) void dirtyUpperState() noexcept
{
    alignas(32) static const double values[4] = { 1.0, 2.0, 3.0, 4.0 };
    asm volatile("vmovapd %0, %%ymm3" : : "m"(values));
}

// XGETBV with ECX = 1 is there when CPUID leaf 0Dh, sub-leaf 1, sets EAX bit 2.
bool canReadStateInUse() noexcept
{
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid_max(0, nullptr) < 0xD || !__get_cpuid_count(0xD, 1, &a, &b, &c, &d))
        return false;
    return (a & 4u) != 0;
}

bool upperStateInUse() noexcept
{
    unsigned lo = 0, hi = 0;
    asm volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(1));
    return (lo & 4u) != 0;
}

double threadSeconds()
{
    timespec ts {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + 1.0e-9 * double(ts.tv_nsec);
}

TEST(VectorState, TheBlockEntryClearsADirtyUpperState)
{
    if (!talvek::dsp::hasAvx() || !canReadStateInUse())
        GTEST_SKIP() << "no AVX, or its state in use cannot be read here";
    // The reading itself: dirtied it shows, cleared it goes.
    dirtyUpperState();
    ASSERT_TRUE(upperStateInUse());
    talvek::dsp::clearUpperVectorState();
    ASSERT_FALSE(upperStateInUse());

    TalvekProcessor proc;
    SceneHost host(proc, 48000.0, 128);
    // A block without samples does nothing after the entry, so what it leaves is what the entry
    // left; a full block must not leave it dirty either.
    for (int samples : { 0, 128 })
    {
        juce::AudioBuffer<float> buffer(host.buffer.getNumChannels(), samples);
        juce::MidiBuffer midi;
        dirtyUpperState();
        proc.processBlock(buffer, midi);
        EXPECT_FALSE(upperStateInUse()) << "after a block of " << samples;
    }
}

TEST(VectorState, ADirtyUpperStateDoesNotSlowTheBlocks)
{
    if (!talvek::dsp::hasAvx())
        GTEST_SKIP() << "no AVX";
    TalvekProcessor proc;
    {
        const juce::SpinLock::ScopedLockType lock(proc.engineLock);
        proc.engine.rng = 20951;
        proc.engine.regen(20951, proc.readKnobs());
    }
    SceneHost host(proc, 48000.0, 128);
    everythingOn(proc);
    Scene scene { "everything", 0.0, {}, {}, {} };
    const auto plain = [](auto&& fn) { fn(); };
    while (host.now() < 0.5)
        renderBlock(host, scene, plain);

    const int blocksPerRun = 94; // a quarter of a second
    const auto run = [&](bool dirty) {
        const auto wrap = [dirty](auto&& fn) {
            if (dirty)
                dirtyUpperState();
            fn();
        };
        const double t0 = threadSeconds();
        for (int b = 0; b < blocksPerRun; ++b)
            renderBlock(host, scene, wrap);
        return threadSeconds() - t0;
    };
    double clean = 1.0e9, dirty = 1.0e9;
    for (int round = 0; round < 5; ++round)
    {
        const bool dirtyFirst = round % 2 == 1;
        const double first = run(dirtyFirst), second = run(!dirtyFirst);
        clean = std::min(clean, dirtyFirst ? second : first);
        dirty = std::min(dirty, dirtyFirst ? first : second);
    }
    EXPECT_LT(dirty, 1.5 * clean) << "fastest quarter second: dirty " << dirty * 1e3 << " ms, clean "
                                  << clean * 1e3 << " ms of thread CPU time";
    RecordProperty("dirty_us", int(dirty * 1e6));
    RecordProperty("clean_us", int(clean * 1e6));
}
} // namespace
#endif
