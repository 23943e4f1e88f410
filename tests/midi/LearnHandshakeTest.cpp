// MIDI learn's capture on its own, with the test's clock: how a controller's first values decide
// between a knob and the two kinds of encoder, the candidate's timeout, notes and action targets,
// a learn that was re-armed meanwhile, and what bound controls ask for outside a learn.
#include "midi/LearnHandshake.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <vector>

using namespace talvek;

namespace
{
constexpr int cutoff = 7;                 // a parameter target
constexpr int regen = actionBase + 1;     // an action target
constexpr int throwAcid = actionBase + 9; // held while the control is

LearnMessage cc(int number, int value, int channel = 1)
{
    return { controllerKey(channel, number), value, true, false };
}
LearnMessage noteOn(int number, int velocity = 100, int channel = 1)
{
    return { noteKey(channel, number), velocity, false, true };
}
LearnMessage noteOff(int number, int channel = 1)
{
    return { noteKey(channel, number), 0, false, false };
}

struct Rig
{
    LearnHandshake learn;
    LearnHandshake::MapEntries map;
    uint32_t now = 1000;

    Rig()
    {
        for (auto& e : map)
            e.store(-1);
    }
    LearnOutcome send(const LearnMessage& m) { return learn.take(m, map, now); }
    // What the timer's stage would commit now: the result word, -1 none.
    int32_t tick()
    {
        learn.expire(now);
        return learn.takeResult();
    }
};
} // namespace

TEST(LearnCapture, AControllersFirstValuesDecideItsKind)
{
    struct Case
    {
        std::vector<int> values;
        int kind;        // the kind learned, -1: still waiting
        bool lastActs;   // the value that completed the learn already moves the parameter
    };
    const Case cases[] = {
        { { 41 }, kindAbsolute, false }, { { 0 }, kindAbsolute, false },  { { 64 }, kindAbsolute, false },
        { { 16 }, kindAbsolute, false }, { { 48 }, kindAbsolute, false }, { { 80 }, kindAbsolute, false },
        { { 112 }, kindAbsolute, false },
        { { 1 }, -1, false },            { { 15 }, -1, false },           { { 49 }, -1, false },
        { { 63 }, -1, false },           { { 65 }, -1, false },           { { 79 }, -1, false },
        { { 113 }, -1, false },          { { 127 }, -1, false },
        { { 1, 1 }, kindTwos, true },    { { 127, 127 }, kindTwos, true }, { { 15, 15 }, kindTwos, true },
        { { 113, 113 }, kindTwos, true }, { { 63, 63 }, kindCentred, true }, { { 65, 65 }, kindCentred, true },
        { { 49, 49 }, kindCentred, true }, { { 79, 79 }, kindCentred, true }, { { 65, 70 }, kindAbsolute, true },
        { { 1, 2 }, kindAbsolute, true }, { { 127, 0 }, kindAbsolute, true },
    };
    for (const auto& c : cases)
    {
        Rig r;
        r.learn.arm(cutoff);
        LearnOutcome last;
        for (const int v : c.values)
            last = r.send(cc(74, v));
        const int32_t word = r.learn.takeResult();
        juce::String name = "values";
        for (const int v : c.values)
            name << " " << v;
        if (c.kind < 0)
        {
            EXPECT_EQ(word, -1) << name;
            EXPECT_EQ(r.learn.learnTarget.load(), cutoff) << name;
            EXPECT_EQ(r.learn.learnCandidate.load(), candidateWord(74, c.values.back())) << name;
            continue;
        }
        EXPECT_EQ(word, learnResultWord(c.kind, cutoff, 74)) << name;
        EXPECT_EQ(r.learn.learnTarget.load(), -1) << name;
        EXPECT_EQ(r.learn.learnCandidate.load(), -1) << name;
        EXPECT_EQ(last.what, c.lastActs ? LearnOutcome::apply : LearnOutcome::nothing) << name;
        if (c.lastActs)
        {
            EXPECT_EQ(last.target, cutoff) << name;
            EXPECT_EQ(last.kind, c.kind) << name;
        }
    }
}

TEST(LearnCapture, ALoneCandidateLearnsAsAKnobAfter300ms)
{
    Rig r;
    r.learn.arm(cutoff);
    r.send(cc(74, 1));
    const uint32_t start = r.now;
    for (const uint32_t wait : { 0u, 150u, 299u })
    {
        r.now = start + wait;
        EXPECT_EQ(r.tick(), -1) << wait << " ms";
    }
    r.now = start + 300;
    EXPECT_EQ(r.tick(), learnResultWord(kindAbsolute, cutoff, 74));
    EXPECT_EQ(r.learn.learnTarget.load(), -1);
    EXPECT_EQ(r.learn.learnCandidate.load(), -1);
    // The encoder's next value is no longer part of the learn.
    EXPECT_EQ(r.send(cc(74, 1)).what, LearnOutcome::unmapped);
    EXPECT_EQ(r.tick(), -1);

    // Across the counter's wrap the wait is the same.
    Rig w;
    w.now = 0xFFFFFF00u;
    w.learn.arm(cutoff);
    w.send(cc(10, 127));
    w.now += 299;
    EXPECT_EQ(w.tick(), -1);
    w.now += 1;
    EXPECT_EQ(w.tick(), learnResultWord(kindAbsolute, cutoff, 10));
}

