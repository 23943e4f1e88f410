/*
 * Checks a `Synth` directly: how `setParams` turns a `SoundParams` record into targets, how
 * `prepare` and the smoothed values behave, how close the acid drive comes to tanh, and whether
 * rendering repeats exactly without touching the heap. The program's global `operator new` is
 * replaced by a counting one, and the last test compares that count before and after rendering.
 * `scene` and `playScene` supply a busy mix; the tests that look at mapping alone read the public
 * targets without rendering.
 */
#include "sound/Synth.h"

#include "sound/Measure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

// Allocation probe: counts every operator new in this test program.
namespace
{
// Constant-initialised, so allocations made by static initialisers before main find the counter
// ready; atomic because `operator new` may be called from several threads at once.
std::atomic<long> allocations { 0 };
}

// The standard library's default array and nothrow forms forward to this one, so they are counted
// as well. Direct `malloc` calls and over-aligned `new` are not.
void* operator new(std::size_t n)
{
    ++allocations;
    // `malloc(0)` may return null, which would be mistaken for running out of memory, so a
    // zero-byte request asks for one byte.
    if (void* p = std::malloc(n == 0 ? 1 : n))
        return p;
    throw std::bad_alloc();
}
// The memory comes from `malloc`, so the plain and the sized delete must both hand it to `free`.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

using namespace talvek::dsp;
using namespace talvek::test;

namespace
{
// Drives every voice for `seconds`: acid lines on both voices, chord stabs, pad and sub.
void playScene(Synth& s, const SoundParams& p, std::vector<float>& left, std::vector<float>& right,
               double seconds)
{
    // The synth must be prepared first, since its rate sets the timing, and both buffers must hold
    // at least `seconds * sr` samples. The allocation test counts across this whole function, so
    // nothing here may allocate.
    const double sr = s.getSampleRate();
    const auto total = static_cast<int64_t>(seconds * sr);
    // Length of a sixteenth note in whole samples: at 48000 Hz and 120 bpm, 48000 * 60 / 120 / 4 =
    // 6000.
    const auto step = static_cast<int64_t>(sr * 60.0 / p.bpm / 4.0);
    const int chord[4] = { 57, 60, 64, 67 }, chord2[4] = { 55, 59, 62, 65 };
    const int block = 512;
    int64_t nextStep = 0, stepIndex = 0;
    for (int64_t t = 0; t < total; t += block)
    {
        s.setParams(p);
        // Queues each step that starts before the end of this block, ahead of the render that
        // reaches it. `nextStep` carries over between blocks, so a step is queued once however the
        // blocks fall.
        while (nextStep < t + block)
        {
            // 7 and 12 share no factor, so the line visits all twelve semitones from 45 to 56
            // before repeating: 45, 52, 47, 54 and so on.
            const int n = 45 + static_cast<int>((stepIndex * 7) % 12);
            s.acidOn(nextStep, n, stepIndex % 4 == 0, stepIndex % 5 == 3, 500.0 + 40.0 * (stepIndex % 8));
            s.acidOff(nextStep + step / 2);
            s.acid2.noteOn(nextStep, noteToHz(n + 24), false, false, 900.0);
            s.acid2.noteOff(nextStep + step / 3);
            if (stepIndex % 4 == 2)
                s.dub.trigger(nextStep, stepIndex % 32 < 16 ? chord : chord2, 4, 1500.0, 0.5);
            if (stepIndex % 16 == 0)
                s.pad.setChord(nextStep, stepIndex % 32 < 16 ? chord : chord2, 4, 800.0);
            if (stepIndex % 4 == 0)
                s.subNote(nextStep, step * 3, noteToHz(33), 0.1, 0.07);
            nextStep += step;
            ++stepIndex;
        }
        // Shortens the last block when the total is not a multiple of 512, so the render stays
        // inside the buffers.
        const int n = static_cast<int>(std::min<int64_t>(block, total - t));
        s.renderVoices(left.data() + t, right.data() + t, n, t);
    }
}

SoundParams scene()
{
    SoundParams p;
    p.acid2On = true;
    p.padLevel = 0.5;
    // Mode 1 keeps the sub playing under an audible acid line, where mode 2 could silence it.
    p.bassMode = 1;
    p.bassLevel = 0.8;
    p.warm = 0.4;
    return p;
}
} // namespace

