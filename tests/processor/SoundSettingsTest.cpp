// The block's sound settings as read from the parameters, the LFOs, energy, the Filter pad and
// the throws, and what setParams makes of them.
#include "processor/SoundSettings.h"
#include "processor/TalvekProcessor.h"

#include "support/PlainParam.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
struct ReadSound : ::testing::Test
{
    TalvekProcessor proc;

    void set(const char* id, float plain) { setPlain(proc.parameters, id, plain); }
    const talvek::dsp::SoundParams& read(double bpm = 126.0)
    {
        proc.readSound(bpm);
        return proc.synth.getParams();
    }
};

// Parameter values are stored as floats: compare to float precision.
constexpr double tol = 1e-6;
} // namespace

TEST_F(ReadSound, DefaultsMatchTheRecordsDefaults)
{
    const auto& p = read();
    const talvek::dsp::SoundParams d {};
    EXPECT_NEAR(p.cutoff, d.cutoff, tol);
    EXPECT_NEAR(p.reso, d.reso, tol);
    EXPECT_NEAR(p.acidSend, d.acidSend, tol);
    EXPECT_NEAR(p.fb, d.fb, tol);
    EXPECT_NEAR(p.verbSize, d.verbSize, tol);
    EXPECT_EQ(p.dly, d.dly);
    EXPECT_EQ(p.bassMode, d.bassMode);
    EXPECT_EQ(p.bassStyle, 0);
    EXPECT_TRUE(p.acidOn);
    EXPECT_TRUE(p.dubOn);
    EXPECT_FALSE(p.percOn);
    EXPECT_EQ(p.bpm, 126.0);
}

TEST_F(ReadSound, EnergyTable)
{
    struct Case
    {
        float energy;
        double acidLevel, reso, envmod, acidSend, dubSend, verb, fb, ens, padLevel, cutoff, dubCutoff;
    };
    const Case cases[] = {
        { 0.0f, 0.7, 0.7, 0.55, 0.12, 0.55, 0.3, 0.55, 0.0, 0.0, 0.35, 0.45 },
        { 1.0f, 0.7, 0.82, 0.8, 0.37, 0.8, 0.3, 0.55, 0.0, 0.0, 0.65, 0.75 },
        { -1.0f, 0.3, 0.6, 0.25, 0.42, 0.85, 0.75, 0.7, 0.4, 0.3, 0.05, 0.3 },
        { -0.5f, 0.5, 0.65, 0.4, 0.27, 0.7, 0.525, 0.625, 0.2, 0.15, 0.2, 0.375 },
    };
    for (const auto& c : cases)
    {
        set("energy", c.energy);
        const auto& p = read();
        SCOPED_TRACE(c.energy);
        EXPECT_NEAR(p.acidLevel, c.acidLevel, tol);
        EXPECT_NEAR(p.reso, c.reso, tol);
        EXPECT_NEAR(p.envmod, c.envmod, tol);
        EXPECT_NEAR(p.acidSend, c.acidSend, tol);
        EXPECT_NEAR(p.dubSend, c.dubSend, tol);
        EXPECT_NEAR(p.verb, c.verb, tol);
        EXPECT_NEAR(p.fb, c.fb, tol);
        EXPECT_NEAR(p.ens, c.ens, tol);
        EXPECT_NEAR(p.padLevel, c.padLevel, tol);
        EXPECT_NEAR(p.cutoff, c.cutoff, tol);
        EXPECT_NEAR(p.dubCutoff, c.dubCutoff, tol);
    }
}

TEST_F(ReadSound, EnergyCapsAndFloors)
{
    set("reso", 0.95f);
    set("envmod", 0.9f);
    set("acidSend", 0.9f);
    set("energy", 1.0f);
    auto p = read();
    EXPECT_EQ(p.reso, 1.0);
    EXPECT_EQ(p.envmod, 1.0);
    EXPECT_EQ(p.acidSend, 1.0);

    set("reso", 0.05f);
    set("envmod", 0.1f);
    set("acidLevel", 0.2f);
    set("verb", 0.9f);
    set("energy", -1.0f);
    p = read();
    EXPECT_EQ(p.reso, 0.0);
    EXPECT_EQ(p.envmod, 0.0);
    EXPECT_EQ(p.acidLevel, 0.0);
    EXPECT_EQ(p.verb, 1.0);
}

