#include "sound/Synth.h"

#include "support/AllocProbe.h"
#include "sound/Measure.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

using namespace talvek;
using namespace talvek::dsp;
using namespace talvek::test;

namespace
{
// Everything on: both acid lines, chords, pad, sub, all eight drum lanes with the rumble and the
// hat echo, tape age, ping-pong, noise floor and ensemble.
SoundParams busyParams()
{
    SoundParams p;
    p.acid2On = true;
    p.padLevel = 0.5;
    p.bassMode = 1;
    p.bassLevel = 0.7;
    p.warm = 0.5;
    p.filt = 1;
    p.dlyAge = 1.0;
    p.dlyPing = 1.0;
    p.noise = 1.0;
    p.ens = 1.0;
    p.verb = 0.6;
    p.fb = 0.8;
    return p;
}

mod::BeatSettings busyDrums()
{
    mod::BeatSettings s;
    s.on = true;
    for (double& l : s.level)
        l = 0.8;
    s.rumble = 0.7;
    s.boom = 0.5;
    s.hatSend = 0.6;
    s.send = 0.5;
    s.duck = 0.8;
    return s;
}

// One synth with a clock, queueing a fixed sixteenth-note scene ahead of each block.
struct Rig
{
    std::unique_ptr<Synth> synth = std::make_unique<Synth>();
    SoundParams params = busyParams();
    mod::BeatSettings drums = busyDrums();
    mod::BeatTriggers triggers;
    bool withDrums = true;
    int64_t now = 0;
    int64_t nextStep = 0;
    int64_t stepIndex = 0;
    Synth::Block io;

    explicit Rig(double sr = 48000.0, bool prepare = true)
    {
        if (prepare)
            synth->prepare(sr);
    }
    double sr() const { return synth->getSampleRate(); }
    int64_t stepLength() const { return static_cast<int64_t>(sr() * 60.0 / params.bpm / 4.0); }

    void queueUntil(int64_t end)
    {
        const int chord[4] = { 57, 60, 64, 67 };
        while (nextStep < end)
        {
            const int64_t t = nextStep, len = stepLength();
            synth->acidOn(t, 45 + static_cast<int>((stepIndex * 5) % 12), stepIndex % 4 == 0, stepIndex % 6 == 5, 800.0);
            synth->acidOff(t + len / 2);
            synth->acid2.noteOn(t, noteToHz(69), false, false, 1200.0);
            synth->acid2.noteOff(t + len / 3);
            if (stepIndex % 4 == 2)
                synth->dub.trigger(t, chord, 4, 1500.0, 0.4);
            if (stepIndex % 16 == 0)
                synth->pad.setChord(t, chord, 4, 900.0);
            if (stepIndex % 4 == 0)
                synth->subNote(t, len * 3, noteToHz(33), 0.2, 0.05);
            if (withDrums)
                for (int lane = 0; lane < numBeatLanes; ++lane)
                    if ((stepIndex + lane) % (lane + 1) == 0)
                        triggers.push({ t + lane, 0.5 + 0.06 * lane, static_cast<double>(len), lane });
            nextStep += len;
            ++stepIndex;
        }
    }

    // Renders n frames into the given channel pointers.
    Synth::BandLevels block(int n, float* const* outputs, int numOutputs)
    {
        queueUntil(now + n);
        synth->setParams(params);
        io.numFrames = n;
        io.startTime = now;
        io.drumSettings = withDrums ? &drums : nullptr;
        io.drumTriggers = withDrums ? &triggers : nullptr;
        io.outputs = outputs;
        io.numOutputs = numOutputs;
        const Synth::BandLevels lv = synth->renderBlock(io);
        now += n;
        return lv;
    }

    // Renders `frames` in blocks of `blockSize` (stereo) and returns both channels.
    std::array<std::vector<float>, 2> run(int64_t frames, int blockSize)
    {
        std::array<std::vector<float>, 2> out { std::vector<float>(static_cast<size_t>(frames)),
                                                std::vector<float>(static_cast<size_t>(frames)) };
        for (int64_t done = 0; done < frames;)
        {
            const int n = static_cast<int>(std::min<int64_t>(blockSize, frames - done));
            float* ch[2] = { out[0].data() + done, out[1].data() + done };
            block(n, ch, 2);
            done += n;
        }
        return out;
    }
};

bool allFinite(const std::vector<float>& x)
{
    for (float v : x)
        if (!std::isfinite(v))
            return false;
    return true;
}
} // namespace

TEST(SynthRender, SilentUntilPrepared)
{
    Rig rig(44100.0, false);
    EXPECT_FALSE(rig.synth->isPrepared());
    const auto out = rig.run(4096, 512);
    EXPECT_EQ(peakAbs(out[0], 0, out[0].size()), 0.0);
    EXPECT_EQ(peakAbs(out[1], 0, out[1].size()), 0.0);
}

