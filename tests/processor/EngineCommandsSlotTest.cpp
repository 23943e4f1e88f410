// Slot save, recall, clear and toggle with the drum data that travels with each slot, and
// presets landing at once or waiting for the launch point.

#include "processor/TalvekProcessor.h"

#include "support/PlainParam.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using talvek::Engine;

// The timer is stopped, so timerCallback runs only where a test calls it. The running flag decides
// whether recalls and presets land at once or wait.
std::unique_ptr<TalvekProcessor> processor(bool running)
{
    auto p = std::make_unique<TalvekProcessor>();
    p->stopTimer();
    // A fixed generator state and a fixed seed give every test the same starting engine.
    p->engine.rng = 99;
    p->engine.regen(1001, talvek::defaultKnobs);
    p->sequencer.setRunning(running);
    return p;
}

// Stores a slot with a pattern of its own seed and recognisable knobs and drum data, then puts
// the processor back on another pattern.
void fillSlot(TalvekProcessor& p, int slot, juce::uint32 seed)
{
    Engine& e = p.engine;
    // The pattern has to be generated before saveSlot, which stores whatever the engine holds at
    // that moment.
    e.regen(seed, talvek::defaultKnobs);
    e.ovr.acid[1] = 1;
    talvek::Knobs k = talvek::defaultKnobs;
    // The density tells slots apart: slot 0 gets 0.1 and slot 3 gets 0.4.
    k[talvek::kDensity] = 0.1 * (slot + 1);
    e.saveSlot(slot, k);
    // The drum record is written directly and not through doSlot, so currentBeatSlot keeps its
    // value and a later recall has something to load.
    talvek::BeatSlot& b = p.drumSlots.beatSlots[size_t(slot)];
    b = {};
    b.filled = true;
    // Gives 2 to 5 depending on the slot; slot 3 yields 2 + 3 = 5, the pattern the recall test
    // expects.
    b.pattern = 2 + slot % 4;
    for (size_t lane = 0; lane < 8; ++lane)
    {
        // Each lane gets its own values, so a mix-up of lanes shows. With seed 4242, lane 1 has
        // seed 4243, lane 2 has density 0.1 and lane 4 has length 7.
        b.seeds[lane] = juce::uint32(seed + lane);
        b.dens[lane] = 0.05 * double(lane);
        b.len[lane] = int(lane) + 3;
    }
    b.edits[0] = 1;
    b.rat[0] = 3;
    // Another pattern and no active slot: a recall now has to change the engine visibly, and the
    // filled slot doesn't count as the current one.
    e.regen(5, talvek::defaultKnobs);
    e.active = -1;
}

// Values waiting in housekeeping are in the parameter's 0 to 1 form, so an expected plain value
// has to go through the parameter's own range first.
float normalised(TalvekProcessor& p, const char* id, float plain)
{
    return p.parameters.getParameter(id)->convertTo0to1(plain);
}
} // namespace

TEST(EngineCommandsSlot, SaveStoresThePatternAndTheDrumMachine)
{
    // Saving doesn't wait for a launch point, so the same results are expected stopped and
    // running.
    for (const bool running : { false, true })
    {
        auto proc = processor(running);
        Engine& e = proc->engine;
        e.ovr.dub[4] = -1;
        setPlain(proc->parameters, "density", 0.33f);
        setPlain(proc->parameters, "beatPattern", 5.0f);
        setPlain(proc->parameters, "beatSnareDens", 0.6f);
        proc->beat.len[2] = 7;
        proc->beat.edits[3][9] = 2;
        proc->beat.cond[1][1] = talvek::beatHalfChance;
        proc->beat.rat[4][0] = 3;
        const int undo = e.undoCount;

        proc->doSlot(6, TalvekProcessor::slotSave);

        const talvek::Slot& s = e.slots[6];
        EXPECT_TRUE(s.used);
        EXPECT_EQ(s.seed, e.seed);
        EXPECT_EQ(s.lat, e.lat);
        EXPECT_EQ(s.ovr, e.ovr);
        EXPECT_FLOAT_EQ(float(s.knobs[talvek::kDensity]), 0.33f);
        EXPECT_EQ(e.active, 6);
        EXPECT_EQ(e.undoCount, undo) << "saving makes no undo entry";

        const talvek::BeatSlot& b = proc->drumSlots.beatSlots[6];
        EXPECT_TRUE(b.filled);
        EXPECT_EQ(b.pattern, 5);
        EXPECT_FLOAT_EQ(float(b.dens[talvek::laneSnare]), 0.6f);
        EXPECT_EQ(b.len[2], 7);
        // The live module indexes by lane and step, the slot by one flat number, lane * 16 + step:
        // lane 3, step 9 is entry 57.
        EXPECT_EQ(b.edits[3 * 16 + 9], 2);
        EXPECT_EQ(b.cond[1 * 16 + 1], talvek::beatHalfChance);
        EXPECT_EQ(b.rat[4 * 16], 3);
        // Lane 0, step 5 was never given a ratchet in this test.
        EXPECT_EQ(b.rat[5], 1) << "ratchets are stored at least 1";
        // Marking the saved slot as current tells beatSlotSync that the drums already match it, so
        // the next sync has nothing to load.
        EXPECT_EQ(proc->drumSlots.currentBeatSlot, 6);
    }
}

