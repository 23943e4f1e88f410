#include "sound/Drums.h"

#include "support/AllocProbe.h"
#include "sound/Measure.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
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
    bool exactMath = false; // render with libm's tanh and sin (the reference of the cheap ones)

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
            const int done = exactMath ? drums.renderExactMath(settings, energy, triggers, now, n, ch)
                                       : drums.render(settings, energy, triggers, now, n, ch);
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

namespace
{
// Short scenes of every voice, alone and together, for the recorded renders below. Each sets
// its knobs away from the defaults and hits its lanes at varied velocities, overlapping the
// tails; the last ones switch the drums off to ring out and fall idle, then hit once more.
struct Scene
{
    const char* name;
    double sr;
    int block;
    std::function<void(DrumRig&)> play;
};

void everyLaneEverySixteenth(DrumRig& rig, double seconds)
{
    const double step = 60.0 / 126.0 / 4.0;
    int n = 0;
    for (double t = 0.0; t < seconds; t += step, ++n)
        for (int lane = 0; lane < numBeatLanes; ++lane)
            if ((n + lane) % 3 != 0 || lane == laneKick)
                rig.hit(lane, t + 0.0007 * lane, 0.3 + 0.7 * double((n * 7 + lane * 3) % 10) / 9.0, step);
}

void allLanes(DrumRig& rig)
{
    for (double& l : rig.settings.level)
        l = 0.8;
    rig.settings.rumble = 0.7;
    rig.settings.boom = 0.6;
    rig.settings.click = 0.7;
    rig.settings.kickKeyHz = 55.0;
    rig.settings.duck = 0.7;
    rig.settings.send = 0.6;
    rig.settings.hatSend = 0.5;
    rig.settings.zapTone = 0.8;
    rig.settings.tomTune = 0.3;
    everyLaneEverySixteenth(rig, 1.5);
    rig.run(1.5, rig.sr() > 45000.0 ? 128 : 64);
}

const Scene scenes[] = {
    { "kick", 48000.0, 128,
      [](DrumRig& r) {
          r.settings.tune = 0.3;
          r.settings.decay = 0.7;
          r.settings.click = 0.8;
          r.settings.boom = 0.6;
          r.settings.duck = 0.6;
          r.hit(laneKick, 0.0, 1.0);
          r.hit(laneKick, 0.25, 0.5);
          r.hit(laneKick, 0.28, 0.8); // fades from the sounding hit
          r.hit(laneKick, 0.6, 0.9);
          r.run(1.2);
      } },
    { "kick keyed, calm", 48000.0, 100,
      [](DrumRig& r) {
          r.settings.kickKeyHz = 61.7354;
          r.settings.click = 0.1;
          r.hit(laneKick, 0.0, 0.9);
          r.hit(laneKick, 0.4, 0.4);
          r.run(1.0, 100, -0.4);
      } },
    { "hats", 48000.0, 128,
      [](DrumRig& r) {
          r.settings.level[laneHat] = 0.8;
          r.settings.level[laneOpen] = 0.9;
          r.settings.hatSend = 0.6;
          r.hit(laneOpen, 0.0, 1.0);
          r.hit(laneHat, 0.05, 0.6); // chokes the open hat
          r.hit(laneOpen, 0.2, 0.8);
          r.hit(laneHat, 0.5, 1.0);
          r.run(1.0);
      } },
    { "rim", 48000.0, 128,
      [](DrumRig& r) {
          r.settings.level[laneRim] = 0.9;
          r.settings.rimTune = 0.8;
          r.hit(laneRim, 0.0, 1.0);
          r.hit(laneRim, 0.01, 0.4);
          r.hit(laneRim, 0.1, 0.7);
          r.run(0.3);
      } },
    { "snare", 48000.0, 128,
      [](DrumRig& r) {
          r.settings.level[laneSnare] = 0.9;
          r.settings.snareTune = 0.3;
          r.settings.snareDecay = 0.8;
          r.settings.send = 0.7;
          r.hit(laneSnare, 0.0, 1.0);
          r.hit(laneSnare, 0.3, 0.5);
          r.run(1.2);
      } },
    { "tom", 48000.0, 128,
      [](DrumRig& r) {
          r.settings.level[laneTom] = 0.9;
          r.settings.rootHz = 146.8324;
          r.settings.tomTune = 0.7;
          r.settings.tomDecay = 0.8;
          r.hit(laneTom, 0.0, 1.0);
          r.hit(laneTom, 0.3, 0.45); // a ghost note, a fifth up
          r.run(1.0);
      } },
    { "zap", 48000.0, 128,
      [](DrumRig& r) {
          r.settings.level[laneZap] = 0.9;
          r.settings.zapTone = 0.8;
          r.hit(laneZap, 0.0, 1.0);
          r.hit(laneZap, 0.4, 0.6);
          r.run(1.2);
      } },
    { "shaker", 48000.0, 128,
      [](DrumRig& r) {
          r.settings.level[laneShaker] = 0.9;
          r.hit(laneShaker, 0.0, 1.0);
          r.hit(laneShaker, 0.1, 0.5);
          r.run(0.6);
      } },
    { "all lanes, rumble, then idle", 48000.0, 128,
      [](DrumRig& r) {
          allLanes(r);
          r.settings.on = false;
          r.run(3.0);
          r.hit(laneKick, 4.6);
          r.run(0.3);
      } },
    { "all lanes in blocks of 37", 48000.0, 37,
      [](DrumRig& r) {
          for (double& l : r.settings.level)
              l = 0.8;
          r.settings.rumble = 0.7;
          r.settings.boom = 0.6;
          everyLaneEverySixteenth(r, 1.0);
          r.run(1.2, 37);
      } },
    { "all lanes at 44.1 kHz", 44100.0, 64, [](DrumRig& r) { allLanes(r); } },
};

// FNV-1a 64 over the bytes of all five channels.
uint64_t hashOf(const std::array<std::vector<float>, Drums::numChannels>& out)
{
    uint64_t h = 1469598103934665603ull;
    for (const auto& c : out)
        for (float v : c)
        {
            unsigned char b[sizeof v];
            std::memcpy(b, &v, sizeof v);
            for (unsigned char x : b)
                h = (h ^ x) * 1099511628211ull;
        }
    return h;
}

std::array<std::vector<float>, Drums::numChannels> renderScene(const Scene& scene, bool exactMath)
{
    DrumRig rig(scene.sr);
    rig.exactMath = exactMath;
    scene.play(rig);
    return rig.out;
}
} // namespace

