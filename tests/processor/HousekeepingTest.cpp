// The timer's hand-over to the host (engine knobs and pending values, each inside its own
// change gesture) and the slot crossfade, driven by calling timerCallback directly as the
// headless host does.

#include "processor/TalvekProcessor.h"

#include "support/PlainParam.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace
{
using talvek::Engine;

// Everything the host hears, in order: 'b' gesture begin, 's' value, 'e' gesture end.
struct HostEar : juce::AudioProcessorListener
{
    struct Event
    {
        char kind;
        int index;
        float value;
    };
    std::vector<Event> events;
    std::function<void(int)> onValue; // runs inside the host notification

    void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float value) override
    {
        events.push_back({ 's', index, value });
        if (onValue)
            onValue(index);
    }
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int index) override
    {
        events.push_back({ 'b', index, 0.0f });
    }
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int index) override
    {
        events.push_back({ 'e', index, 0.0f });
    }

    // Each change as begin, value, end for one parameter; returns the parameters in order.
    std::vector<int> wrappedChanges() const
    {
        std::vector<int> out;
        EXPECT_EQ(events.size() % 3, 0u);
        for (size_t i = 0; i + 2 < events.size(); i += 3)
        {
            const int index = events[i].index;
            EXPECT_EQ(events[i].kind, 'b');
            EXPECT_EQ(events[i + 1].kind, 's');
            EXPECT_EQ(events[i + 2].kind, 'e');
            EXPECT_EQ(events[i + 1].index, index);
            EXPECT_EQ(events[i + 2].index, index);
            out.push_back(index);
        }
        return out;
    }
};

struct Housekeeping : testing::Test
{
    std::unique_ptr<TalvekProcessor> proc = std::make_unique<TalvekProcessor>();
    HostEar ear;

    Housekeeping()
    {
        proc->stopTimer();
        proc->addListener(&ear);
    }
    ~Housekeeping() override { proc->removeListener(&ear); }

    int index(const char* id) const { return proc->paramIndex(id); }
    float value(const char* id) const { return proc->parameters.getParameter(id)->getValue(); }
};
} // namespace

TEST_F(Housekeeping, EngineKnobsReachTheHostOnePerGesture)
{
    talvek::Knobs k = proc->readKnobs();
    k[talvek::kDensity] = 0.8;
    k[talvek::kRoot] = 7;
    k[talvek::kColor] += 1.0e-7; // below what the host can tell apart: not sent
    {
        const juce::SpinLock::ScopedLockType lock(proc->engineLock);
        proc->engine.writePendingKnobs(k);
    }
    proc->timerCallback();

    EXPECT_EQ(ear.wrappedChanges(), (std::vector<int> { index("root"), index("density") }));
    EXPECT_FLOAT_EQ(float(proc->cache.knobParams[talvek::kDensity]->load()), 0.8f);
    EXPECT_EQ(proc->cache.knobParams[talvek::kRoot]->load(), 7.0f);
    EXPECT_FALSE(proc->engine.pendingKnobsPush);
    EXPECT_FALSE(proc->engine.pendingKnobsValid) << "the parameters hold the values now";

    ear.events.clear();
    proc->timerCallback();
    EXPECT_TRUE(ear.events.empty()) << "nothing is sent twice";
}

TEST_F(Housekeeping, KnobsPostedWhileTheHostIsToldWaitForTheNextTick)
{
    talvek::Knobs first = proc->readKnobs();
    first[talvek::kDensity] = 0.2;
    talvek::Knobs second = first;
    second[talvek::kGate] = 0.9;
    proc->engine.writePendingKnobs(first);
    // The audio thread decides again while the timer is telling the host.
    ear.onValue = [&](int) {
        const juce::SpinLock::ScopedLockType lock(proc->engineLock);
        proc->engine.writePendingKnobs(second);
        ear.onValue = nullptr;
    };

    proc->timerCallback();
    EXPECT_TRUE(proc->engine.pendingKnobsValid) << "the newer set stays in force";
    EXPECT_TRUE(proc->engine.pendingKnobsPush);
    EXPECT_EQ(proc->readKnobs(), second);

    ear.events.clear();
    proc->timerCallback();
    EXPECT_EQ(ear.wrappedChanges(), (std::vector<int> { index("gate") }));
    EXPECT_FALSE(proc->engine.pendingKnobsValid);
}