TEST(LearnCapture, ACandidateBelongsToOneController)
{
    // Another controller's knob value learns that controller; its encoder value takes the
    // candidate's place, and the first one's repeat no longer completes anything.
    Rig r;
    r.learn.arm(cutoff);
    r.send(cc(74, 1));
    r.send(cc(75, 41));
    EXPECT_EQ(r.learn.takeResult(), learnResultWord(kindAbsolute, cutoff, 75));

    Rig s;
    s.learn.arm(cutoff);
    s.send(cc(74, 1));
    s.send(cc(75, 1, 2));
    s.send(cc(74, 1)); // the candidate is the other controller's now: this starts afresh
    EXPECT_EQ(s.learn.takeResult(), -1);
    s.send(cc(74, 1));
    EXPECT_EQ(s.learn.takeResult(), learnResultWord(kindTwos, cutoff, 74));
}

TEST(LearnCapture, NotesAndActionTargetsBindAtOnce)
{
    struct Case
    {
        const char* name;
        int target;
        LearnMessage m;
        int32_t word; // -1: nothing learned
    };
    const Case cases[] = {
        { "note for a parameter", cutoff, noteOn(60, 1), learnResultWord(kindAbsolute, cutoff, noteKey(1, 60)) },
        { "note-off", cutoff, noteOff(60), -1 },
        { "note for a slot", slotBase + 3, noteOn(36, 100, 10), learnResultWord(kindAbsolute, slotBase + 3, noteKey(10, 36)) },
        { "encoder value for an action", regen, cc(20, 1), learnResultWord(kindAbsolute, regen, 20) },
        { "button release for an action", regen, cc(20, 0, 16), learnResultWord(kindAbsolute, regen, controllerKey(16, 20)) },
    };
    for (const auto& c : cases)
    {
        Rig r;
        r.learn.arm(c.target);
        EXPECT_EQ(r.send(c.m).what, LearnOutcome::nothing) << c.name;
        EXPECT_EQ(r.learn.takeResult(), c.word) << c.name;
        EXPECT_EQ(r.learn.learnTarget.load(), c.word < 0 ? c.target : -1) << c.name;
    }
}

TEST(LearnCapture, ArmingAgainDropsALearnInFlight)
{
    Rig r;
    r.learn.arm(cutoff);
    r.send(cc(74, 1));
    r.learn.arm(cutoff + 1); // the page picked another control before the encoder's second value
    EXPECT_EQ(r.learn.learnCandidate.load(), -1);
    r.now += 1000;
    EXPECT_EQ(r.tick(), -1);
    r.send(cc(74, 1));
    EXPECT_EQ(r.learn.takeResult(), -1);
    r.send(cc(74, 1));
    EXPECT_EQ(r.learn.takeResult(), learnResultWord(kindTwos, cutoff + 1, 74));

    // A result the timer has not taken yet is dropped too, and off leaves nothing armed.
    r.learn.arm(cutoff);
    r.send(cc(74, 41));
    r.learn.arm(-1);
    EXPECT_EQ(r.tick(), -1);
    EXPECT_EQ(r.send(cc(74, 41)).what, LearnOutcome::unmapped);
}

TEST(LearnBound, AButtonActsOncePerPressAndAThrowIsHeldWhileItIs)
{
    // A controller 0/127 bound to an action: every message is seen, only the rising ones press.
    Rig r;
    r.map[size_t(controllerKey(1, 20))] = regen;
    r.map[size_t(controllerKey(1, 21))] = throwAcid;
    r.map[size_t(noteKey(1, 60))] = slotBase + 2;
    struct Step
    {
        LearnMessage m;
        LearnOutcome::What what;
        bool pressed;
    };
    const Step steps[] = {
        { cc(20, 127), LearnOutcome::apply, true },      { cc(20, 127), LearnOutcome::apply, false },
        { cc(20, 90), LearnOutcome::apply, false },      { cc(20, 0), LearnOutcome::apply, false },
        { cc(20, 64), LearnOutcome::apply, true },       { cc(20, 63), LearnOutcome::apply, false },
        { cc(21, 100), LearnOutcome::holdThrow, true },  { cc(21, 120), LearnOutcome::nothing, false },
        { cc(21, 10), LearnOutcome::holdThrow, false },  { cc(21, 5), LearnOutcome::nothing, false },
        { noteOn(60), LearnOutcome::apply, true },       { noteOff(60), LearnOutcome::nothing, false },
        { noteOn(61), LearnOutcome::unmapped, true },    { cc(22, 127), LearnOutcome::unmapped, true },
    };
    int i = 0;
    for (const auto& s : steps)
    {
        const auto out = r.send(s.m);
        EXPECT_EQ(out.what, s.what) << "step " << i;
        EXPECT_EQ(out.pressed, s.pressed) << "step " << i;
        ++i;
    }

    // A relative binding keeps its kind; a throw bound to a note is held from on to off.
    r.map[size_t(controllerKey(2, 7))] = cutoff + kindCentred * kindStride;
    const auto rel = r.send(cc(7, 66, 2));
    EXPECT_EQ(rel.what, LearnOutcome::apply);
    EXPECT_EQ(rel.target, cutoff);
    EXPECT_EQ(rel.kind, kindCentred);
    r.map[size_t(noteKey(1, 62))] = throwAcid;
    EXPECT_EQ(r.send(noteOn(62)).what, LearnOutcome::holdThrow);
    const auto up = r.send(noteOff(62));
    EXPECT_EQ(up.what, LearnOutcome::holdThrow);
    EXPECT_FALSE(up.pressed);
}
