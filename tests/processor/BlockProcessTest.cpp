// Block processing as a host drives it: the play head in its several forms and the incoming MIDI
// clock reaching the step clock, the same MIDI at every block size, bypass, keyboard play and
// root input. The step clock's own timing is tested on its own (SequencerTest.cpp).
#include "processor/HostPosition.h"
#include "support/BlockHarness.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <optional>

using talvek::test::BlockHarness;
using talvek::test::describe;
using talvek::test::MidiEvent;

namespace
{
constexpr double sr = 48000.0;
constexpr juce::int64 stepAt120 = 6000; // samples per sixteenth at 120 BPM and 48 kHz

// A processor whose every acid step plays one unslid note, so each step shows as a note-on on
// channel 1 at the step's time.
struct StepProbe
{
    TalvekProcessor proc;
    BlockHarness h { proc, sr };

    StepProbe()
    {
        h.set("slide", 0.0f);
        h.set("dubOn", 0.0f);
        h.set("bassOn", 0.0f);
        proc.internalBpm = 120.0f;
        proc.engine.rng = 4242;
        h.fixPattern(7, true);
    }
};

std::vector<juce::int64> multiples(juce::int64 first, juce::int64 step, int count)
{
    std::vector<juce::int64> r;
    for (int i = 0; i < count; ++i)
        r.push_back(first + step * i);
    return r;
}

// The timeline of the block-size test: tempo, a regeneration, a length change, the Repeat pad,
// a stop and a restart, with the drums, the chords, the sub, the second acid line and the
// controllers all sending.
std::vector<MidiEvent> renderTimeline(int block)
{
    TalvekProcessor proc;
    BlockHarness h(proc, sr);
    proc.engine.rng = 99;
    h.fixPattern(12345, false);
    h.set("beatOn", 1.0f);
    h.set("acid2On", 1.0f);
    h.set("padLevel", 0.5f);
    h.set("ccOut", 1.0f);
    h.set("lfo1Depth", 0.7f);
    h.set("swing", 0.3f);
    h.set("jitter", 0.4f);
    h.set("trigger", 3.0f);
    proc.internalBpm = 131.0f;

    h.runTo(70000, block);
    proc.doAction(actRegen);
    h.runTo(150000, block);
    h.set("steps", 12.0f);
    h.runTo(200000, block);
    proc.pageMomentary[2] = true;
    h.runTo(260000, block);
    proc.pageMomentary[2] = false;
    proc.internalBpm = 97.0f;
    h.runTo(320000, block);
    proc.sequencer.requestPlay(false);
    h.runTo(340000, block);
    proc.sequencer.requestPlay(true);
    h.runTo(420000, block);
    return h.out;
}
} // namespace

TEST(BlockProcess, TheSameTimelineGivesTheSameMidiAtEveryBlockSize)
{
    const auto reference = renderTimeline(512);
    ASSERT_GT(reference.size(), 200u);
    for (int block : { 1, 7, 64, 8192 })
    {
        const auto got = renderTimeline(block);
        ASSERT_EQ(got.size(), reference.size()) << "block " << block;
        for (size_t i = 0; i < got.size(); ++i)
            ASSERT_EQ(got[i], reference[i]) << "block " << block << " event " << i << ": " << describe(got[i])
                                            << " vs " << describe(reference[i]);
    }
}