TEST(EngineCommandsSlot, RecallStoppedAndRunning)
{
    struct Case { bool used, running; };
    for (const Case c : { Case { true, false }, Case { true, true }, Case { false, false }, Case { false, true } })
    {
        SCOPED_TRACE(testing::Message() << "used " << c.used << " running " << c.running);
        auto proc = processor(c.running);
        if (c.used)
            fillSlot(*proc, 3, 4242);
        Engine& e = proc->engine;
        // A different action is already waiting, which shows that a running recall replaces it
        // while an immediate one leaves it alone.
        e.pendingKind = talvek::pendingHome;
        // A full copy by value, so the unused-slot case can compare the whole engine and not just
        // a few fields.
        const Engine before = e;

        proc->doSlot(3, TalvekProcessor::slotRecall);

        if (!c.used)
        {
            EXPECT_EQ(e, before) << "recalling an unused slot does nothing";
            continue;
        }
        if (c.running)
        {
            // While running, the call only records the request. Pattern, undo history and drums
            // stay as they are until the recall is applied.
            EXPECT_EQ(e.pendingKind, talvek::pendingRecall);
            EXPECT_EQ(e.pendingSlot, 3);
            EXPECT_EQ(e.lat, before.lat);
            EXPECT_EQ(e.undoCount, before.undoCount);
            EXPECT_EQ(proc->drumSlots.currentBeatSlot, -1) << "the drums follow when the recall lands";
            continue;
        }
        const talvek::Slot& s = e.slots[3];
        EXPECT_EQ(e.undoCount, before.undoCount + 1);
        // Index 0 is the newest undo entry, here the one the recall just pushed. It must hold the
        // pattern from before the recall, otherwise undo would lead back to the slot itself.
        const auto& u = e.undoRing[size_t(e.undoIndex(0))];
        EXPECT_EQ(u.what, talvek::whatSlot);
        EXPECT_TRUE(u.hasKnobs);
        EXPECT_EQ(u.lat, before.lat);
        EXPECT_EQ(e.seed, s.seed);
        EXPECT_EQ(e.lat, s.lat);
        EXPECT_EQ(e.ovr, s.ovr);
        EXPECT_EQ(e.active, 3);
        // The slot's knobs aren't written to the parameters by the recall; they are left in
        // pendingKnobs, with the flag marking them as ready to be taken over.
        EXPECT_TRUE(e.pendingKnobsValid);
        EXPECT_EQ(e.pendingKnobs, s.knobs);
        EXPECT_EQ(e.pendingKind, talvek::pendingHome) << "an immediate recall leaves the pending action";

        // The slot's drum data is in the drum module and its parameters wait for the timer.
        EXPECT_EQ(proc->drumSlots.currentBeatSlot, 3);
        EXPECT_EQ(proc->beat.seeds[1].load(), 4243u);
        EXPECT_EQ(proc->beat.len[4].load(), 7);
        EXPECT_EQ(proc->beat.edits[0][0].load(), 1);
        EXPECT_EQ(proc->beat.rat[0][0].load(), 3);
        // Pattern and lane densities are parameters, so they wait in housekeeping, unlike the
        // seeds, lengths, edits and ratchets above, which are already in the module.
        EXPECT_EQ(proc->housekeeping.pending(proc->indices.beatPatternIndex), normalised(*proc, "beatPattern", 5.0f));
        EXPECT_FLOAT_EQ(proc->housekeeping.pending(proc->indices.laneDensityIndex[2]), normalised(*proc, "beatOpenDens", 0.1f));
    }
}