TEST_F(Housekeeping, PendingValuesAreAppliedOnceInIndexOrder)
{
    const float cutoffNow = value("cutoff");
    proc->housekeeping.setPending(index("verb"), 0.75f);
    proc->housekeeping.setPending(index("cutoff"), cutoffNow); // already there: dropped silently
    proc->housekeeping.setPending(index("acidOn"), 0.0f);
    proc->housekeeping.setPending(index("swing"), std::nanf(""));
    proc->housekeeping.setPending(index("reso"), 3.0f); // beyond the range: the top
    const float swingNow = value("swing");

    proc->timerCallback();

    const auto changed = ear.wrappedChanges();
    std::vector<int> expected { index("verb"), index("acidOn"), index("reso") };
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(changed, expected);
    EXPECT_EQ(value("verb"), 0.75f);
    EXPECT_EQ(value("acidOn"), 0.0f);
    EXPECT_EQ(value("reso"), 1.0f);
    EXPECT_EQ(value("swing"), swingNow);
    for (int i = 0; i < TalvekProcessor::maxIndexedParams; ++i)
        ASSERT_EQ(proc->housekeeping.pending(i), -1.0f);

    ear.events.clear();
    proc->timerCallback();
    EXPECT_TRUE(ear.events.empty());
}

namespace
{
// Two stored slots with different patterns, knobs and home records.
struct HousekeepingCrossfade : Housekeeping
{
    HousekeepingCrossfade()
    {
        Engine& e = proc->engine;
        e.rng = 5;
        for (int s : { 1, 4 })
        {
            e.regen(juce::uint32(1000 + s), talvek::defaultKnobs);
            e.ovr.acid[size_t(s)] = 1;
            e.home[0][talvek::fOn] = 0.01 * s;
            talvek::Knobs k = talvek::defaultKnobs;
            k[talvek::kDensity] = 0.1 * s;
            k[talvek::kBassDensity] = 0.05 * s;
            k[talvek::kFeel] = s;
            k[talvek::kRoot] = s + 1;
            e.saveSlot(s, k);
        }
        e.regen(7, talvek::defaultKnobs);
        e.active = -1;
        set(0.0f, 2, 5); // slot 1 and slot 4
        proc->timerCallback(); // the first change is only recorded
        ear.events.clear();
    }

    void set(float x, int a, int b)
    {
        setPlain(proc->parameters, "xfA", float(a));
        setPlain(proc->parameters, "xfB", float(b));
        if (std::isfinite(x))
            setPlain(proc->parameters, "xfade", x);
        else
            proc->cache.xfade->store(x); // what a careless host could leave there
        ear.events.clear();
    }
};
} // namespace

TEST_F(Housekeeping, APendingValueSetTwiceBeforeATickLandsOnceWithTheLaterValue)
{
    const int verb = index("verb");
    proc->housekeeping.setPending(verb, 0.25f);
    proc->housekeeping.setPending(verb, 0.75f);
    proc->housekeeping.setPending(-1, 0.5f); // outside the table: ignored
    proc->housekeeping.setPending(TalvekProcessor::maxIndexedParams, 0.5f);
    EXPECT_EQ(proc->housekeeping.pending(-1), -1.0f);
    EXPECT_EQ(proc->housekeeping.pending(TalvekProcessor::maxIndexedParams), -1.0f);

    proc->timerCallback();
    EXPECT_EQ(ear.wrappedChanges(), std::vector<int>({ verb }));
    EXPECT_EQ(value("verb"), 0.75f);
}

TEST_F(Housekeeping, TheFirstChangeIsOnlyRecorded)
{
    Engine& e = proc->engine;
    e.saveSlot(0, proc->readKnobs());
    e.saveSlot(1, proc->readKnobs());
    setPlain(proc->parameters, "xfA", 1.0f);
    setPlain(proc->parameters, "xfB", 2.0f);
    setPlain(proc->parameters, "xfade", 0.6f);
    const Engine before = e;
    proc->timerCallback();
    EXPECT_EQ(e, before);
    EXPECT_EQ(proc->xfadeMemory.lastXfade.load(), 0.6f);
    EXPECT_EQ(proc->xfadeMemory.lastXfadeA.load(), 0);
    EXPECT_EQ(proc->xfadeMemory.lastXfadeB.load(), 1);
}