TEST(BlockProcess, HostPlayHeadCases)
{
    struct Case
    {
        const char* name;
        bool head;
        std::optional<double> bpm;
        bool ppq, samples, playing;
        double ppqAtZero;
        std::optional<std::vector<juce::int64>> expected; // note-on times over 24000 samples
        float effectiveBpm;
    };
    const Case cases[] = {
        // The internal clock at its own tempo, with no play head to ask.
        { "no play head", false, std::nullopt, false, false, true, 0.0, multiples(0, 6000, 4), 120.0f },
        { "tempo and quarter notes", true, 120.0, true, true, true, 0.0, multiples(0, 6000, 4), 120.0f },
        // JUCE's LV2 wrapper: the position comes from the sample time alone.
        { "tempo and samples only", true, 120.0, false, true, true, 0.0, multiples(0, 6000, 4), 120.0f },
        // A tempo alone: the internal clock at that tempo, not the first step once a block.
        { "tempo without any position", true, 120.0, false, false, true, 0.0, multiples(0, 6000, 4), 120.0f },
        { "just before a beat", true, 120.0, true, true, true, 0.9999999, multiples(0, 6000, 4), 120.0f },
        { "host stopped", true, 120.0, true, true, false, 0.0, std::vector<juce::int64> {}, 120.0f },
        { "no tempo: internal clock", true, std::nullopt, true, true, true, 0.0, multiples(0, 6000, 4), 120.0f },
        { "slow host", true, 10.0, true, true, true, 0.0, std::nullopt, 20.0f },
        { "fast host", true, 500.0, true, true, true, 0.0, std::nullopt, 400.0f },
    };
    for (const auto& c : cases)
    {
        StepProbe p;
        p.h.head.bpm = c.bpm;
        p.h.head.givesPpq = c.ppq;
        p.h.head.givesSamples = c.samples;
        p.h.head.playing = c.playing;
        p.h.head.ppqAtZero = c.ppqAtZero;
        p.h.useHead(c.head);
        p.h.runFor(24000, 256);
        if (c.expected)
        {
            EXPECT_EQ(p.h.onTimes(1), *c.expected) << c.name;
        }
        EXPECT_FLOAT_EQ(p.proc.effectiveBpm.load(), c.effectiveBpm) << c.name;
    }
}

TEST(BlockProcess, AHostBypassEndsEverySoundingNoteOnceAndStaysSilent)
{
    StepProbe p;
    p.h.set("gate", 1.0f);
    p.h.set("dubOn", 1.0f);
    p.h.set("padLevel", 0.5f);
    p.h.runTo(5 * stepAt120 + 300, 512);
    p.h.bypassed = true;
    p.h.runFor(4 * stepAt120, 512);
    std::map<std::pair<int, int>, int> balance;
    for (const auto& e : p.h.out)
        if (e.isNoteOn() || e.isNoteOff())
            balance[{ e.channel(), e.number() }] += e.isNoteOn() ? 1 : -1;
    for (const auto& [note, b] : balance)
        EXPECT_EQ(b, 0) << "channel " << note.first << " note " << note.second;
    const size_t afterFirstBypassedBlock = p.h.out.size();
    p.h.runFor(2048, 512);
    EXPECT_EQ(p.h.out.size(), afterFirstBypassedBlock) << "nothing more goes out while bypassed";

    // Back from bypass, playback goes on.
    p.h.bypassed = false;
    p.h.runFor(4 * stepAt120, 512);
    EXPECT_GT(p.h.out.size(), afterFirstBypassedBlock);
}

TEST(BlockProcess, IncomingMidiClockStartsTicksAndStopsTheTransportInStandalone)
{
    const ScopedWrapperType standalone(juce::AudioProcessor::wrapperType_Standalone);
    StepProbe p;
    p.proc.sequencer.requestPlay(true);
    p.h.set("clockMode", 1.0f);
    p.h.runFor(4000, 512);
    EXPECT_FALSE(p.proc.sequencer.isRunning()) << "no clock, no transport";

    const juce::int64 start = 10000;
    p.h.input(start, juce::MidiMessage::midiStart());
    for (int k = 0; k < 20; ++k)
        p.h.input(start + 10 + 1000 * k, juce::MidiMessage::midiClock());
    p.h.runTo(start + 20000, 300);
    // Ticks 1, 7 and 13 after the Start play steps; 24 ticks a quarter note at 1000 samples.
    EXPECT_EQ(p.h.onTimes(1), std::vector<juce::int64>({ start + 10, start + 6010, start + 12010, start + 18010 }));
    EXPECT_NEAR(p.proc.effectiveBpm.load(), 120.0f, 1e-3);
    EXPECT_TRUE(p.proc.sequencer.clockRunning());

    p.h.input(p.h.now + 5, juce::MidiMessage::midiStop());
    p.h.runFor(300, 300);
    EXPECT_FALSE(p.proc.sequencer.clockRunning());
    EXPECT_FALSE(p.proc.sequencer.isRunning());
}

