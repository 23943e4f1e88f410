/*
 * Builds TalvekProcessor objects directly, without a host, and checks what they report, which bus
 * layouts they take, their state before any audio has run, and how they get through prepare,
 * process and destruction. Every test makes its own processors, so what one test changes on an
 * instance cannot reach the next; only process-wide state such as the static lpOwner is shared.
 * The wrapper type has to be chosen before construction, because the buses and the play request
 * depend on it. Where audio runs, prepareToPlay comes before processBlock. The engine tests at the
 * end follow knob values from the parameters or the engine's home knobs through readKnobs to
 * perfKnobs.
 */
#include "processor/TalvekProcessor.h"

#include "support/Fixtures.h"

#include <gtest/gtest.h>

using juce::AudioChannelSet;

TEST(ProcessorFrame, WhatTheHostSees)
{
    TalvekProcessor proc;
    EXPECT_EQ(proc.getName(), "TALVEK");
    EXPECT_EQ(proc.getTailLengthSeconds(), 0.0);
    EXPECT_TRUE(proc.acceptsMidi());
    EXPECT_TRUE(proc.producesMidi());
    EXPECT_FALSE(proc.isMidiEffect());
    EXPECT_TRUE(proc.hasEditor());
    EXPECT_EQ(proc.getNumPrograms(), 1);
    EXPECT_EQ(proc.getCurrentProgram(), 0);
    EXPECT_EQ(proc.getProgramName(0), "Default"); // hosts list it: never a blank entry
    EXPECT_FALSE(proc.supportsDoublePrecisionProcessing());

    EXPECT_EQ(proc.getBusCount(true), 0);
    // Asserted rather than expected: the lines below dereference output bus 0, and getBus returns
    // null for a bus that does not exist.
    ASSERT_EQ(proc.getBusCount(false), 1);
    // The literal is split because a hex escape takes every hex digit after it: unsplit, the "da"
    // would be read as part of \xad.
    EXPECT_EQ(proc.getBus(false, 0)->getName(), juce::String::fromUTF8("Sa\xc3\xad" "da"));
    EXPECT_EQ(proc.getBus(false, 0)->getCurrentLayout(), AudioChannelSet::stereo());
    EXPECT_TRUE(proc.getBus(false, 0)->isEnabled());
}

TEST(ProcessorFrame, AcceptsMonoOrStereoOutputOnly)
{
    TalvekProcessor proc;
    struct Case { AudioChannelSet out; bool hasOutput; bool ok; };
    const Case cases[] = {
        { AudioChannelSet::stereo(), true, true },         { AudioChannelSet::mono(), true, true },
        { AudioChannelSet::create5point1(), true, false }, { AudioChannelSet::quadraphonic(), true, false },
        { AudioChannelSet::disabled(), true, false },      { {}, false, false },
    };
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        // The last case adds no output bus at all, which differs from the disabled one above it:
        // there a bus exists but has no channels. Both must be refused.
        if (c.hasOutput)
            layout.outputBuses.add(c.out);
        layout.inputBuses.add(AudioChannelSet::stereo()); // the input side is not examined
        EXPECT_EQ(proc.isBusesLayoutSupported(layout), c.ok) << c.out.getDescription();
    }
}

TEST(ProcessorFrame, StandaloneFlagAndPlayRequestFollowTheWrapper)
{
    struct Case { juce::AudioProcessor::WrapperType type; bool standalone; };
    const Case cases[] = {
        { juce::AudioProcessor::wrapperType_Undefined, false }, { juce::AudioProcessor::wrapperType_VST3, false },
        { juce::AudioProcessor::wrapperType_LV2, false },       { juce::AudioProcessor::wrapperType_AudioUnit, false },
        { juce::AudioProcessor::wrapperType_Standalone, true },
    };
    for (const auto& c : cases)
    {
        // Declared before the processor so that the type is already set when the constructor runs;
        // leaving the scope destroys the processor first, then the wrapper setting.
        const ScopedWrapperType wrapper(c.type);
        TalvekProcessor proc;
        EXPECT_EQ(proc.isStandalone, c.standalone) << int(c.type);
        // A plug-in asks to play from construction on, while the standalone application waits for
        // its user.
        EXPECT_EQ(proc.sequencer.playRequested(), !c.standalone) << int(c.type);
        // Only the standalone application has a (stereo) line input.
        ASSERT_EQ(proc.getBusCount(true), c.standalone ? 1 : 0) << int(c.type);
        EXPECT_EQ(proc.getBusCount(false), 1);
        if (c.standalone)
        {
            EXPECT_EQ(proc.getBus(true, 0)->getCurrentLayout(), AudioChannelSet::stereo());
            EXPECT_TRUE(proc.getBus(true, 0)->isEnabled());
            EXPECT_EQ(proc.getTotalNumInputChannels(), 2);
        }
        EXPECT_FALSE(proc.addBus(true)); // never a second input, never one in a plug-in
        EXPECT_FALSE(proc.addBus(false));
    }
}