TEST_F(HousekeepingCrossfade, BlendsLatentsAndKnobsAndTakesTheRestFromTheNearSlot)
{
    Engine& e = proc->engine;
    const talvek::Slot& a = e.slots[1];
    const talvek::Slot& b = e.slots[4];
    struct Case { float x; bool nearB; };
    for (const Case c : { Case { 0.25f, false }, Case { 0.5f, true }, Case { 0.9f, true }, Case { 0.499f, false },
                          Case { 1.0f, true }, Case { 0.4999f, false } })
    {
        SCOPED_TRACE(c.x);
        const auto gen = e.gen;
        set(c.x, 2, 5);
        proc->timerCallback();
        const double t = double(c.x);
        const talvek::Slot& near = c.nearB ? b : a;
        for (size_t i = 0; i < 32; ++i)
            for (int f = 0; f < talvek::numFields; ++f)
                ASSERT_EQ(e.lat[i][f], a.lat[i][f] + (b.lat[i][f] - a.lat[i][f]) * t);
        EXPECT_EQ(e.seed, near.seed);
        EXPECT_EQ(e.home, near.home);
        EXPECT_EQ(e.homeKnobs, near.homeKnobs);
        EXPECT_EQ(e.ovr, near.ovr);
        EXPECT_EQ(e.homeOvr, near.homeOvr);
        EXPECT_EQ(e.active, c.nearB ? 4 : 1);
        EXPECT_EQ(e.gen, gen) << "no change counters";
        EXPECT_EQ(e.undoCount, 0);

        // The blended knobs are in force for the engine and reached the host in the same tick.
        EXPECT_EQ(e.pendingKnobs[talvek::kDensity], a.knobs[talvek::kDensity] + (b.knobs[talvek::kDensity] - a.knobs[talvek::kDensity]) * t);
        EXPECT_EQ(e.pendingKnobs[talvek::kBassDensity], a.knobs[talvek::kBassDensity] + (b.knobs[talvek::kBassDensity] - a.knobs[talvek::kBassDensity]) * t);
        EXPECT_EQ(e.pendingKnobs[talvek::kFeel], near.knobs[talvek::kFeel]);
        EXPECT_EQ(e.pendingKnobs[talvek::kRoot], near.knobs[talvek::kRoot]);
        EXPECT_FALSE(e.pendingKnobsPush);
        EXPECT_FLOAT_EQ(float(proc->cache.knobParams[talvek::kDensity]->load()), float(e.pendingKnobs[talvek::kDensity]));
        EXPECT_EQ(proc->cache.knobParams[talvek::kRoot]->load(), float(near.knobs[talvek::kRoot]));
    }
}

TEST_F(HousekeepingCrossfade, SmallMovesDoNothingAndASlotChangeReapplies)
{
    Engine& e = proc->engine;
    set(0.3f, 2, 5);
    proc->timerCallback();
    const Engine after = e;

    set(0.3004f, 2, 5); // less than 0.0005: no change
    proc->timerCallback();
    EXPECT_EQ(e, after);
    EXPECT_EQ(proc->xfadeMemory.lastXfade.load(), 0.3f);

    // Same position, other A slot: blended again at once (slot 4 towards slot 4).
    set(0.3004f, 5, 5);
    proc->timerCallback();
    EXPECT_EQ(e.lat, e.slots[4].lat);
    EXPECT_EQ(e.active, 4);
}

TEST_F(HousekeepingCrossfade, EndsARunningMorph)
{
    Engine& e = proc->engine;
    e.morphing = true;
    e.morphTo = e.slots[1].lat;
    set(0.7f, 2, 5);
    proc->timerCallback();
    EXPECT_FALSE(e.morphing);
    EXPECT_EQ(e.active, 4);
}