TEST(SynthRender, EverythingOnIsFiniteBoundedAndTheSameForEveryBlockSize)
{
    const int64_t frames = static_cast<int64_t>(3.0 * 48000.0);
    Rig a, b, c;
    const auto x = a.run(frames, 64);
    const auto y = b.run(frames, 1000);
    const auto z = c.run(frames, Synth::scratchFrames);
    for (const auto& ch : x)
    {
        ASSERT_TRUE(allFinite(ch));
        EXPECT_LE(peakAbs(ch, 0, ch.size()), 1.0);
        EXPECT_GT(rms(ch, 0, ch.size()), 0.05);
    }
    EXPECT_EQ(x, y);
    EXPECT_EQ(x, z);
}

TEST(SynthRender, NoRenderAllocates)
{
    struct Case
    {
        int numOutputs;
        bool line;
    };
    const Case cases[] = { { 2, false }, { 2, true }, { 1, true }, { 4, false } };
    for (const Case& c : cases)
    {
        Rig rig;
        std::vector<float> buffers(static_cast<size_t>(4 * 9000), 0.01f);
        float* ch[4];
        for (int k = 0; k < 4; ++k)
            ch[k] = buffers.data() + k * 9000;
        rig.io.inputs = ch;
        rig.io.numInputs = 2;
        rig.io.lineOn = c.line;
        rig.io.lineMode = Synth::lineStereo;
        rig.io.lineLevel = 0.7;
        rig.io.lineSend = 0.5;
        rig.triggers.push({ 0, 1.0, 6000.0, laneKick }); // drums start with the first block
        rig.block(512, ch, c.numOutputs); // settle the first-call paths outside the count
        const long n = probeDuring([&] {
            for (int blockSize : { 1, 7, 64, 128, 480, 4096, 8192, 8193, 9000, 256 })
            {
                rig.params.dlyFreeze = blockSize == 4096 ? 1.0 : 0.0;
                rig.params.dly = blockSize % 7;
                rig.block(blockSize, ch, c.numOutputs);
            }
        }).total();
        EXPECT_EQ(n, 0) << "outputs " << c.numOutputs << " line " << c.line;
    }
}

TEST(SynthRender, LongBlockSkipsDrumsAndLineButRendersTheRest)
{
    const int n = Synth::scratchFrames + 808;
    Rig with, without;
    without.withDrums = false;
    std::vector<float> line(static_cast<size_t>(n), 0.3f);
    const float* in[2] = { line.data(), line.data() };
    with.io.inputs = in;
    with.io.numInputs = 2;
    with.io.lineOn = true;
    with.io.lineLevel = 1.0;
    with.io.lineSend = 1.0;
    with.triggers.push({ 100, 1.0, 6000.0, laneKick });

    std::vector<float> a(2 * static_cast<size_t>(n)), b(2 * static_cast<size_t>(n));
    float* ca[2] = { a.data(), a.data() + n };
    float* cb[2] = { b.data(), b.data() + n };
    with.queueUntil(n); // the same notes for both; the hits stay queued
    without.queueUntil(n);
    const int pending = with.triggers.count;
    with.block(n, ca, 2);
    without.block(n, cb, 2);
    EXPECT_EQ(a, b);
    EXPECT_GT(rms(a, 0, a.size()), 0.01) << "the voices still sound";
    EXPECT_EQ(with.triggers.count, pending);
}

TEST(SynthRender, NonFiniteSampleResetsEveryVoiceAndEffect)
{
    Rig rig;
    rig.withDrums = false;
    rig.params.noise = 0.0; // the noise floor would go on hissing
    rig.run(48000, 512);
    Synth& s = *rig.synth;
    ASSERT_GT(s.dub.activeCount() + s.sub.activeCount(), 0);
    ASSERT_TRUE(s.pad.isSounding());

    s.volume.value = std::nan(""); // one bad value reaching the master
    std::vector<float> l(512), r(512);
    float* ch[2] = { l.data(), r.data() };
    // No further notes: once reset, the instrument must fall silent.
    rig.nextStep = std::numeric_limits<int64_t>::max();
    const long allocations = probeDuring([&] { rig.block(512, ch, 2); }).total();
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(l[0], 0.0f);
    EXPECT_EQ(r[0], 0.0f);
    EXPECT_TRUE(allFinite(l));
    EXPECT_TRUE(allFinite(r));
    EXPECT_TRUE(std::isfinite(s.volume.value));
    EXPECT_EQ(s.dub.activeCount(), 0);
    EXPECT_EQ(s.sub.activeCount(), 0);
    EXPECT_FALSE(s.pad.isSounding());
    EXPECT_TRUE(s.acid.isSilent());
    EXPECT_TRUE(s.acid2.isSilent());
    // The delay, hat echo, reverb and ensemble tails are gone too.
    const auto after = rig.run(48000 * 2, 512);
    EXPECT_LT(peakAbs(after[0], 0, after[0].size()), 1e-4);
    EXPECT_LT(peakAbs(after[1], 0, after[1].size()), 1e-4);
}