TEST(ProcessorFrame, StandaloneLineInputTakesMonoStereoOrNothing)
{
    const ScopedWrapperType wrapper(juce::AudioProcessor::wrapperType_Standalone);
    TalvekProcessor proc;
    // Both sides are judged together: a disabled input passes with a mono output, but a good
    // stereo input does not save a quadraphonic output.
    struct Case { AudioChannelSet in, out; bool ok; };
    const Case cases[] = {
        { AudioChannelSet::stereo(), AudioChannelSet::stereo(), true },
        { AudioChannelSet::mono(), AudioChannelSet::stereo(), true },
        { AudioChannelSet::disabled(), AudioChannelSet::mono(), true },
        { AudioChannelSet::create5point1(), AudioChannelSet::stereo(), false },
        { AudioChannelSet::stereo(), AudioChannelSet::quadraphonic(), false },
    };
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add(c.in);
        layout.outputBuses.add(c.out);
        EXPECT_EQ(proc.isBusesLayoutSupported(layout), c.ok) << c.in.getDescription() << " " << c.out.getDescription();
    }
    juce::AudioProcessor::BusesLayout monoIn;
    monoIn.inputBuses.add(AudioChannelSet::mono());
    monoIn.outputBuses.add(AudioChannelSet::stereo());
    // Unlike the queries above, this applies the layout, so the input count falls from the default
    // 2 channels to 1.
    EXPECT_TRUE(proc.setBusesLayout(monoIn));
    EXPECT_EQ(proc.getTotalNumInputChannels(), 1);
}

TEST(ProcessorFrame, InitialSharedState)
{
    TalvekProcessor proc;
    // The loops assert, so a wrong initial value stops the test at its first entry instead of
    // reporting every one.
    for (const auto& v : proc.mapState.midiMap)
        ASSERT_EQ(v.load(), -1);
    for (int i = 0; i < TalvekProcessor::maxIndexedParams; ++i)
        ASSERT_EQ(proc.housekeeping.pending(i), -1.0f);
    for (const auto& v : proc.armedValues)
        ASSERT_EQ(v.load(), -1.0f);
    for (const auto& v : proc.rootSequence.rootSeq)
        ASSERT_EQ(v.load(), -1);
    EXPECT_EQ(proc.learn.learnTarget.load(), -1);
    EXPECT_EQ(proc.learn.learnResult.load(), -1);
    EXPECT_EQ(proc.learn.learnCandidate.load(), -1);
    EXPECT_EQ(proc.mapState.mapRevision.load(), 0);
    EXPECT_EQ(proc.keyInput.pendingRootSlot().load(), -1);
    EXPECT_EQ(proc.publishedStep.load(), -1);
    EXPECT_EQ(proc.internalBpm.load(), 126.0f);
    EXPECT_EQ(proc.effectiveBpm.load(), 126.0f);
    EXPECT_EQ(proc.sampleRate, 44100.0);
    EXPECT_EQ(proc.portSettings.clockPortName, "auto");
    EXPECT_EQ(proc.portSettings.voiceChannels, (std::array<juce::int32, 4> { 1, 2, 3, 6 }));
    EXPECT_EQ(proc.player.jitterState(), 0x9E3779B9u);
    EXPECT_EQ(proc.xfadeMemory.lastXfade.load(), -1.0f);
    EXPECT_EQ(proc.drumSlots.currentBeatSlot, -1);
    EXPECT_EQ(proc.dataFolder.getFileName(), "TALVEK");
    EXPECT_TRUE(proc.recorder.isThreadRunning());
    EXPECT_EQ(proc.recorder.getThreadName(), "TALVEK recorder");
    EXPECT_TRUE(proc.isTimerRunning());
    // The interval is in whole milliseconds: 1000 / 60 = 16.67 is cut to 16, which is really 62.5
    // calls a second.
    EXPECT_EQ(proc.getTimerInterval(), 16); // 60 Hz
    // This is static, so it covers all instances: building a processor must not claim it, and
    // processors destroyed earlier in the same run must not have left their address in it.
    EXPECT_EQ(TalvekProcessor::lpOwner.load(), nullptr);
}