TEST_F(ReadSound, ThrowTable)
{
    struct Case
    {
        float fb;
        double acidThrow, dubThrow, beatThrow;
        double acidSend, dubSend, feedback, beatSend;
    };
    const Case cases[] = {
        { 0.55f, 1.0, 0.0, 0.0, 1.0, 0.55, 0.85, 0.35 },     // a full acid throw
        { 0.9f, 1.0, 0.0, 0.0, 1.0, 0.55, 0.9, 0.35 },       // never lowers the feedback
        { 0.55f, 0.0, 1.0, 0.0, 0.12, 1.0, 0.85, 0.35 },     // chord throw
        { 0.55f, 0.0, 0.0, 1.0, 0.12, 0.55, 0.85, 1.0 },     // drum throw: drum send and feedback
        { 0.55f, 0.5, 0.0, 0.0, 0.56, 0.55, 0.7, 0.35 },     // half way
    };
    for (const auto& c : cases)
    {
        set("fb", c.fb);
        proc.throwAcidLevel = c.acidThrow;
        proc.throwDubLevel = c.dubThrow;
        proc.beatThrowLevel = c.beatThrow;
        const auto& p = read();
        SCOPED_TRACE(::testing::Message() << c.fb << " " << c.acidThrow << c.dubThrow << c.beatThrow);
        EXPECT_NEAR(p.acidSend, c.acidSend, tol);
        EXPECT_NEAR(p.dubSend, c.dubSend, tol);
        EXPECT_NEAR(p.fb, c.feedback, tol);
        EXPECT_NEAR(proc.beat.settings.send, c.beatSend, tol);
    }
}

TEST_F(ReadSound, LfoOffsetsAndTheFilterPad)
{
    using namespace talvek;
    proc.lfoOffsets[lfoReso] = 0.5f;      // 0.7 + 0.5: clamped at 1
    proc.lfoOffsets[lfoEnvMod] = -0.7f;   // 0.55 - 0.7: clamped at 0
    proc.lfoOffsets[lfoDecay] = 0.1f;
    proc.lfoOffsets[lfoDrive] = -0.1f;
    proc.lfoOffsets[lfoSend] = 0.2f;      // both sends
    proc.lfoOffsets[lfoFeedback] = 0.1f;
    proc.lfoOffsets[lfoTone] = -0.2f;
    proc.lfoOffsets[lfoCutoff] = 0.3f;    // travels with the notes, not in the record
    proc.lfoOffsets[lfoDubCutoff] = 0.3f;
    proc.momentary[5] = true;             // Filter
    const auto& p = read();
    EXPECT_EQ(p.reso, 1.0);
    EXPECT_EQ(p.envmod, 0.0);
    EXPECT_NEAR(p.decay, 0.4, tol);
    EXPECT_NEAR(p.drive, 0.25, tol);
    EXPECT_NEAR(p.acidSend, 0.32, tol);
    EXPECT_NEAR(p.dubSend, 0.75, tol);
    EXPECT_NEAR(p.fb, 0.65, tol);
    EXPECT_NEAR(p.tone, 0.25, tol);
    EXPECT_NEAR(p.cutoff, 0.35 + 0.35, tol);
    EXPECT_NEAR(p.dubCutoff, 0.45 + 0.35, tol);

    proc.lfoOffsets[lfoTone] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_NEAR(read().tone, 0.45, tol); // a broken offset is ignored, never passed on
}

TEST_F(ReadSound, BassModeTable)
{
    struct Case
    {
        int mode, style;
        bool acidOn;
        float acidLevel, bassLevel, bassTone;
        int bassWave;
        double level, tone;
        bool saw;
    };
    const Case cases[] = {
        { 2, 0, true, 0.7f, 0.8f, 0.6f, 1, 0.0, 0.0, false },   // auto, Pedal, acid audible: silent
        { 2, 1, true, 0.7f, 0.8f, 0.6f, 1, 0.8, 0.0, false },   // auto, Offbeat: a plain sine
        { 2, 0, true, 0.04f, 0.8f, 0.6f, 1, 0.8, 0.6, true },   // acid too quiet to count
        { 2, 0, false, 0.7f, 0.8f, 0.6f, 1, 0.8, 0.6, true },   // acid off
        { 1, 0, true, 0.7f, 0.8f, 0.6f, 1, 0.8, 0.6, true },    // on: always plays as set
        { 0, 1, false, 0.7f, 0.8f, 0.6f, 0, 0.0, 0.6, false },  // off
    };
    for (const auto& c : cases)
    {
        set("bassMode", float(c.mode));
        set("bassStyle", float(c.style));
        set("acidOn", c.acidOn ? 1.0f : 0.0f);
        set("acidLevel", c.acidLevel);
        set("bassLevel", c.bassLevel);
        set("bassTone", c.bassTone);
        set("bassWave", float(c.bassWave));
        const auto& p = read();
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " style " << c.style << " acid " << c.acidOn
                                          << " " << c.acidLevel);
        EXPECT_EQ(p.bassMode, c.mode);
        EXPECT_EQ(p.bassStyle, c.style);
        EXPECT_NEAR(proc.synth.subLevel.target, c.level, tol);
        EXPECT_NEAR(proc.synth.sub.toneTarget, c.tone, tol);
        EXPECT_EQ(proc.synth.subSaw, c.saw);
    }
}