TEST(Drums, RecordedRendersOfEveryVoice)
{
    // Recorded from the drums as they were before the cheap tanh and sin and the lane-by-lane
    // render: with libm's functions the render must be the same bit for bit.
    // TALVEK_RECORD_DRUM_RENDERS=1 prints the table afresh.
    const uint64_t recorded[] = {
        0xc260034918d419b8ull, // kick
        0x6ce64f0105b07bd3ull, // kick keyed, calm
        0x20c958f5f205c94aull, // hats
        0x3ce8eff4028157efull, // rim
        0x0aacf16a1afcf360ull, // snare
        0x1ec48a8a2b66a2e5ull, // tom
        0xfc6cce97e6c3adc8ull, // zap
        0x969a43a85b99ed9dull, // shaker
        0x1235465e119aa5a4ull, // all lanes, rumble, then idle
        0xef5ae8e41157db80ull, // all lanes in blocks of 37
        0x14106b52fd46c149ull, // all lanes at 44.1 kHz
    };
    const bool record = std::getenv("TALVEK_RECORD_DRUM_RENDERS") != nullptr;
    size_t k = 0;
    for (const Scene& scene : scenes)
    {
        const uint64_t h = hashOf(renderScene(scene, true));
        if (record)
            std::printf("        0x%016llxull, // %s\n", static_cast<unsigned long long>(h), scene.name);
        else
        {
            ASSERT_LT(k, std::size(recorded));
            EXPECT_EQ(h, recorded[k]) << scene.name;
        }
        ++k;
    }
}