// The voices render each stretch of the mix ahead of it; a non-finite sample resets them on its
// frame, and what follows must be what one frame at a time gives, whatever the block size: the
// pad's sample count (its LFO) and the sub's tone glide are put back where they stood there.
TEST(SynthRender, RecoveryInsideABlockSoundsAsFrameByFrame)
{
    // 38400: a block start for every size below; the pad's next chord comes 57600 frames later.
    constexpr int64_t before = 38400, after = 72000;
    std::vector<float> reference;
    for (int blockSize : { 1, 16, 100, 128, 300 })
    {
        Rig rig;
        rig.withDrums = false;
        rig.run(before, blockSize);
        rig.params.bassTone = 0.9; // the sub's tone glides from here
        rig.synth->volume.value = std::nan(""); // the mix of the next frame is non-finite
        const auto out = rig.run(after, blockSize);
        ASSERT_TRUE(rig.synth->pad.isSounding()); // a chord came after the reset
        if (reference.empty())
        {
            reference = out[0];
            continue;
        }
        size_t differ = 0;
        while (differ < out[0].size() && out[0][differ] == reference[differ])
            ++differ;
        EXPECT_EQ(differ, out[0].size()) << "blocks of " << blockSize << ": the first difference";
    }
}

TEST(SynthRender, LineInputModesMonitoringRampAndSoundOff)
{
    struct Case
    {
        int mode, numInputs;
        float left, right; // expected input on each side
    };
    const float in0 = 0.1f, in1 = -0.2f;
    const Case cases[] = {
        { Synth::lineMonoLeft, 2, in0, in0 }, { Synth::lineMonoRight, 2, in1, in1 },
        { Synth::lineStereo, 2, in0, in1 },   { Synth::lineMonoRight, 1, in0, in0 },
        { Synth::lineStereo, 1, in0, in0 },   { 7, 2, in0, in0 },
    };
    for (const Case& c : cases)
    {
        Rig rig;
        rig.withDrums = false;
        rig.io.soundOn = false;
        rig.io.lineOn = true;
        rig.io.lineMode = c.mode;
        rig.io.lineLevel = 0.6;
        const int n = 256;
        // In place, as a host hands it: the inputs are the output channels.
        std::vector<float> l(n), r(n);
        float* ch[2] = { l.data(), r.data() };
        rig.io.inputs = ch;
        rig.io.numInputs = c.numInputs;
        const double gain = 1.5 * 0.6;
        for (int b = 0; b < 2; ++b)
        {
            std::fill(l.begin(), l.end(), in0);
            std::fill(r.begin(), r.end(), in1);
            rig.block(n, ch, 2);
            for (int i = 0; i < n; i += 51)
            {
                const double g = b == 0 ? gain * i / n : gain; // ramps up from 0 in the first block
                ASSERT_NEAR(l[static_cast<size_t>(i)], g * c.left, 1e-6) << "mode " << c.mode << " block " << b;
                ASSERT_NEAR(r[static_cast<size_t>(i)], g * c.right, 1e-6) << "mode " << c.mode << " block " << b;
            }
        }
    }

    // A non-finite input sample is heard as silence; switching the line off drops it at once.
    Rig rig;
    rig.withDrums = false;
    rig.io.soundOn = false;
    rig.io.lineOn = true;
    rig.io.lineLevel = 1.0;
    std::vector<float> l(64, std::nanf("")), r(64, 0.5f);
    float* ch[2] = { l.data(), r.data() };
    rig.io.inputs = ch;
    rig.io.numInputs = 2;
    rig.io.lineMode = Synth::lineStereo;
    rig.block(64, ch, 2);
    EXPECT_TRUE(allFinite(l));
    EXPECT_EQ(peakAbs(l, 0, 64), 0.0);
    rig.io.lineOn = false;
    std::fill(r.begin(), r.end(), 0.5f);
    rig.block(64, ch, 2);
    EXPECT_EQ(peakAbs(r, 0, 64), 0.0);
}