TEST(EngineCommandsSlot, RecallAfterALeaveWhileStoppedBringsTheDrumsBack)
{
    // Save slot 2 (the drums are now "from slot 2"), regenerate, edit the drums, recall slot 2:
    // no step ran in between, yet the slot's drum data must return.
    auto proc = processor(false);
    proc->beat.edits[0][0] = 1;
    proc->doSlot(2, TalvekProcessor::slotSave);
    // Regenerating clears the active slot, but without a step no beatSlotSync has run. A recall
    // that only asked whether the current drum slot differs from 2 could skip the load.
    proc->doAction(actRegen);
    EXPECT_EQ(proc->engine.active, -1);
    // The live edit now differs from the stored 1, so only a real load can bring the 1 back.
    proc->beat.edits[0][0] = 0;
    proc->doSlot(2, TalvekProcessor::slotRecall);
    EXPECT_EQ(proc->engine.active, 2);
    EXPECT_EQ(proc->beat.edits[0][0].load(), 1);
}

TEST(EngineCommandsSlot, ClearTheActiveSlotKeepsThePatternPlaying)
{
    auto proc = processor(true);
    fillSlot(*proc, 2, 77);
    fillSlot(*proc, 5, 78);
    Engine& e = proc->engine;
    e.active = 2;
    // A recall of slot 2 is waiting while slot 2 is also active, so clearing it has two references
    // to drop.
    e.pendingKind = talvek::pendingRecall;
    e.pendingSlot = 2;
    const auto lat = e.lat;

    // Clearing a slot that is neither active nor waiting must leave both references alone.
    proc->doSlot(5, TalvekProcessor::slotClear); // not the active one
    EXPECT_FALSE(e.slots[5].used);
    EXPECT_FALSE(proc->drumSlots.beatSlots[5].filled);
    EXPECT_EQ(e.active, 2);
    EXPECT_EQ(e.pendingSlot, 2);

    proc->doSlot(2, TalvekProcessor::slotClear);
    EXPECT_FALSE(e.slots[2].used);
    EXPECT_FALSE(proc->drumSlots.beatSlots[2].filled);
    EXPECT_EQ(e.active, -1);
    // The waiting recall must lose its slot too, or it would point to a slot that holds nothing.
    EXPECT_EQ(e.pendingSlot, -1);
    // Only the stored copy goes; the engine keeps the pattern it is playing.
    EXPECT_EQ(e.lat, lat);
}

TEST(EngineCommandsSlot, ToggleSavesAnEmptySlotAndRecallsAFullOne)
{
    for (const bool running : { false, true })
    {
        auto proc = processor(running);
        Engine& e = proc->engine;
        // The slot is empty, so this saves, and does so at once even while running.
        proc->doSlot(0, TalvekProcessor::slotToggle);
        EXPECT_TRUE(e.slots[0].used);
        EXPECT_EQ(e.slots[0].lat, e.lat);

        // A new pattern makes a wrong second save visible: the slot would then hold the same
        // latents as the engine.
        e.regen(31337, talvek::defaultKnobs);
        const auto other = e.lat;
        proc->doSlot(0, TalvekProcessor::slotToggle);
        EXPECT_NE(e.slots[0].lat, other) << "a full slot is not overwritten";
        if (running)
            EXPECT_EQ(e.pendingKind, talvek::pendingRecall);
        else
            EXPECT_EQ(e.lat, e.slots[0].lat);
    }
}

