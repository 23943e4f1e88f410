#include "sound/Drums.h"

#include "support/AllocProbe.h"
#include "sound/Measure.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

using namespace talvek;
using namespace talvek::dsp;
using namespace talvek::test;

namespace
{
// Drives one drum section and keeps all five channels; frames where the section was absent read
// as silence with a duck gain of 1, which is how the mix treats them.
struct DrumRig
{
    Drums drums;
    mod::BeatSettings settings;
    mod::BeatTriggers triggers;
    std::array<std::vector<float>, Drums::numChannels> out;
    int64_t now = 0;

    explicit DrumRig(double sr = 48000.0)
    {
        drums.prepare(sr);
        settings.on = true;
    }
    double sr() const { return drums.getSampleRate(); }
    int64_t at(double seconds) const { return static_cast<int64_t>(std::llround(seconds * sr())); }

    void hit(int lane, double seconds, double velocity = 1.0, double lengthSeconds = 0.125)
    {
        triggers.push({ at(seconds), velocity, lengthSeconds * sr(), lane });
    }

    // Renders `seconds` more in blocks of `block` frames.
    void run(double seconds, int block = 256, double energy = 0.0)
    {
        const int64_t end = now + at(seconds);
        std::vector<float> scratch(static_cast<size_t>(Drums::numChannels * block));
        float* ch[Drums::numChannels];
        for (int c = 0; c < Drums::numChannels; ++c)
            ch[c] = scratch.data() + c * block;
        while (now < end)
        {
            const int n = static_cast<int>(std::min<int64_t>(block, end - now));
            const int done = drums.render(settings, energy, triggers, now, n, ch);
            for (int c = 0; c < Drums::numChannels; ++c)
                for (int i = 0; i < n; ++i)
                    out[static_cast<size_t>(c)].push_back(i < done ? ch[c][i] : (c == Drums::channelDuck ? 1.0f : 0.0f));
            now += n;
        }
    }
    const std::vector<float>& left() const { return out[Drums::channelLeft]; }
    size_t index(double seconds) const { return static_cast<size_t>(at(seconds)); }
};

// Mean frequency from the upward zero crossings in [from, to) seconds.
double crossingHz(const DrumRig& rig, double from, double to)
{
    const auto z = upwardCrossings(rig.left(), rig.index(from), rig.index(to));
    if (z.size() < 3)
        return 0.0;
    return static_cast<double>(z.size() - 1) / (z.back() - z.front()) * rig.sr();
}
} // namespace

TEST(Drums, KickPitchFollowsTuneOrTheKeyedRoot)
{
    struct Case
    {
        double sr, tune, keyHz, expectedHz;
    };
    // Key frequencies are those the processor writes for root A (MIDI 33) and C# (MIDI 37).
    const Case cases[] = {
        { 48000.0, 0.5, 0.0, 52.5 },         { 44100.0, 0.5, 0.0, 52.5 },
        { 48000.0, 0.0, 0.0, 40.0 },         { 48000.0, 1.0, 0.0, 65.0 },
        { 48000.0, 0.5, noteToHz(33), 55.0 }, { 44100.0, 0.9, noteToHz(37), 69.2957 },
    };
    for (const Case& c : cases)
    {
        DrumRig rig(c.sr);
        rig.settings.tune = c.tune;
        rig.settings.kickKeyHz = c.keyHz;
        rig.settings.decay = 1.0;
        rig.settings.click = 0.0;
        rig.hit(laneKick, 0.0);
        rig.run(0.6);
        // After the pitch sweep (22 ms) has died away.
        EXPECT_NEAR(crossingHz(rig, 0.2, 0.55), c.expectedHz, 0.05 * c.expectedHz / 52.5)
            << "sr " << c.sr << " tune " << c.tune << " key " << c.keyHz;
    }
}

TEST(Drums, TomFollowsTheRootAndGhostNotesSoundAFifthUp)
{
    struct Case
    {
        double rootHz, tomTune, velocity, expectedHz;
    };
    const Case cases[] = {
        { 130.8128, 0.5, 1.0, 130.8128 }, // C
        { 220.0, 0.5, 1.0, 110.0 },       // A: folded down into 87 .. 175
        { 220.0, 0.5, 0.45, 165.0 },      // ghost note
        { 220.0, 1.0, 1.0, 220.0 },       // tune up an octave
        { 220.0, -0.2, 1.0, 55.0 },       // below 0: an octave down
        { 10.0, 0.5, 1.0, 160.0 },        // 20 Hz floor, doubled three times
    };
    for (const Case& c : cases)
    {
        DrumRig rig;
        rig.settings.rootHz = c.rootHz;
        rig.settings.tomTune = c.tomTune;
        rig.settings.tomDecay = 1.0;
        rig.settings.level[laneTom] = 1.0;
        rig.hit(laneTom, 0.0, c.velocity);
        rig.run(0.5);
        EXPECT_NEAR(crossingHz(rig, 0.2, 0.45), c.expectedHz, 0.004 * c.expectedHz)
            << "root " << c.rootHz << " tune " << c.tomTune << " velocity " << c.velocity;
    }
    EXPECT_DOUBLE_EQ(tomBaseHz(87.0), 87.0);
    EXPECT_DOUBLE_EQ(tomBaseHz(175.0), 87.5);
    EXPECT_DOUBLE_EQ(tomBaseHz(std::nan("")), 160.0);
}