TEST(Synth, PrepareAtRateZeroUses44100)
{
    Synth s;
    s.prepare(0.0);
    EXPECT_EQ(s.getSampleRate(), 44100.0);
    EXPECT_EQ(s.acid.sampleRate, 44100.0);
    EXPECT_EQ(s.acid2.sampleRate, 44100.0);
    EXPECT_EQ(s.dub.sampleRate, 44100.0);
    EXPECT_EQ(s.pad.sampleRate, 44100.0);
    EXPECT_EQ(s.sub.sampleRate, 44100.0);
    s.prepare(-48000.0);
    EXPECT_EQ(s.getSampleRate(), 44100.0);
    // A usable rate must still take effect after the fallback.
    s.prepare(96000.0);
    EXPECT_EQ(s.acid.sampleRate, 96000.0);
}

TEST(Synth, SubYieldsToAnAudibleAcidInAutoMode)
{
    struct Case
    {
        int bassMode, bassStyle;
        bool acidOn;
        double acidLevel;
        int bassWave;
        double wantLevel, wantTone;
        bool wantSaw;
    };
    // bassLevel 0.6, bassTone 0.5 throughout.
    const Case cases[] = {
        { 2, 0, true, 0.7, 0, 0.0, 0.0, false },  // auto, Pedal, acid audible: silent
        { 2, 1, true, 0.7, 1, 0.6, 0.0, false },  // auto, Offbeat: plain sine at tone 0
        { 2, 0, true, 0.04, 1, 0.6, 0.5, true },  // acid too quiet to count
        { 2, 0, false, 0.7, 1, 0.6, 0.5, true },  // acid off
        { 1, 0, true, 0.7, 1, 0.6, 0.5, true },   // on: always plays as set
        { 0, 1, false, 0.7, 0, 0.0, 0.5, false }, // off
    };
    // `prepare` is not called: the targets have to be right from `setParams` alone.
    for (const Case& c : cases)
    {
        Synth s;
        SoundParams p;
        p.bassMode = c.bassMode;
        p.bassStyle = c.bassStyle;
        p.acidOn = c.acidOn;
        p.acidLevel = c.acidLevel;
        p.bassWave = c.bassWave;
        p.bassLevel = 0.6;
        p.bassTone = 0.5;
        s.setParams(p);
        EXPECT_DOUBLE_EQ(s.subLevel.target, c.wantLevel) << c.bassMode << "/" << c.bassStyle;
        EXPECT_DOUBLE_EQ(s.sub.toneTarget, c.wantTone) << c.bassMode << "/" << c.bassStyle;
        EXPECT_EQ(s.subSaw, c.wantSaw) << c.bassMode << "/" << c.bassStyle;
    }
}

TEST(Synth, TargetsFromTheRecord)
{
    struct Case
    {
        double dubReso, q;
    };
    // Both ends of the control and one point between; the tolerance allows for the rounded
    // figures.
    const Case qs[] = { { 0.0, 0.71803 }, { 0.35, 2.2 }, { 1.0, 17.6 } };
    for (const Case& c : qs)
    {
        Synth s;
        SoundParams p;
        p.dubReso = c.dubReso;
        s.setParams(p);
        EXPECT_NEAR(s.dub.q, c.q, 1e-4);
    }

    struct Delay
    {
        int dly;
        double bpm, seconds;
    };
    // The index picks a length in beats, from 0 (half a beat) to 6 (four beats). At 120 bpm index
    // 2 is one beat, 60 / 120 = 0.5 s; index -3 is clamped to 0.
    const Delay delays[] = {
        { 6, 60.0, 3.9 },  // 1 bar at 60 bpm is 4 s: limited
        { 2, 120.0, 0.5 }, // 1/4
        { 0, 10.0, 1.5 },  // 1/8 at 10 bpm counts as 20 bpm
        { 9, 126.0, 60.0 / 126.0 * 4.0 }, // index clamped to 1 bar
        { -3, 126.0, 60.0 / 126.0 * 0.5 },
    };
    for (const Delay& d : delays)
        EXPECT_NEAR(delayTimeSamples(d.dly, d.bpm, 48000.0), d.seconds * 48000.0, 1e-6) << d.dly;

    Synth s;
    s.prepare(48000.0);
    SoundParams p;
    p.decay = 1.0;
    p.acid2Decay = 0.0;
    p.drive = 0.5;
    p.dubAttack = 0.5;
    p.dubEnv = 1.0;
    p.dubOn = false;
    p.acidOn = false;
    s.setParams(p);
    EXPECT_DOUBLE_EQ(s.acid.decaySeconds, 2.0);
    EXPECT_DOUBLE_EQ(s.acid2.decaySeconds, 0.2);
    EXPECT_DOUBLE_EQ(s.driveGain, 10.0);
    // Dividing by tanh of the gain brings a full-scale input back to exactly 1 after shaping.
    EXPECT_DOUBLE_EQ(s.driveNormaliser, 1.0 / std::tanh(10.0));
    EXPECT_DOUBLE_EQ(s.dub.attack, 0.204);
    EXPECT_DOUBLE_EQ(s.dub.envDepth, 16.0);
    EXPECT_EQ(s.chordLevel.target, 0.0);
    EXPECT_EQ(s.padLevel.target, 0.0);
    EXPECT_EQ(s.acidLevel.target, 0.0);
    // Later calls only move targets; the value follows in the per-sample loop.
    EXPECT_NE(s.acidLevel.value, 0.0);
}