TEST(EngineCommandsSlot, SlotNumbersAndModesOutsideTheirRangesDoNothing)
{
    auto proc = processor(false);
    fillSlot(*proc, 0, 12);
    const Engine before = proc->engine;
    // Slots run from 0 to 7, so these lie just below, just above and far beyond the range, each
    // tried with every mode.
    for (const int slot : { -1, 8, 1000 })
        for (const int mode : { 0, 1, 2, 3 })
            proc->doSlot(slot, TalvekProcessor::SlotMode(mode));
    // Here the slot is valid and filled, so only the mode can make the call do nothing.
    proc->doSlot(0, TalvekProcessor::SlotMode(7));
    EXPECT_EQ(proc->engine, before);
}

TEST(EngineCommandsSlot, BeatSlotSyncLoadsOnlyWhenTheActiveSlotChanges)
{
    auto proc = processor(true);
    fillSlot(*proc, 1, 500);
    // A reference, so the bad values below go straight into the stored slot.
    talvek::BeatSlot& b = proc->drumSlots.beatSlots[1];
    // Out-of-range values from a damaged file are clamped on the way into the drum module.
    b.len[0] = 40;
    // Flat entry 1 is lane 0, step 1. The 5 is cut to 2, the condition 9 to 7, the length 40 to
    // 16, and the ratchet 0 is raised to 1.
    b.edits[1] = 5;
    b.cond[2] = 9;
    b.rat[3] = 0;
    b.dens[7] = 3.0;
    // NaN fails every ordered comparison, so an ordinary range clamp can let it through; it has to
    // end up as 0.
    b.dens[6] = std::nan("");

    // Setting active directly and then syncing exercises the load alone, without a recall around
    // it.
    proc->engine.active = 1;
    proc->beatSlotSync();
    EXPECT_EQ(proc->drumSlots.currentBeatSlot, 1);
    EXPECT_EQ(proc->beat.len[0].load(), 16);
    EXPECT_EQ(proc->beat.edits[0][1].load(), 2);
    EXPECT_EQ(proc->beat.cond[0][2].load(), 7);
    EXPECT_EQ(proc->beat.rat[0][3].load(), 1);
    EXPECT_EQ(proc->housekeeping.pending(proc->indices.laneDensityIndex[7]), 1.0f);
    EXPECT_EQ(proc->housekeeping.pending(proc->indices.laneDensityIndex[6]), 0.0f);

    // Same active slot: the module's live edits are not overwritten at every step.
    proc->beat.edits[0][1] = 0;
    // -1 means that nothing is waiting. Putting it back makes a second load visible, since that
    // would queue the pattern again.
    proc->housekeeping.setPending(proc->indices.beatPatternIndex, -1.0f);
    proc->beatSlotSync();
    EXPECT_EQ(proc->beat.edits[0][1].load(), 0);
    EXPECT_EQ(proc->housekeeping.pending(proc->indices.beatPatternIndex), -1.0f);

    // An unfilled slot becomes current without touching the module.
    proc->engine.active = 4;
    proc->beatSlotSync();
    // The slot is remembered although it held nothing to load, so the following syncs see no
    // change.
    EXPECT_EQ(proc->drumSlots.currentBeatSlot, 4);
    EXPECT_EQ(proc->beat.edits[0][1].load(), 0);
}

