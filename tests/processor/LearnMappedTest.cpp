// MIDI learn on the processor, as a host's MIDI input reaches it: what a bound controller or note
// does to each kind of parameter, to actions, slots and throws, and a learn from the page's arm
// through block processing to the timer's commit, on the processor's own clock.
#include "state/JsonText.h"
#include "support/BlockHarness.h"
#include "support/LearnProbeScenes.h"

#include <gtest/gtest.h>

#include <cmath>

using talvek::test::BlockHarness;

namespace
{
constexpr double sr = 48000.0;

struct LearnRig
{
    TalvekProcessor proc;
    BlockHarness h { proc, sr };
    juce::uint32 now = 5000;

    LearnRig()
    {
        proc.msClock = [this] { return now; };
        proc.sequencer.requestPlay(false); // stopped: slots and actions act at once
        h.runFor(512, 512);
    }
    // Sends messages in the next block, then runs the timer once.
    void send(std::initializer_list<juce::MidiMessage> messages)
    {
        for (const auto& m : messages)
            h.input(h.now, m);
        h.runFor(64, 64);
        proc.timerCallback();
    }
    float normalised(const char* id) { return proc.parameters.getParameter(id)->getValue(); }
    float plain(const char* id)
    {
        auto* p = proc.parameters.getParameter(id);
        return p->convertFrom0to1(p->getValue());
    }
    void bind(int key, const char* target, int kind = talvek::kindAbsolute)
    {
        proc.mapState.midiMap[size_t(key)] = proc.targetCode(target) + kind * talvek::kindStride;
    }
};

juce::MidiMessage cc(int number, int value, int channel = 1)
{
    return juce::MidiMessage::controllerEvent(channel, number, value);
}
} // namespace

TEST(LearnMapped, AParameterMovesByItsKindTheKeysKindAndTheValue)
{
    constexpr float none = -1.0f;
    struct Case
    {
        const char* id;
        float start;     // plain
        int kind;        // key kind
        bool controller; // else a note press
        int value;
        float expected;  // plain, or none: nothing pending
    };
    const Case cases[] = {
        // "trigger": four choices (Loop, Bar, Beat, Now) picked by where the value falls.
        { "trigger", 0, talvek::kindAbsolute, true, 31, 0 },  { "trigger", 0, talvek::kindAbsolute, true, 32, 1 },
        { "trigger", 2, talvek::kindAbsolute, true, 127, 3 }, { "trigger", 3, talvek::kindAbsolute, false, 100, 0 },
        { "trigger", 1, talvek::kindTwos, true, 1, 2 },       { "trigger", 1, talvek::kindTwos, true, 127, 0 },
        { "trigger", 1, talvek::kindTwos, true, 5, 3 },       { "trigger", 0, talvek::kindTwos, true, 0, none },
        { "trigger", 1, talvek::kindCentred, true, 64, none }, { "trigger", 1, talvek::kindCentred, true, 66, 3 },
        { "trigger", 1, talvek::kindCentred, true, 0, none },  { "trigger", 2, talvek::kindCentred, true, 63, 1 },
        // A switch: the upper half is on; a note flips it.
        { "pumpAcid", 0, talvek::kindAbsolute, true, 63, 0 }, { "pumpAcid", 0, talvek::kindAbsolute, true, 64, 1 },
        { "pumpAcid", 0, talvek::kindAbsolute, false, 1, 1 }, { "pumpAcid", 1, talvek::kindAbsolute, false, 1, 0 },
        // An integer 0..31: snapped to whole numbers, relative moves by whole numbers.
        { "acidOffset", 0, talvek::kindAbsolute, true, 64, 16 }, { "acidOffset", 0, talvek::kindAbsolute, true, 2, 0 },
        { "acidOffset", 0, talvek::kindAbsolute, true, 127, 31 }, { "acidOffset", 4, talvek::kindAbsolute, false, 100, none },
        { "acidOffset", 10, talvek::kindTwos, true, 3, 13 },   { "acidOffset", 10, talvek::kindCentred, true, 60, 6 },
        { "acidOffset", 0, talvek::kindTwos, true, 127, 0 },   { "acidOffset", 30, talvek::kindTwos, true, 5, 31 },
        // A float: value / 127, relative by 1 % a step.
        { "jitter", 0.3f, talvek::kindAbsolute, true, 127, 1 }, { "jitter", 0.3f, talvek::kindAbsolute, true, 0, 0 },
        { "jitter", 0.3f, talvek::kindAbsolute, true, 100, 100.0f / 127.0f },
        { "jitter", 0.3f, talvek::kindAbsolute, false, 100, none },
        { "jitter", 0.5f, talvek::kindTwos, true, 2, 0.52f },  { "jitter", 0.5f, talvek::kindTwos, true, 126, 0.48f },
        { "jitter", 0.05f, talvek::kindCentred, true, 54, 0 }, { "jitter", 0.5f, talvek::kindCentred, true, 64, none },
        { "jitter", 0.99f, talvek::kindCentred, true, 70, 1 },
    };
    TalvekProcessor p;
    p.stopTimer();
    for (const auto& c : cases)
    {
        auto* param = p.parameters.getParameter(c.id);
        ASSERT_NE(param, nullptr) << c.id;
        param->setValueNotifyingHost(param->convertTo0to1(c.start));
        const int index = p.paramIndex(c.id);
        p.housekeeping.setPending(index, -1.0f);
        p.applyMapped(index, c.kind, c.controller, c.value, true);
        const float got = p.housekeeping.pending(index);
        const juce::String name = juce::String(c.id) + " from " + juce::String(c.start) + " kind " + juce::String(c.kind)
                                  + (c.controller ? " cc " : " note ") + juce::String(c.value);
        if (c.expected == none)
            EXPECT_EQ(got, -1.0f) << name;
        else
            EXPECT_NEAR(got, param->convertTo0to1(c.expected), 1e-5f) << name;
    }
}