TEST(Synth, FirstParamsAfterPrepareSnap)
{
    Synth s;
    SoundParams p;
    p.acidLevel = 0.2;
    // Set before `prepare`, so the level already stands at 0.2 when prepared instead of gliding
    // there. The second `setParams` moves the target alone.
    s.setParams(p);
    s.prepare(48000.0);
    EXPECT_DOUBLE_EQ(s.acidLevel.value, 0.2);
    p.acidLevel = 0.9;
    s.setParams(p);
    EXPECT_DOUBLE_EQ(s.acidLevel.value, 0.2);
    EXPECT_DOUBLE_EQ(s.acidLevel.target, 0.9);
    // A non-finite value keeps the previous target.
    p.acidLevel = std::nan("");
    // Value and target differ here (0.2 and 0.9), so this shows that the target itself is kept.
    s.setParams(p);
    EXPECT_DOUBLE_EQ(s.acidLevel.target, 0.9);
}

// The acid drive's rational tanh stays within 4e-6 of tanh (relative, below -107 dB) over
// the whole drive range, against a twin of the acid voice fed the same notes.
TEST(Synth, AcidDriveWithinFourPartsInAMillionOfTanh)
{
    for (const double drive : { 0.0, 0.3, 1.0 })
    {
        Synth s;
        s.prepare(48000.0);
        SoundParams p;
        p.drive = drive;
        p.reso = 0.9;
        s.setParams(p);
        const int64_t step = 6000;
        for (int k = 0; k < 16; ++k)
        {
            s.acidOn(k * step, 36 + 3 * k, k % 3 == 0, k % 4 == 1, 400.0 + 150.0 * k);
            s.acidOff(k * step + step / 2);
        }
        // Copied after the notes are queued and before the first tick, so both voices hold the
        // same events and state. Copying later would put them out of step.
        Acid303 twin = s.acid;
        // Only the first level is non-zero; it is the 0.8 applied to the reference below.
        const Synth::VoiceLevels levels { 0.8, 0.0, 0.0, 0.0, 0.0 };
        double worst = 0.0, loudest = 0.0;
        for (int64_t t = 0; t < 16 * step; ++t)
        {
            const double exact = std::tanh(static_cast<double>(twin.tick(t)) * s.driveGain) * s.driveNormaliser * 0.8;
            const double got = s.voiceFrameAt(t, levels).acid1;
            // Relative error, with the divisor held at 1e-3 or more so that samples near zero do
            // not blow it up.
            worst = std::max(worst, std::abs(got - exact) / std::max(std::abs(exact), 1e-3));
            loudest = std::max(loudest, std::abs(exact));
        }
        EXPECT_LT(worst, 4e-6) << "drive " << drive;
        EXPECT_GT(loudest, 0.5) << "drive " << drive << ": the voice sounded";
    }
}