TEST(EngineCommandsSlot, PresetStoppedLandsAtOnceWithItsArmedValues)
{
    auto proc = processor(false);
    Engine& e = proc->engine;
    // An override and an active slot are set beforehand, because a landing preset has to remove
    // both.
    e.ovr.acid[0] = 1;
    e.active = 3;
    const auto cutoff = size_t(proc->paramIndex("cutoff"));
    // Armed values are in the parameter's 0 to 1 form, with -1 for none.
    proc->armedValues[cutoff] = 0.25f;
    proc->armedBeatClear = true;
    proc->armedPending = true;
    proc->beat.edits[2][2] = 1;
    proc->beat.mute = 5;
    proc->beat.drift = 3;
    talvek::Knobs k = talvek::defaultKnobs;
    k[talvek::kDensity] = 0.7;
    const Engine before = e;

    proc->armPreset(123456u, k);

    EXPECT_EQ(e.undoCount, before.undoCount + 1);
    const auto& u = e.undoRing[size_t(e.undoIndex(0))];
    EXPECT_EQ(u.what, talvek::whatPreset);
    EXPECT_TRUE(u.hasKnobs);
    EXPECT_EQ(e.seed, 123456u);
    EXPECT_EQ(e.lat, talvek::makeLatents(123456u));
    // Home and its knobs move along with the preset, so the preset becomes the new reference and
    // not a deviation from the old one.
    EXPECT_EQ(e.home, e.lat);
    EXPECT_EQ(e.homeKnobs, k);
    EXPECT_EQ(e.ovr, talvek::Overrides {});
    EXPECT_EQ(e.active, -1);
    EXPECT_TRUE(e.pendingKnobsValid);
    EXPECT_EQ(e.pendingKnobs, k);

    // The value moves: it now waits in housekeeping, and its armed entry is back at -1 so it can't
    // be handed over twice.
    EXPECT_EQ(proc->housekeeping.pending(int(cutoff)), 0.25f);
    EXPECT_EQ(proc->armedValues[cutoff].load(), -1.0f);
    EXPECT_FALSE(proc->armedPending.load());
    EXPECT_FALSE(proc->armedBeatClear.load());
    // A cleared drum edit is -1 and not 0, since 0 is a value an edit can hold.
    EXPECT_EQ(proc->beat.edits[2][2].load(), -1);
    EXPECT_EQ(proc->beat.mute.load(), 0);
    EXPECT_EQ(proc->beat.drift.load(), 0);
}

TEST(EngineCommandsSlot, PresetWhileRunningKeepsItsArmedValuesUntilItLands)
{
    auto proc = processor(true);
    Engine& e = proc->engine;
    // A slot left over from an earlier request; arming the preset has to reset it to -1.
    e.pendingSlot = 6;
    const auto cutoff = size_t(proc->paramIndex("cutoff"));
    proc->armedValues[cutoff] = 0.25f;
    proc->armedBeatClear = true;
    proc->beat.edits[2][2] = 1;
    talvek::Knobs k = talvek::defaultKnobs;
    k[talvek::kColor] = 0.2;
    const Engine before = e;

    proc->armPreset(654321u, k);
    EXPECT_EQ(e.pendingKind, talvek::pendingPreset);
    EXPECT_EQ(e.presetSeed, 654321u);
    EXPECT_EQ(e.presetKnobs, k);
    // Only one action can wait at a time, so the preset takes the place of the earlier request,
    // slot number included.
    EXPECT_EQ(e.pendingSlot, -1);
    EXPECT_EQ(e.lat, before.lat);
    EXPECT_EQ(e.undoCount, before.undoCount);
    // The test never set this flag, so armPreset itself raised it. It is what marks the armed
    // values as waiting for the preset.
    EXPECT_TRUE(proc->armedPending.load());

    // The timer does not hand armed values over; they wait for the preset.
    proc->timerCallback();
    EXPECT_EQ(proc->armedValues[cutoff].load(), 0.25f);
    EXPECT_EQ(proc->housekeeping.pending(int(cutoff)), -1.0f);
    EXPECT_EQ(proc->beat.edits[2][2].load(), 1);

    // At the launch point the preset lands, then its values follow.
    e.applyPending(proc->readKnobs(), 0, false);
    // Landing takes two calls in this order: applyPending switches the engine to the preset, then
    // this one releases the parameter values and clears the drum edits. Releasing them earlier
    // would change the sound of the old pattern.
    proc->landArmedValues();
    EXPECT_EQ(e.seed, 654321u);
    EXPECT_EQ(proc->housekeeping.pending(int(cutoff)), 0.25f);
    EXPECT_EQ(proc->beat.edits[2][2].load(), -1);
    EXPECT_FALSE(proc->armedPending.load());
}

TEST(EngineCommandsSlot, PresetCanBeGivenTheEnginesOwnKnobs)
{
    // The knob record may alias the engine's: the preset still lands with those values.
    auto proc = processor(false);
    proc->engine.pendingKnobs[talvek::kGate] = 0.8;
    // The expected knobs are a copy, because the call below writes to the very record it is given.
    const talvek::Knobs expected = proc->engine.pendingKnobs;
    proc->armPreset(42u, proc->engine.pendingKnobs);
    EXPECT_EQ(proc->engine.homeKnobs, expected);
    EXPECT_EQ(proc->engine.pendingKnobs, expected);
}