TEST(LearnMapped, ANoteStepsTheLaunchChoiceOnEachPress)
{
    LearnRig r;
    r.bind(talvek::noteKey(1, 60), "k:trigger");
    EXPECT_EQ(r.plain("trigger"), 0.0f); // Loop
    for (const float expected : { 1.0f, 2.0f, 3.0f, 0.0f }) // Bar, Beat, Now, Loop
    {
        r.send({ juce::MidiMessage::noteOn(1, 60, juce::uint8(100)), juce::MidiMessage::noteOff(1, 60) });
        EXPECT_EQ(r.plain("trigger"), expected);
    }
    // Two presses before the timer runs: the second steps on from the first's pending value.
    r.send({ juce::MidiMessage::noteOn(1, 60, juce::uint8(100)), juce::MidiMessage::noteOn(1, 60, juce::uint8(90)) });
    EXPECT_EQ(r.plain("trigger"), 2.0f);
}

TEST(LearnMapped, ButtonsFireOncePerPressAndThrowsLastWhileHeld)
{
    LearnRig r;
    r.bind(20, "a:lock");
    r.bind(21, "a:throwAcid");
    r.bind(talvek::noteKey(10, 36), "s:2");
    auto locked = [&r] {
        const juce::SpinLock::ScopedLockType lock(r.proc.engineLock);
        return r.proc.engine.lock;
    };
    struct Step
    {
        int value;
        bool locked;
    };
    for (const auto& s : { Step { 127, true }, Step { 127, true }, Step { 90, true }, Step { 0, true },
                           Step { 127, false }, Step { 30, false } })
    {
        r.send({ cc(20, s.value) });
        EXPECT_EQ(locked(), s.locked) << "value " << s.value;
    }

    for (const auto& [value, held] : { std::pair { 100, true }, std::pair { 127, true }, std::pair { 20, false } })
    {
        r.send({ cc(21, value) });
        EXPECT_EQ(r.proc.throwAcidHeld.load(), held) << "value " << value;
    }

    // A note on a slot toggles it: the first press saves, the next recalls.
    EXPECT_FALSE(r.proc.engine.slots[2].used);
    r.send({ juce::MidiMessage::noteOn(10, 36, juce::uint8(100)), juce::MidiMessage::noteOff(10, 36) });
    EXPECT_TRUE(r.proc.engine.slots[2].used);
    const auto saved = r.proc.engine.slots[2].seed;
    r.proc.doAction(actRegen);
    r.send({ juce::MidiMessage::noteOn(10, 36, juce::uint8(100)) });
    EXPECT_EQ(r.proc.engine.seed, saved);
}

TEST(LearnMapped, AKnobLearnedFromTheBlockIsCommittedByTheTimerAndActsAfterwards)
{
    LearnRig r;
    const float before = r.normalised("cutoff");
    r.proc.learnEvent("target", "k:cutoff");
    r.send({ cc(74, 41) });
    EXPECT_EQ(r.proc.getMidiMap()["cc|1|74"].toString(), "k:cutoff");
    EXPECT_EQ(r.proc.mapState.lastLearned, "k:cutoff|cc|1|74");
    EXPECT_EQ(r.proc.mapState.learnCounter.load(), 1);
    EXPECT_EQ(r.proc.mapState.mapRevision.load(), 1);
    EXPECT_EQ(r.normalised("cutoff"), before) << "the value that bound the knob does not act";
    r.send({ cc(74, 100) });
    EXPECT_NEAR(r.normalised("cutoff"), 100.0f / 127.0f, 1e-6f);

    // A second source for the same parameter replaces the first.
    r.proc.learnEvent("target", "k:cutoff");
    r.send({ cc(10, 20, 3) });
    EXPECT_EQ(talvek::toJsonLine(r.proc.getMidiMap()), R"({"cc|3|10":"k:cutoff"})");
    EXPECT_EQ(r.proc.mapState.mapRevision.load(), 2);
}