TEST(Drums, ClosedHatChokesTheOpenHat)
{
    auto tail = [](bool choke) {
        DrumRig rig;
        rig.settings.level[laneOpen] = 1.0;
        rig.settings.level[laneHat] = 0.0; // the closed hat is silent but still chokes
        rig.hit(laneOpen, 0.0);
        if (choke)
            rig.hit(laneHat, 0.1);
        rig.run(0.2);
        return rms(rig.left(), rig.index(0.115), rig.index(0.13));
    };
    const double open = tail(false), choked = tail(true);
    EXPECT_GT(open, 0.01);
    EXPECT_LT(choked, 0.01 * open) << "a 3 ms choke leaves under 1 % after 15 ms";
}

TEST(Drums, AFullTriggerListIsAppliedAndEmptied)
{
    DrumRig rig;
    for (double& l : rig.settings.level)
        l = 1.0;
    // 128 hits: 64 inside the first block (several per sample), 64 due in the next one.
    for (int k = 0; k < mod::BeatTriggers::capacity; ++k)
        ASSERT_TRUE(rig.triggers.push({ k < 64 ? k / 4 : 300 + k, 1.0, 6000.0, k % numBeatLanes }));
    EXPECT_FALSE(rig.triggers.push({ 0, 1.0, 6000.0, laneKick })) << "a full list drops new hits";
    rig.run(256.0 / rig.sr(), 256);
    EXPECT_EQ(rig.triggers.count, 64);
    for (int k = 0; k < rig.triggers.count; ++k)
        EXPECT_GE(rig.triggers.items[static_cast<size_t>(k)].time, 256);
    rig.run(0.1, 256);
    EXPECT_EQ(rig.triggers.count, 0);
    for (float v : rig.left())
        ASSERT_TRUE(std::isfinite(v));
    EXPECT_GT(peakAbs(rig.left(), 0, rig.left().size()), 0.1);
}

TEST(Drums, BlockLongerThanTheScratchRendersNothing)
{
    Drums drums;
    drums.prepare(48000.0);
    mod::BeatSettings s;
    s.on = true;
    mod::BeatTriggers q;
    q.push({ 10, 1.0, 6000.0, laneKick });
    std::vector<float> scratch(static_cast<size_t>(Drums::numChannels * (Drums::maxFrames + 1)), 7.0f);
    float* ch[Drums::numChannels];
    for (int c = 0; c < Drums::numChannels; ++c)
        ch[c] = scratch.data() + c * (Drums::maxFrames + 1);
    EXPECT_EQ(drums.render(s, 0.0, q, 0, Drums::maxFrames + 1, ch), 0);
    EXPECT_EQ(q.count, 1) << "the hit waits for a block that renders";
    EXPECT_EQ(scratch.front(), 7.0f);
    EXPECT_EQ(drums.render(s, 0.0, q, 0, Drums::maxFrames, ch), Drums::maxFrames);
    EXPECT_EQ(q.count, 0);
}

TEST(Drums, DuckFollowsItsFourMillisecondTimeConstantAndRecoversOverTheStep)
{
    DrumRig rig;
    rig.settings.duck = 1.0;
    const double step = 0.125;
    rig.hit(laneKick, 0.0, 1.0, step);
    rig.run(0.3);
    const auto& duck = rig.out[Drums::channelDuck];
    // Smoothing toward 1 with tau 4 ms: 1 - 1/e of the way after 4 ms.
    EXPECT_NEAR(duck[rig.index(0.004)], 1.0 - 0.85 * (1.0 - std::exp(-1.0)), 0.01);
    // Within 0.001 of the target after ln(1000) x 4 ms = 27.6 ms, where the decay takes over.
    const size_t settle = rig.index(0.004 * std::log(1000.0));
    EXPECT_NEAR(duck[settle + 1], 0.15, 0.002);
    double lowest = 1.0;
    for (float g : duck)
        lowest = std::min(lowest, static_cast<double>(g));
    EXPECT_NEAR(lowest, 0.15, 0.002);
    // Then the envelope falls by 1/e every 0.9 step lengths.
    const double later = duck[settle + rig.index(0.9 * step)];
    EXPECT_NEAR(1.0 - later, 0.85 * std::exp(-1.0), 0.01);
}