TEST(SynthRender, MonoBusGetsTheAverageAndExtraChannelsAreCleared)
{
    Rig stereo, mono, quad;
    const int n = 1024;
    std::vector<float> s(2 * n), m(n), q(4 * n, 9.0f);
    float* cs[2] = { s.data(), s.data() + n };
    float* cm[1] = { m.data() };
    float* cq[4] = { q.data(), q.data() + n, q.data() + 2 * n, q.data() + 3 * n };
    for (int b = 0; b < 20; ++b)
    {
        stereo.block(n, cs, 2);
        mono.block(n, cm, 1);
        quad.block(n, cq, 4);
        for (int i = 0; i < n; ++i)
        {
            ASSERT_NEAR(m[static_cast<size_t>(i)], 0.5 * (s[static_cast<size_t>(i)] + s[static_cast<size_t>(n + i)]), 1e-6);
            ASSERT_EQ(q[static_cast<size_t>(i)], s[static_cast<size_t>(i)]);
            ASSERT_EQ(q[static_cast<size_t>(2 * n + i)], 0.0f);
            ASSERT_EQ(q[static_cast<size_t>(3 * n + i)], 0.0f);
        }
    }
}

TEST(SynthRender, BandLevelsFollowTheOutput)
{
    Rig rig;
    rig.withDrums = false;
    rig.io.soundOn = false;
    rig.io.lineOn = true;
    rig.io.lineLevel = 0.5;
    rig.io.lineMode = Synth::lineStereo;
    const int n = 480;
    std::vector<float> l(n), r(n);
    float* ch[2] = { l.data(), r.data() };
    rig.io.inputs = ch;
    rig.io.numInputs = 2;
    Synth::BandLevels lv;
    for (int b = 0; b < 100; ++b)
    {
        for (int i = 0; i < n; ++i)
            l[static_cast<size_t>(i)] = r[static_cast<size_t>(i)]
                = static_cast<float>(0.5 * std::sin(twoPi * 100.0 * static_cast<double>(b * n + i) / 48000.0));
        lv = rig.block(n, ch, 2);
    }
    EXPECT_GT(lv.low, 0.1f);
    EXPECT_LT(lv.high, 0.1f * lv.low);
}

TEST(SynthRender, KickDuckLowersTheRestOfTheMix)
{
    Rig rig;
    rig.params = SoundParams {};
    rig.params.acidOn = false;
    rig.params.dubOn = false;
    rig.params.bassMode = 1;
    rig.params.bassLevel = 1.0;
    rig.params.volume = 0.2; // below the compressor's knee
    rig.drums = mod::BeatSettings {};
    rig.drums.on = true;
    rig.drums.masterLevel = 0.0; // the kick itself silent: only its duck is heard
    rig.drums.duck = 1.0;
    rig.nextStep = std::numeric_limits<int64_t>::max(); // no scene, just the sub and one kick
    rig.synth->subNote(0, 48000 * 4, 480.0, 0.0, 0.05); // held; 100-sample period
    const auto kickAt = static_cast<int64_t>(48000);
    rig.triggers.push({ kickAt, 1.0, 12000.0, laneKick });
    const auto out = rig.run(48000 * 2, 256);
    const auto& l = out[0];
    const double before = rms(l, 24000, 48000);
    // Fully down (1 - 0.85) about 28 ms after the hit, where the attack hands over to the decay.
    const double ducked = rms(l, static_cast<size_t>(kickAt + 1300), static_cast<size_t>(kickAt + 1500)); // two periods
    ASSERT_GT(before, 0.01);
    EXPECT_NEAR(ducked / before, 0.15, 0.02);
    // The duck envelope falls by 1/e per 0.9 step lengths (12000 samples here).
    EXPECT_GT(rms(l, static_cast<size_t>(kickAt + 36000), 96000) / before, 0.96) << "recovered after the step";
}

TEST(SynthRender, HatSendEchoesAtTheDelayTime)
{
    auto echo = [](double hatSend) {
        Rig rig;
        rig.params = SoundParams {};
        rig.params.acidOn = false;
        rig.params.dubOn = false;
        rig.params.verb = 0.0;
        rig.params.dly = 2; // one beat: 0.5 s at 120 bpm
        rig.params.bpm = 120.0;
        rig.drums = mod::BeatSettings {};
        rig.drums.on = true;
        rig.drums.level[laneHat] = 1.0;
        rig.drums.hatSend = hatSend;
        rig.nextStep = std::numeric_limits<int64_t>::max();
        rig.triggers.push({ 4800, 1.0, 6000.0, laneHat });
        const auto out = rig.run(48000, 256);
        // The closed hat is gone after 0.3 s; its echo arrives 0.5 s after the hit.
        return std::array<double, 2> { rms(out[0], 4800 + 14400, 4800 + 19200),
                                       rms(out[0], 4800 + 24000, 4800 + 26400) };
    };
    const auto dry = echo(0.0), wet = echo(1.0);
    EXPECT_LT(dry[1], 1e-5);
    EXPECT_LT(wet[0], 1e-4);
    EXPECT_GT(wet[1], 100.0 * wet[0]);
}