// Skipping the steps of settled values changes nothing: after renders whose targets move at
// block starts, every smoothed value is where stepping it once a sample puts it, and the mix
// is the same at every block size.
TEST(Synth, SettledValuesSkipNothing)
{
    // Renders the same 150000 samples at one block size, checking six smoothed values after each
    // block against hand-stepped copies.
    const double sr = 48000.0;
    auto render = [&](int block, std::vector<float>& out, std::vector<double>& values) {
        Synth s;
        s.prepare(sr);
        SoundParams p = scene();
        p.noise = 0.5;
        std::vector<float> right(out.size());
        std::array<Smoothed, 6> mirror {};
        for (int64_t t = 0; t < static_cast<int64_t>(out.size()); t += block)
        {
            // The targets move at the same samples for every block size, then hold long enough
            // for the 30 ms values to settle (about 1.1 s).
            const int64_t phase = t / (14 * 4096);
            // 14 * 4096 = 57344 is a multiple of 1, 128 and 4096, so each block size changes
            // targets on the same sample. The render spans phases 0 to 2, giving volumes 0.5, 0.6
            // and 0.7.
            p.volume = 0.5 + 0.1 * static_cast<double>(phase);
            p.acidSend = phase % 2 == 0 ? 0.2 : 0.6;
            p.verb = phase == 0 ? 0.3 : 0.0;
            s.setParams(p);
            float* ch[2] = { out.data() + t, right.data() + t };
            Synth::Block io;
            io.numFrames = static_cast<int>(std::min<int64_t>(block, static_cast<int64_t>(out.size()) - t));
            io.startTime = t;
            io.outputs = ch;
            io.numOutputs = 2;
            // The order matters: index 4, `subLevel`, is the one stepped with `smooth150` below.
            Smoothed* mine[6] = { &s.volume, &s.acidSend, &s.reverbSend, &s.noiseFloor, &s.subLevel, &s.delayTime };
            if (t == 0)
            {
                for (int k = 0; k < 4; ++k)
                    s.acidOn(k * 9000, 45 + k, false, false, 700.0);
                // Seeded after `setParams` and before the first render, so both sides start from
                // the same values.
                for (size_t k = 0; k < mirror.size(); ++k)
                    mirror[k].value = mine[k]->value;
            }
            s.renderBlock(io);
            // The same targets stepped once a sample, by hand.
            for (size_t k = 0; k < mirror.size(); ++k)
            {
                mirror[k].target = mine[k]->target;
                for (int i = 0; i < io.numFrames; ++i)
                    mirror[k].step(k == 4 ? s.smooth150 : s.smooth30);
                // Exact equality, not a tolerance: a step may be skipped only where taking it
                // would leave the value unchanged.
                ASSERT_EQ(mirror[k].value, mine[k]->value) << "value " << k << " block " << block << " at " << t;
            }
        }
        for (Smoothed* v : { &s.volume, &s.acidSend, &s.reverbSend, &s.noiseFloor })
            values.push_back(v->value);
    };
    std::vector<float> a(150000), b(150000), c(150000);
    std::vector<double> va, vb, vc;
    render(1, a, va);
    render(128, b, vb);
    render(4096, c, vc);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, c);
    EXPECT_EQ(va, vb);
    EXPECT_EQ(va, vc);
}

TEST(Synth, RendersAreBitIdenticalAndDoNotAllocate)
{
    const double sr = 48000.0, seconds = 4.0;
    const auto n = static_cast<size_t>(seconds * sr);
    std::vector<float> l1(n), r1(n), l2(n), r2(n);
    const SoundParams p = scene();

    // Construction, `prepare` and the buffers may allocate, so they come before the count is read.
    auto* a = new Synth();
    auto* b = new Synth();
    a->prepare(sr);
    b->prepare(sr);
    const long before = allocations.load();
    playScene(*a, p, l1, r1, seconds);
    playScene(*b, p, l2, r2, seconds);
    EXPECT_EQ(allocations.load(), before) << "setParams, a trigger or a render allocated";
    // Two separate instances given the same notes must agree bit for bit, so no output may depend
    // on an address, leftover memory or a shared generator.
    EXPECT_EQ(l1, l2);
    EXPECT_EQ(r1, r2);
    // Guards against passing on silence, which would also be identical and finite.
    EXPECT_GT(rms(l1, 0, n), 0.05);
    for (float v : l1)
        ASSERT_TRUE(std::isfinite(v));
    delete a;
    delete b;
}