TEST_F(HousekeepingCrossfade, NoSlotOrAnEmptySlotChangesNothingUntilTheNextChange)
{
    Engine& e = proc->engine;
    struct Case { float x; int a, b; };
    // xfA 0 is "no slot"; slot 6 (xfB 7) is empty; a position that is no number blends nothing.
    for (const Case c : { Case { 0.5f, 0, 5 }, Case { 0.6f, 2, 7 }, Case { std::nanf(""), 2, 5 } })
    {
        const Engine before = e;
        set(c.x, c.a, c.b);
        proc->timerCallback();
        EXPECT_EQ(e, before);
        EXPECT_TRUE(ear.events.empty());
    }

    // Filling slot 6 alone does not retry; the next move of a control does.
    set(0.6f, 2, 7);
    proc->timerCallback();
    e.saveSlot(6, proc->readKnobs());
    e.active = -1;
    proc->timerCallback();
    EXPECT_EQ(e.active, -1);
    set(0.7f, 2, 7);
    proc->timerCallback();
    EXPECT_EQ(e.active, 6);
}

TEST_F(Housekeeping, AnImmediateRecallReachesTheHostOnTheNextTick)
{
    // Slot 3 holds other knobs and drum settings than the host shows; recalling it while
    // stopped hands all of them over in one tick.
    Engine& e = proc->engine;
    talvek::Knobs k = proc->readKnobs();
    k[talvek::kDensity] = 0.15;
    k[talvek::kScale] = 4;
    e.saveSlot(3, k);
    proc->drumSlots.beatSlots[3].filled = true;
    proc->drumSlots.beatSlots[3].pattern = 6;
    proc->drumSlots.beatSlots[3].dens[talvek::laneKick] = 0.4;
    proc->sequencer.setRunning(false);

    proc->doSlot(3, TalvekProcessor::slotRecall);
    proc->timerCallback();

    EXPECT_FLOAT_EQ(proc->cache.knobParams[talvek::kDensity]->load(), 0.15f);
    EXPECT_EQ(proc->cache.knobParams[talvek::kScale]->load(), 4.0f);
    EXPECT_EQ(proc->cache.beatPattern->load(), 6.0f);
    EXPECT_FLOAT_EQ(proc->cache.laneDensityParams[talvek::laneKick]->load(), 0.4f);
    EXPECT_FALSE(e.pendingKnobsValid);
    const auto changed = ear.wrappedChanges();
    for (const char* id : { "density", "scale", "beatPattern", "beatKickDens" })
        EXPECT_EQ(std::count(changed.begin(), changed.end(), index(id)), 1) << id;
}

TEST_F(Housekeeping, TheLastKnobSetWinsWhileAnotherThreadKeepsDeciding)
{
    // The audio thread posts knob sets (and commands) as fast as it can while the timer runs;
    // once it stops, one more tick leaves the host holding the last set and the engine reading
    // the parameters again. A lost push or a valid flag cleared too early would show here.
    constexpr int sets = 3000;
    std::atomic<bool> done { false };
    std::thread audio([&] {
        for (int i = 1; i <= sets; ++i)
        {
            talvek::Knobs k = talvek::defaultKnobs;
            k[talvek::kDensity] = double(i) / sets;
            k[talvek::kGate] = 0.1 + 0.9 * double(i % 7) / 7.0;
            {
                const juce::SpinLock::ScopedLockType lock(proc->engineLock);
                proc->engine.writePendingKnobs(k);
            }
            if (i % 50 == 0)
                proc->doAction(actMutate);
            if (i % 97 == 0)
                proc->doSlot(i % 8, TalvekProcessor::slotToggle);
        }
        done = true;
    });
    while (!done)
        proc->timerCallback();
    audio.join();
    proc->timerCallback();

    EXPECT_FALSE(proc->engine.pendingKnobsValid);
    EXPECT_FALSE(proc->engine.pendingKnobsPush);
    EXPECT_EQ(proc->readKnobs()[talvek::kDensity], 1.0);
    EXPECT_FLOAT_EQ(float(proc->readKnobs()[talvek::kGate]), float(0.1 + 0.9 * double(sets % 7) / 7.0));
}