TEST(LearnMapped, AnEncodersSecondValueStepsAndALoneValueTimesOut)
{
    LearnRig r;
    r.proc.learnEvent("target", "k:trigger");
    r.send({ cc(16, 1) });
    EXPECT_EQ(r.proc.mapState.learnCounter.load(), 0);
    r.send({ cc(16, 1) });
    EXPECT_EQ(r.proc.mapState.lastLearned, "k:trigger|r2|1|16");
    EXPECT_EQ(r.plain("trigger"), 1.0f) << "the completing value steps once";

    r.proc.learnEvent("target", "k:jitter");
    r.send({ cc(17, 63) });
    const juce::uint32 start = r.now;
    r.now = start + 299;
    r.proc.timerCallback();
    EXPECT_EQ(r.proc.mapState.learnCounter.load(), 1);
    r.now = start + 300;
    r.proc.timerCallback();
    EXPECT_EQ(r.proc.mapState.learnCounter.load(), 2);
    EXPECT_EQ(r.proc.mapState.lastLearned, "k:jitter|cc|1|17");
    EXPECT_EQ(r.normalised("jitter"), 0.0f) << "a timed-out candidate sets nothing";
}

TEST(LearnMapped, TheLearnOpsArmDisarmAndClear)
{
    LearnRig r;
    r.bind(74, "k:density");
    r.bind(talvek::noteKey(1, 60), "k:density");
    r.bind(75, "k:color");
    r.proc.learnEvent("clear", "k:density");
    EXPECT_EQ(talvek::toJsonLine(r.proc.getMidiMap()), R"({"cc|1|75":"k:color"})");
    EXPECT_EQ(r.proc.mapState.mapRevision.load(), 1);
    for (const auto& [op, target] : { std::pair { "clear", "k:nothing" }, std::pair { "forget", "k:color" } })
    {
        r.proc.learnEvent(op, target);
        EXPECT_EQ(r.proc.mapState.mapRevision.load(), 1) << op << " " << target;
    }

    // A learn target that names nothing, and "off", leave nothing armed: the controller stays
    // what it was.
    for (const auto& [op, target] : { std::pair { "target", "k:nothing" }, std::pair { "off", "k:color" } })
    {
        r.proc.learnEvent("target", "k:color");
        r.proc.learnEvent(op, target);
        r.send({ cc(76, 41) });
        EXPECT_EQ(r.proc.mapState.learnCounter.load(), 0) << op << " " << target;
    }
    // With no target armed an unmapped note-on is still root input.
    r.h.set("rootIn", 1.0f);
    r.send({ juce::MidiMessage::noteOn(1, 67, juce::uint8(100)) });
    EXPECT_NEAR(r.plain("root"), 7.0f, 1e-4f);
}

// The probe measures the learn scenes only if they really learn and play their bindings.
TEST(LearnMapped, TheProbesLearnScenesLearnAndPlayTheirBindings)
{
    const auto scenes = talvek::test::learnProbeScenes();
    ASSERT_EQ(scenes.size(), 2u);
    const auto plain = [](auto&& fn) { fn(); };

    TalvekProcessor learning;
    learning.stopTimer();
    talvek::test::SceneHost a(learning, 48000.0, 512);
    scenes[0].setup(a);
    while (a.now() < 2.0)
        talvek::test::renderBlock(a, scenes[0], plain);
    EXPECT_GE(learning.mapState.learnCounter.load(), 15);
    EXPECT_TRUE(learning.mapState.lastLearned.isNotEmpty());

    TalvekProcessor mapped;
    mapped.stopTimer();
    talvek::test::SceneHost b(mapped, 48000.0, 512);
    scenes[1].setup(b);
    const auto seed = mapped.engine.seed;
    const float cutoff = mapped.parameters.getParameter("cutoff")->getValue();
    while (b.now() < 2.0)
        talvek::test::renderBlock(b, scenes[1], plain);
    EXPECT_NE(mapped.parameters.getParameter("cutoff")->getValue(), cutoff);
    EXPECT_TRUE(mapped.engine.slots[1].used);
    EXPECT_TRUE(mapped.engine.slots[3].used);
    EXPECT_NE(mapped.engine.seed, seed);
}