// What a clock master sends, and a DAW's transport starting with a root key, against the acid
// notes due: every step of the probe's pattern plays one note, so each note-on shows which step
// played and in which key, and every note ends within its step.
TEST(BlockProcess, AClockMastersStartStopContinueAndARootAtTheStartPlayTheNotesDue)
{
    using M = juce::MidiMessage;
    struct In
    {
        juce::int64 time;
        M message;
    };
    struct Due
    {
        juce::int64 time;
        int step;
        int root;
    };
    struct Case
    {
        const char* name;
        bool clock;             // standalone with the clock input; else a play head at 120 BPM
        juce::int64 headStart;  // where the play head starts playing, at quarter note 0
        std::vector<In> input;
        std::vector<Due> due;
    };
    const int A = 9, E = 4; // the default root and the key of note 64
    // 120 BPM: a tick every 1000 samples, a step every sixth.
    auto ticks = [](std::vector<In> v, juce::int64 first, int count) {
        for (int k = 0; k < count; ++k)
            v.push_back({ first + 1000 * k, M::midiClock() });
        return v;
    };
    auto plus = [](std::vector<In> a, const std::vector<In>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    auto steps = [](juce::int64 time, int first, int count, int root, std::vector<Due> v = {}) {
        for (int i = 0; i < count; ++i)
            v.push_back({ time + stepAt120 * i, (first + i) % 16, root });
        return v;
    };
    const auto run10 = ticks({ { 1000, M::midiStart() } }, 1000, 60); // steps 0..9
    const auto run4 = ticks({ { 1000, M::midiStart() } }, 1000, 24);  // steps 0..3
    const M keyE = M::noteOn(1, 64, juce::uint8(100));
    const juce::int64 headAt = 47 * 512; // a block start
    const Case cases[] = {
        { "a Start", true, 0, ticks({ { 1000, M::midiStart() } }, 1000, 13), steps(1000, 0, 3, A) },
        { "a Start while running begins again at step 0", true, 0,
          ticks(plus(run10, { { 61000, M::midiStart() } }), 61000, 13), steps(61000, 0, 3, A, steps(1000, 0, 10, A)) },
        { "a Stop and a Start in one block", true, 0,
          ticks(plus(run10, { { 61000, M::midiStop() }, { 61000, M::midiStart() } }), 61000, 13),
          steps(61000, 0, 3, A, steps(1000, 0, 10, A)) },
        { "a Continue after a pause resumes with the step due", true, 0,
          ticks(plus(run4, { { 24500, M::midiStop() }, { 48000, M::midiContinue() } }), 48000, 13),
          steps(48000, 4, 3, A, steps(1000, 0, 4, A)) },
        { "a Song Position Pointer names the step a Continue plays", true, 0,
          ticks(plus(run4, { { 24500, M::midiStop() }, { 30000, M::songPositionPointer(9) },
                             { 48000, M::midiContinue() } }),
                48000, 13),
          steps(48000, 9, 3, A, steps(1000, 0, 4, A)) },
        { "a root key with the Start", true, 0, ticks({ { 1000, M::midiStart() }, { 1000, keyE } }, 1000, 13),
          steps(1000, 0, 3, E) },
        { "a root key with a Start while running", true, 0,
          ticks(plus(run10, { { 61000, M::midiStart() }, { 61000, keyE } }), 61000, 13),
          steps(61000, 0, 3, E, steps(1000, 0, 10, A)) },
        { "a play head starting with a root key", false, headAt, { { headAt, keyE } }, steps(headAt, 0, 3, E) },
        { "a root key while running waits for the pattern start", false, 0, { { 2 * stepAt120 + 10, keyE } },
          steps(16 * stepAt120, 0, 2, E, steps(0, 0, 16, A)) },
    };

    // The pattern's notes at the default root, one a step.
    std::vector<int> notes;
    {
        StepProbe ref;
        ref.h.runFor(16 * stepAt120, 512);
        for (const auto& e : ref.h.onsOf(1))
            notes.push_back(e.number());
        ASSERT_EQ(notes.size(), 16u);
    }

    for (const auto& c : cases)
    {
        std::optional<ScopedWrapperType> standalone;
        if (c.clock)
            standalone.emplace(juce::AudioProcessor::wrapperType_Standalone);
        StepProbe p;
        p.h.set("rootIn", 1.0f);
        if (c.clock)
        {
            p.proc.sequencer.requestPlay(true);
            p.h.set("clockMode", 1.0f);
        }
        else
        {
            p.h.head.bpm = 120.0;
            p.h.head.playing = c.headStart == 0;
            p.h.head.ppqAtZero = -double(c.headStart) / double(4 * stepAt120); // quarter notes
            p.h.useHead(true);
        }
        for (const auto& in : c.input)
            p.h.input(in.time, in.message);
        if (c.headStart > 0)
        {
            p.h.runTo(c.headStart, 512);
            p.h.head.playing = true;
        }
        p.h.runTo(c.due.back().time + stepAt120, 512); // up to the step after the last due

        std::vector<std::pair<juce::int64, int>> want, got;
        for (const auto& d : c.due)
            want.push_back({ d.time, notes[size_t(d.step)] + d.root - A });
        for (const auto& e : p.h.onsOf(1))
            got.push_back({ e.time, e.number() });
        EXPECT_EQ(got, want) << c.name;
        // Each note ends within its step: a pause is never measured as one tick.
        for (size_t i = 0; i < p.h.out.size(); ++i)
        {
            const auto& on = p.h.out[i];
            if (!on.isNoteOn() || on.channel() != 1)
                continue;
            juce::int64 length = -1;
            for (size_t j = i + 1; j < p.h.out.size() && length < 0; ++j)
                if (p.h.out[j].isNoteOff() && p.h.out[j].channel() == 1 && p.h.out[j].number() == on.number())
                    length = p.h.out[j].time - on.time;
            EXPECT_GT(length, 0) << c.name << ", note at " << on.time;
            EXPECT_LE(length, stepAt120) << c.name << ", note at " << on.time;
        }
    }
}

// In clock-thru mode a device behind this one hears the master's position with its clock.
TEST(BlockProcess, ClockThruPassesTheSongPositionOn)
{
    const ScopedWrapperType standalone(juce::AudioProcessor::wrapperType_Standalone);
    StepProbe p;
    p.h.set("clockMode", 3.0f);
    p.h.input(100, juce::MidiMessage::songPositionPointer(300));
    p.h.input(200, juce::MidiMessage::midiContinue());
    p.h.processOne(512);
    std::vector<std::vector<juce::uint8>> thru;
    for (const auto meta : p.proc.midiOut.thru())
        thru.emplace_back(meta.data, meta.data + meta.numBytes);
    const std::vector<std::vector<juce::uint8>> want { { 0xF2, 300 % 128, 300 / 128 }, { 0xFB } };
    EXPECT_EQ(thru, want);
}

TEST(BlockProcess, TheClockInputIsIgnoredInAPluginHost)
{
    StepProbe p;
    p.h.set("clockMode", 1.0f);
    p.h.input(10, juce::MidiMessage::midiStop());
    p.h.runFor(12000, 512);
    EXPECT_TRUE(p.proc.sequencer.isRunning());
    EXPECT_EQ(p.h.onTimes(1).size(), 2u);
}

TEST(BlockProcess, KeyboardPlayStopsTheSequencerAndPlaysALastNotePriorityLine)
{
    StepProbe p;
    p.h.set("gate", 1.0f);
    p.h.runFor(3 * stepAt120 + 100, 512);
    ASSERT_TRUE(p.proc.sequencer.isRunning());
    p.h.set("midiPlay", 1.0f);
    p.h.processOne(64);
    EXPECT_FALSE(p.proc.sequencer.isRunning());
    for (int note = 0; note < 128; ++note)
        EXPECT_FALSE(p.proc.midiOut.isSounding(1, note)) << "the sequencer's notes end, note " << note;
    EXPECT_FALSE(p.h.onTimes(1).empty());

    auto hz = [](int note) { return 440.0 * std::exp2((note - 69) / 12.0); };
    auto& acid = p.proc.synth.acid;
    const juce::int64 t0 = p.h.now;
    p.h.input(t0, juce::MidiMessage::noteOn(1, 60, juce::uint8(110)));
    p.h.input(t0 + 100, juce::MidiMessage::noteOn(1, 64, juce::uint8(90)));
    p.h.runFor(200, 64);
    EXPECT_NEAR(acid.targetPitch, hz(64), 1e-6);
    EXPECT_TRUE(acid.gliding) << "a second held key slides";

    p.h.input(p.h.now, juce::MidiMessage::noteOff(1, 64));
    p.h.runFor(64, 64);
    EXPECT_NEAR(acid.targetPitch, hz(60), 1e-6) << "legato return to the held key";
    EXPECT_TRUE(acid.gliding);
    EXPECT_LT(acid.ampTarget, 0.8) << "without accent (an accent sets 1)";

    // Releasing a key that is not the newest changes nothing.
    p.h.input(p.h.now, juce::MidiMessage::noteOn(1, 67, juce::uint8(80)));
    p.h.input(p.h.now + 10, juce::MidiMessage::noteOff(1, 60));
    p.h.runFor(64, 64);
    EXPECT_NEAR(acid.targetPitch, hz(67), 1e-6);
    EXPECT_GT(acid.ampTarget, 0.0);
    p.h.input(p.h.now, juce::MidiMessage::noteOff(1, 67));
    p.h.runFor(64, 64);
    EXPECT_EQ(acid.ampTarget, 0.0) << "the last key up ends the note";
    EXPECT_EQ(p.proc.keyInput.heldCount(), 0);
}

TEST(BlockProcess, ChordKeysWithin30msSoundAsOneChord)
{
    struct Case { double gapMs; int voices; };
    for (const Case c : { Case { 20.0, 1 }, Case { 40.0, 2 } })
    {
        StepProbe p;
        p.h.set("midiPlay", 1.0f);
        p.h.runFor(512, 512);
        const juce::int64 t0 = p.h.now + 10;
        p.h.input(t0, juce::MidiMessage::noteOn(2, 60, juce::uint8(100)));
        p.h.input(t0 + juce::int64(c.gapMs * 0.001 * sr), juce::MidiMessage::noteOn(2, 64, juce::uint8(100)));
        p.h.runFor(4096, 512);
        EXPECT_EQ(p.proc.synth.dub.activeCount(), c.voices) << c.gapMs << " ms";
    }
}

TEST(BlockProcess, AMappedNoteIsNotPlayedAsAKey)
{
    StepProbe p;
    p.h.set("midiPlay", 1.0f);
    p.proc.mapState.midiMap[size_t(60 + 2048)] = 256 + actRegen;
    p.h.runFor(512, 512);
    p.h.input(p.h.now, juce::MidiMessage::noteOn(1, 60, juce::uint8(100)));
    p.h.runFor(512, 512);
    EXPECT_EQ(p.proc.keyInput.heldCount(), 0);
}

TEST(BlockProcess, AChannelMessageWithATopBitDataByteIsDropped)
{
    // Bytes 9F D0 40: a note-on whose note byte is not a data byte; 9F alone: a note-on cut
    // short. Neither may reach the MIDI map (whose key it would take past the end), keyboard
    // play or root input.
    for (const bool keyboard : { true, false })
    {
        StepProbe p;
        p.h.set("midiPlay", keyboard ? 1.0f : 0.0f);
        p.h.set("rootIn", 1.0f);
        p.h.runFor(512, 512);
        const juce::uint8 bad[3] = { 0x9F, 0xD0, 0x40 };
        p.h.input(p.h.now, juce::MidiMessage(bad, 3));
        p.h.runFor(512, 512);
        // The same status byte alone: a note-on cut short by the host.
        p.h.inputRaw(p.h.now, { 0x9F });
        p.h.inputRaw(p.h.now, { 0x40, 0x40 }); // a running-status remainder
        p.h.runFor(512, 512);
        EXPECT_EQ(p.proc.keyInput.heldCount(), 0);
        EXPECT_EQ(p.proc.keyInput.pendingRootSlot().load(), -1);
    }
}

TEST(BlockProcess, RootInputWaitsForTheBarWhileRunningAndGoesToTheHostWhenStopped)
{
    StepProbe p;
    p.h.set("rootIn", 1.0f);
    p.h.runFor(2 * stepAt120 + 10, 512);
    p.h.input(p.h.now, juce::MidiMessage::noteOn(1, 62, juce::uint8(100)));
    p.h.runFor(512, 512);
    EXPECT_EQ(p.proc.keyInput.pendingRootSlot().load(), 2);
    p.h.runTo(16 * stepAt120 + 10, 512); // the next pattern start takes it
    EXPECT_EQ(p.proc.keyInput.pendingRootSlot().load(), -1);
    {
        const juce::SpinLock::ScopedLockType lock(p.proc.engineLock);
        EXPECT_EQ(p.proc.readKnobs()[talvek::kRoot], 2.0);
    }

    p.proc.sequencer.requestPlay(false);
    p.h.runFor(512, 512);
    p.h.input(p.h.now, juce::MidiMessage::noteOn(3, 71, juce::uint8(100)));
    p.h.runFor(512, 512);
    ASSERT_GE(p.proc.indices.rootIndex, 0);
    EXPECT_FLOAT_EQ(p.proc.housekeeping.pending(p.proc.indices.rootIndex), 11.0f / 11.0f);
}

TEST(BlockProcess, AStopWithARootStillWaitingHandsItToTheHost)
{
    StepProbe p;
    p.h.set("rootIn", 1.0f);
    p.h.runFor(stepAt120 + 10, 512);
    p.h.input(p.h.now, juce::MidiMessage::noteOn(1, 64, juce::uint8(100)));
    p.h.runFor(512, 512);
    p.proc.sequencer.requestPlay(false);
    p.h.runFor(512, 512);
    EXPECT_EQ(p.proc.keyInput.pendingRootSlot().load(), -1);
    EXPECT_FLOAT_EQ(p.proc.housekeeping.pending(p.proc.indices.rootIndex), 4.0f / 11.0f);
}

TEST(BlockProcess, AZeroSampleBlockDoesNothing)
{
    StepProbe p;
    p.h.runFor(1000, 512);
    const auto pos = p.proc.sequencer.samplePosition();
    const auto step = p.proc.publishedStep.load();
    juce::AudioBuffer<float> empty(2, 0);
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, juce::uint8(100)), 0);
    p.proc.processBlock(empty, midi);
    EXPECT_EQ(p.proc.sequencer.samplePosition(), pos);
    EXPECT_EQ(p.proc.publishedStep.load(), step);
    EXPECT_TRUE(midi.isEmpty());
    p.h.runFor(6000, 512);
    EXPECT_EQ(p.h.onTimes(1), multiples(0, stepAt120, 2));
}