TEST(Drums, SnareDecayIsComputedAfreshForZeroAndForANewRate)
{
    // The noise decay's time constant 0.13 x 2^(3 (d - 0.5)) s, measured from the level one
    // expected time constant apart, late enough for the shorter tone decay to have gone.
    auto measuredTau = [](DrumRig& rig, double expected) {
        rig.settings.level[laneSnare] = 1.0;
        const double start = static_cast<double>(rig.now) / rig.sr();
        rig.hit(laneSnare, start);
        rig.run(4.0 * expected);
        const auto& x = rig.left();
        const double w = 0.3 * expected;
        const double a = rms(x, rig.index(start + 2.0 * expected), rig.index(start + 2.0 * expected + w));
        const double b = rms(x, rig.index(start + 3.0 * expected), rig.index(start + 3.0 * expected + w));
        return expected / std::log(a / b);
    };
    // The noise is low-passed at 3.2 kHz before tanh, so the level follows the envelope closely
    // once the tone (50 ms tau x 2^(2u)) is much smaller; allow 15 % for the noise's randomness.
    DrumRig rig(44100.0);
    rig.settings.snareDecay = 0.0;
    const double tau0 = 0.13 * std::exp2(-1.5);
    EXPECT_NEAR(measuredTau(rig, tau0), tau0, 0.15 * tau0) << "a decay of 0 from the first block";

    rig.settings.snareDecay = 1.0;
    const double tau1 = 0.13 * std::exp2(1.5);
    rig.run(2.0);
    EXPECT_NEAR(measuredTau(rig, tau1), tau1, 0.15 * tau1);

    // Same setting, new rate: the factors must be recomputed for it.
    rig.drums.prepare(96000.0);
    rig.now = 0;
    for (auto& c : rig.out)
        c.clear();
    EXPECT_NEAR(measuredTau(rig, tau1), tau1, 0.15 * tau1);
}

TEST(Drums, IdleTailEndsAtTheSameSampleForEveryBlockSize)
{
    auto render = [](int block) {
        DrumRig rig;
        for (double& l : rig.settings.level)
            l = 0.7;
        rig.settings.rumble = 0.6;
        rig.settings.hatSend = 0.5;
        for (int lane = 0; lane < numBeatLanes; ++lane)
            rig.hit(lane, 0.01 * lane);
        rig.run(0.2, block);
        rig.settings.on = false; // the tails ring out, then the section falls idle
        rig.run(4.0, block);
        rig.hit(laneKick, 4.3);
        rig.run(0.3, block);
        return rig.out;
    };
    const auto a = render(64), b = render(1000), c = render(8192);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, c);
    // The section did fall idle before the last hit (absent frames read 0 exactly).
    const auto& left = a[Drums::channelLeft];
    EXPECT_EQ(peakAbs(left, static_cast<size_t>(4.2 * 48000), static_cast<size_t>(4.3 * 48000)), 0.0);
}

TEST(Drums, RumbleSpaceFallsToNothingOnceItsTailHasDied)
{
    DrumRig dry, wet;
    wet.settings.rumble = 1.0;
    for (DrumRig* r : { &dry, &wet })
    {
        r->hit(laneKick, 0.0);
        r->run(0.5);
    }
    // What the space adds after the hit.
    std::vector<float> added(wet.left().size());
    for (size_t i = 0; i < added.size(); ++i)
        added[i] = wet.left()[i] - dry.left()[i];
    EXPECT_GT(rms(added, wet.index(0.2), wet.index(0.5)), 1e-3);

    wet.settings.rumble = 0.0;
    wet.run(4.0);
    EXPECT_EQ(peakAbs(wet.left(), wet.index(4.0), wet.index(4.5)), 0.0);
}

TEST(Drums, NonFiniteSettingsNeverReachTheOutput)
{
    DrumRig rig;
    rig.settings.level[laneHat] = std::nan("");
    rig.settings.snareDecay = std::nan("");
    rig.settings.level[laneSnare] = 1.0;
    rig.hit(laneHat, 0.0);
    rig.hit(laneSnare, 0.01);
    rig.run(0.1);
    for (const auto& c : rig.out)
        for (float v : c)
            ASSERT_TRUE(std::isfinite(v));
    // The drums continue from silence.
    rig.settings.level[laneHat] = 1.0;
    rig.hit(laneHat, 0.1);
    rig.run(0.1);
    EXPECT_GT(rms(rig.left(), rig.index(0.1), rig.index(0.12)), 0.01);
}

TEST(Drums, RenderNeverAllocates)
{
    DrumRig rig;
    for (double& l : rig.settings.level)
        l = 1.0;
    rig.settings.rumble = 1.0;
    rig.settings.boom = 1.0;
    std::vector<float> scratch(static_cast<size_t>(Drums::numChannels * Drums::maxFrames));
    float* ch[Drums::numChannels];
    for (int c = 0; c < Drums::numChannels; ++c)
        ch[c] = scratch.data() + c * Drums::maxFrames;
    const long n = probeDuring([&] {
        int64_t t = 0;
        for (int block : { 1, 32, 128, 1000, Drums::maxFrames, Drums::maxFrames + 1 })
        {
            for (int lane = 0; lane < numBeatLanes; ++lane)
                rig.triggers.push({ t + lane, 0.8, 3000.0, lane });
            rig.drums.render(rig.settings, -0.5, rig.triggers, t, block, ch);
            t += block;
        }
    }).total();
    EXPECT_EQ(n, 0);
}