TEST_F(ReadSound, DelayTimeFromTheTempo)
{
    struct Case { int dly; double bpm, seconds; };
    const Case cases[] = {
        { 6, 60.0, 3.9 },   // one bar at 60 bpm is 4 s: limited
        { 2, 120.0, 0.5 },  // a beat
        { 0, 120.0, 0.25 }, // an eighth
        { 4, 10.0, 3.9 },   // below 20 bpm counts as 20: 6 s, limited
        { 1, 20.0, 2.25 },  // dotted eighth at 20 bpm
        { 1, 5.0, 2.25 },
    };
    for (const auto& c : cases)
    {
        set("dly", float(c.dly));
        read(c.bpm);
        EXPECT_NEAR(proc.synth.delayTime.target, c.seconds * proc.synth.getSampleRate(), 1e-6)
            << c.dly << " at " << c.bpm;
    }
}

TEST_F(ReadSound, DrumSoundBlock)
{
    struct Case { int root; bool key; double kickHz, rootHz; };
    const Case cases[] = {
        { 9, true, 55.0, 220.0 },         // A: MIDI 33
        { 1, true, 69.2957, 138.5913 },   // C#: MIDI 37
        { 0, true, 65.4064, 130.8128 },   // C: MIDI 36
        { 4, true, 41.2034, 164.8138 },   // E: MIDI 28, the lowest
        { 3, true, 77.7817, 155.5635 },   // D#: MIDI 39, the highest
        { 9, false, 0.0, 220.0 },         // off: the kick follows its tune
    };
    for (const auto& c : cases)
    {
        set("root", float(c.root));
        set("beatKey", c.key ? 1.0f : 0.0f);
        read();
        const auto& b = proc.beat.settings;
        EXPECT_NEAR(b.kickKeyHz, c.kickHz, 1e-3) << c.root;
        EXPECT_NEAR(b.rootHz, c.rootHz, 1e-3) << c.root;
    }

    struct Choice { int index, every, autoFill; };
    const Choice choices[] = { { 0, 1, 0 }, { 1, 2, 4 }, { 2, 4, 8 }, { 3, 8, 16 } };
    for (const auto& c : choices)
    {
        set("every", float(c.index));
        set("beatFillEvery", float(c.index));
        read();
        EXPECT_EQ(proc.beat.settings.every, c.every);
        EXPECT_EQ(proc.beat.settings.autoFill, c.autoFill);
    }

    set("beatOn", 1.0f);
    set("beatPattern", 4.0f);
    set("beatSnare", 0.6f);
    set("beatShakerDens", 0.3f);
    set("beatRumble", 0.25f);
    read();
    const auto& b = proc.beat.settings;
    EXPECT_TRUE(b.on);
    EXPECT_EQ(b.pattern, 4);
    EXPECT_EQ(b.level[talvek::laneKick], 1.0);
    EXPECT_NEAR(b.level[talvek::laneSnare], 0.6, tol);
    EXPECT_NEAR(b.dens[talvek::laneShaker], 0.3, tol);
    EXPECT_NEAR(b.rumble, 0.25, tol);
}

TEST_F(ReadSound, RootComesFromTheEnginesPendingKnobs)
{
    set("root", 0.0f);
    set("beatKey", 1.0f);
    talvek::Knobs decided = proc.readKnobs();
    decided[talvek::kRoot] = 9.0;
    decided[talvek::kBassStyle] = 2.6; // rounds to 3
    proc.engine.pendingKnobs = decided;
    proc.engine.pendingKnobsValid = true;
    read();
    EXPECT_NEAR(proc.beat.settings.kickKeyHz, 55.0, 1e-9);
    EXPECT_EQ(proc.synth.getParams().bassStyle, 3);
}

TEST(RootPitchClass, RoundsAndWraps)
{
    struct Case { double knob; int r; };
    const Case cases[] = { { 0.0, 0 }, { 8.6, 9 }, { 11.4, 11 }, { 11.6, 0 }, { -1.0, 11 }, { 25.0, 1 },
                           { std::nan(""), 0 } };
    for (const auto& c : cases)
        EXPECT_EQ(talvek::rootPitchClass(c.knob), c.r) << c.knob;
}

TEST(ReadSoundPrepare, SampleRateZeroPreparesAt44100)
{
    struct Case { double given, used; };
    const Case cases[] = { { 0.0, 44100.0 }, { -48000.0, 44100.0 }, { 48000.0, 48000.0 }, { 96000.0, 96000.0 } };
    for (const auto& c : cases)
    {
        TalvekProcessor proc;
        proc.prepareToPlay(c.given, 512);
        EXPECT_EQ(proc.sampleRate, c.used);
        EXPECT_EQ(proc.synth.getSampleRate(), c.used);
        EXPECT_TRUE(proc.synth.isPrepared());
        // The delay time was computed for the rate actually used (a dotted eighth at 126 bpm).
        EXPECT_NEAR(proc.synth.delayTime.target, 0.75 * 60.0 / 126.0 * c.used, 1e-6);
        EXPECT_NEAR(proc.synth.delayTime.value, proc.synth.delayTime.target, 1e-6); // snapped
    }
}