TEST(ProcessorFrame, PrepareWithoutASampleRateFallsBackTo44100)
{
    TalvekProcessor proc;
    proc.prepareToPlay(0.0, 512);
    EXPECT_EQ(proc.sampleRate, 44100.0);
    // The same instance is prepared again, so a real rate must replace the 44100 left by the call
    // without one.
    proc.prepareToPlay(96000.0, 64);
    EXPECT_EQ(proc.sampleRate, 96000.0);
}

TEST(ProcessorFrame, ZeroLengthBlockAndTwoInstances)
{
    TalvekProcessor a, b;
    a.prepareToPlay(48000.0, 256);
    b.prepareToPlay(44100.0, 512);
    juce::AudioBuffer<float> buffer(2, 256);
    juce::MidiBuffer midi;
    for (int i = 0; i < 8; ++i)
    {
        // The size stays the same and reallocation is avoided, so the samples are not cleared: b
        // works in place on what a just wrote, with 256 frames although it was prepared for up to
        // 512.
        buffer.setSize(2, 256, false, false, true);
        a.processBlock(buffer, midi);
        b.processBlock(buffer, midi);
    }
    juce::AudioBuffer<float> empty(2, 0);
    a.processBlock(empty, midi);
    EXPECT_TRUE(midi.isEmpty());
}

TEST(ProcessorFrame, ConstructAndDestroyRepeatedly)
{
    // Threads and timers must start and stop cleanly every time (run under the sanitizers).
    for (int i = 0; i < 20; ++i)
    {
        // Each pass destroys its processor before the next is built, and does so after a processed
        // block, so teardown starts from a prepared state.
        auto proc = std::make_unique<TalvekProcessor>();
        proc->prepareToPlay(48000.0, 128);
        juce::AudioBuffer<float> buffer(2, 128);
        juce::MidiBuffer midi;
        proc->processBlock(buffer, midi);
    }
}

TEST(ProcessorFrame, EditorComesAndGoesWithoutADisplay)
{
    TalvekProcessor proc;
    // The caller owns the editor. Declared after the processor, it is destroyed first, as JUCE
    // requires.
    std::unique_ptr<juce::AudioProcessorEditor> editor(proc.createEditor());
    ASSERT_NE(editor, nullptr);
    EXPECT_GT(editor->getWidth(), 0);
}

TEST(ProcessorEngine, FreshInstanceHasARandomPatternWithTheDefaultKnobs)
{
    TalvekProcessor a, b;
    EXPECT_LT(a.engine.seed, 1000000000u);
    EXPECT_NE(a.engine.seed, b.engine.seed); // seeded from the system's random source
    // The latents follow from the seed alone, so computing them again gives equal values; home
    // starts as the same pattern.
    EXPECT_EQ(a.engine.lat, talvek::makeLatents(a.engine.seed));
    EXPECT_EQ(a.engine.home, a.engine.lat);
    EXPECT_EQ(a.engine.homeKnobs, a.readKnobs());
    EXPECT_EQ(a.engine.active, -1);
    EXPECT_EQ(a.engine.undoCount, 0);
    for (int c : a.engine.gen)
        EXPECT_EQ(c, 1);
    for (const auto& slot : a.engine.slots)
        EXPECT_FALSE(slot.used);
}

TEST(ProcessorEngine, ReadKnobsPrefersTheEnginesPendingKnobs)
{
    TalvekProcessor proc;
    auto* density = proc.parameters.getParameter("density");
    density->setValueNotifyingHost(0.9f);
    // The parameter stores a float and the knobs are doubles, hence the cast and the float
    // comparison.
    EXPECT_FLOAT_EQ(float(proc.readKnobs()[talvek::kDensity]), 0.9f);

    // After going home, before the timer wrote the home knobs to the parameters.
    talvek::Knobs decided = proc.engine.homeKnobs;
    decided[talvek::kDensity] = 0.2;
    proc.engine.homeKnobs = decided;
    // The home knobs must be set before this call, which makes them pending. The density parameter
    // still holds 0.9, so reading 0.2 afterwards shows that the pending knobs win.
    proc.engine.goHome();
    EXPECT_TRUE(proc.engine.pendingKnobsValid);
    EXPECT_EQ(proc.readKnobs(), decided);

    // The played knobs carry the energy macro, the knobs read do not.
    proc.parameters.getParameter("energy")->setValueNotifyingHost(0.0f); // -1
    // At the lowest energy density is scaled by 0.15: 0.2 becomes 0.03 in the played knobs. The
    // check after it shows that readKnobs still gives 0.2, so the macro does not build up from one
    // read to the next.
    EXPECT_NEAR(proc.perfKnobs(proc.readKnobs())[talvek::kDensity], 0.2 * 0.15, 1e-9);
    EXPECT_EQ(proc.readKnobs(), decided);
}