TEST(BlockProcess, ThrowEnvelopesHoldThenFallOver350ms)
{
    StepProbe p;
    p.proc.throwAcidHeld = true;
    p.h.runFor(512, 512);
    EXPECT_EQ(p.proc.throwAcidLevel, 1.0);
    p.proc.throwAcidHeld = false;
    p.h.runFor(juce::int64(0.35 * sr), juce::int64(0.35 * sr / 2));
    EXPECT_NEAR(p.proc.throwAcidLevel, std::exp(-1.0), 1e-9);
    p.proc.pageMomentary[4] = true; // Echo holds the acid and chord throws
    p.h.runFor(64, 64);
    EXPECT_EQ(p.proc.throwDubLevel, 1.0);
    EXPECT_EQ(p.proc.beatThrowLevel, 0.0);
}

TEST(HostPosition, WhatEachKindOfHostGives)
{
    using Info = juce::AudioPlayHead::PositionInfo;
    struct Case
    {
        const char* name;
        Info info;
        bool flagWithoutTempo; // false as for JUCE's VST3 wrapper
        bool sync, hasPosition, transport;
        double ppq;
    };
    auto info = [](std::optional<double> bpm, std::optional<double> ppq, std::optional<juce::int64> samples,
                   bool playing = true) {
        Info i;
        if (bpm)
            i.setBpm(*bpm);
        if (ppq)
            i.setPpqPosition(*ppq);
        if (samples)
            i.setTimeInSamples(*samples);
        i.setIsPlaying(playing);
        return i;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        { "VST3: tempo, quarter notes, samples", info(120.0, 3.5, 84000), false, true, true, true, 3.5 },
        { "LV2: tempo and samples", info(120.0, std::nullopt, 84000), true, true, true, true, 3.5 },
        { "tempo only", info(120.0, std::nullopt, std::nullopt), true, true, false, true, 0.0 },
        { "tempo only, stopped", info(120.0, std::nullopt, std::nullopt, false), false, true, false, true, 0.0 },
        // jalv under a JACK transport without a timebase master: frame and speed, no tempo.
        { "LV2 without tempo: samples", info(std::nullopt, std::nullopt, 84000), true, false, false, true, 0.0 },
        { "LV2 without tempo, stopped", info(std::nullopt, std::nullopt, 0, false), true, false, false, true, 0.0 },
        { "no tempo, quarter notes", info(std::nullopt, 3.5, std::nullopt), true, false, false, true, 0.0 },
        { "no tempo and no position", info(std::nullopt, std::nullopt, std::nullopt, false), true, false, false,
          false, 0.0 },
        { "no tempo, quarter note not a number", info(std::nullopt, nan, std::nullopt), true, false, false, false,
          0.0 },
        // The VST3 wrapper's empty context: time 0, stopped, nothing else.
        { "VST3 without tempo", info(std::nullopt, std::nullopt, 0, false), false, false, false, false, 0.0 },
        { "zero tempo", info(0.0, 3.5, 84000), false, false, false, false, 0.0 },
        { "tempo not a number", info(nan, 3.5, 84000), false, false, false, false, 0.0 },
        { "position not a number falls back to samples", info(120.0, nan, 84000), true, true, true, true, 3.5 },
    };
    for (const auto& c : cases)
    {
        const auto h = talvek::hostPosition(c.info, 48000.0, c.flagWithoutTempo);
        EXPECT_EQ(h.sync, c.sync) << c.name;
        EXPECT_EQ(h.hasPosition, c.hasPosition) << c.name;
        EXPECT_EQ(h.transport, c.transport) << c.name;
        EXPECT_EQ(h.playing, c.info.getIsPlaying()) << c.name;
        EXPECT_DOUBLE_EQ(h.ppq, c.ppq) << c.name;
    }
}