TEST(Drums, CheapTanhAndSineStayWithinAHundredDecibelsOfLibm)
{
    // The cheap functions are within 4e-6 x |tanh| and 4e-9 absolute of libm's; nothing feeds
    // their error back into a pitch or an envelope, so every channel's residual stays near that
    // level. The bound: 1e-5 of the channel's peak (the duck channel's peak distance from 1).
    double worst = 0.0;
    for (const Scene& scene : scenes)
    {
        const auto cheap = renderScene(scene, false), exact = renderScene(scene, true);
        for (int c = 0; c < Drums::numChannels; ++c)
        {
            const auto& x = exact[static_cast<size_t>(c)];
            const auto& y = cheap[static_cast<size_t>(c)];
            ASSERT_EQ(x.size(), y.size());
            const double rest = c == Drums::channelDuck ? 1.0 : 0.0;
            double peak = 0.0, residual = 0.0;
            for (size_t i = 0; i < x.size(); ++i)
            {
                peak = std::max(peak, std::abs(x[i] - rest));
                residual = std::max(residual, std::abs(static_cast<double>(y[i]) - x[i]));
            }
            if (peak == 0.0)
            {
                EXPECT_EQ(residual, 0.0) << scene.name << " channel " << c;
                continue;
            }
            const double relative = residual / peak;
            worst = std::max(worst, relative);
            EXPECT_LT(relative, 1e-5) << scene.name << " channel " << c;
        }
    }
    std::printf("largest residual: %.1f dB of the channel's peak\n", 20.0 * std::log10(std::max(worst, 1e-30)));
}

TEST(Drums, BusyBarsRenderTheSameInEveryBlockSize)
{
    // Blocks shorter and longer than the lane-by-lane render's chunk, hits across their edges;
    // the blocks of 37 are also one of the recorded renders above.
    for (const bool exactMath : { false, true })
    {
        std::array<std::vector<float>, Drums::numChannels> first;
        for (const int block : { 37, 256, 1000, 8192 })
        {
            DrumRig rig;
            rig.exactMath = exactMath;
            for (double& l : rig.settings.level)
                l = 0.8;
            rig.settings.rumble = 0.7;
            rig.settings.boom = 0.6;
            everyLaneEverySixteenth(rig, 1.0);
            rig.run(1.2, block);
            if (block == 37)
                first = rig.out;
            else
                EXPECT_EQ(rig.out, first) << "block " << block << (exactMath ? " (libm)" : "");
        }
    }
}

TEST(Drums, LaneByLaneAndSampleBySampleRendersAgree)
{
    // A block renders lane by lane only when every input is moderate; a huge level on a lane
    // that never plays sends the same hits down the sample-by-sample render instead. Hits due
    // before the block starts, several on one frame, on both hats at once and on a lane number
    // no voice has must come out the same either way.
    auto render = [](bool sampleBySample) {
        DrumRig rig;
        for (double& l : rig.settings.level)
            l = 0.9;
        rig.settings.level[laneShaker] = sampleBySample ? 1e7 : 0.9;
        rig.settings.rumble = 0.5;
        std::vector<float> scratch(static_cast<size_t>(Drums::numChannels * 300));
        float* ch[Drums::numChannels];
        for (int c = 0; c < Drums::numChannels; ++c)
            ch[c] = scratch.data() + c * 300;
        std::vector<float> out;
        int64_t t = 0;
        for (int block = 0; block < 40; ++block)
        {
            const int lane = block % (numBeatLanes - 1); // never the shaker
            if (block % 3 == 0)
            {
                rig.triggers.push({ t - 50, 0.7, 4000.0, lane }); // late: due at the block's start
                rig.triggers.push({ t + 10, 0.5, 4000.0, laneHat });
                rig.triggers.push({ t + 10, 0.9, 4000.0, laneOpen });
                rig.triggers.push({ t + 10, 1.0, 4000.0, lane });
                rig.triggers.push({ t + 299, 0.8, 4000.0, 11 });
                rig.triggers.push({ t + 400, 0.6, 4000.0, laneKick }); // in the next block
            }
            const int done = rig.drums.render(rig.settings, 0.2, rig.triggers, t, 300, ch);
            EXPECT_EQ(done, 300);
            for (int c = 0; c < Drums::numChannels; ++c)
                out.insert(out.end(), ch[c], ch[c] + 300);
            t += 300;
        }
        return out;
    };
    const auto lanes = render(false), samples = render(true);
    EXPECT_GT(peakAbs(lanes, 0, lanes.size()), 0.1);
    EXPECT_EQ(lanes, samples);
}
