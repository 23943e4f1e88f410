// doAction, stopped and running: what lands at once (with which undo entry) and what waits as
// the engine's pending action.

#include "processor/TalvekProcessor.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using talvek::Engine;

// A processor with a known generator state, one undo entry, a current pattern that has left
// home, and a preset pending in slot 4's name (so a new arming visibly replaces it).
std::unique_ptr<TalvekProcessor> preparedProcessor(bool running)
{
    // Returned by pointer so each table row gets its own processor, with nothing carried over from
    // the row before.
    auto p = std::make_unique<TalvekProcessor>();
    // With the timer stopped, no callback can pass the engine's pending knobs on between an action
    // and the checks on it.
    p->stopTimer();
    Engine& e = p->engine;
    // A fixed generator state makes the next seed predictable: a test draws it from a copy of the
    // engine and expects the action to draw the same one.
    e.rng = 424242;
    // The order matters: pattern 777 goes into the undo ring before 888 replaces it, so a working
    // "back" is recognised by seed 777.
    e.regen(777, talvek::defaultKnobs);
    e.pushUndo(talvek::defaultKnobs, true, talvek::whatHome);
    e.regen(888, talvek::defaultKnobs);
    // Only the current latents change here, not the home ones. Without this, going home would look
    // the same as doing nothing.
    e.lat[3][talvek::fOn] = 0.125; // away from home
    e.pendingKind = talvek::pendingPreset;
    e.pendingSlot = 4;
    p->sequencer.setRunning(running);
    return p;
}

// Compares two patterns over part of their fields: with inLayer true the fields listed for the
// layer, with false all the others. Calling it both ways shows that a layer regeneration replaced
// its own fields and no more. The comparison is exact, since both sides come from the same seed or
// from a plain copy.
bool sameFields(const talvek::Latents& a, const talvek::Latents& b, int layer, bool inLayer)
{
    for (int f = 0; f < talvek::numFields; ++f)
    {
        bool member = false;
        // Only the first layerLen[layer] entries of a layer's row are read as its fields.
        for (int k = 0; k < talvek::layerLen[layer]; ++k)
            member = member || talvek::layerFields[layer][k] == f;
        if (member != inLayer)
            continue;
        for (size_t i = 0; i < size_t(talvek::numSteps); ++i)
            if (a[i][f] != b[i][f])
                return false;
    }
    return true;
}

// What the current latents must look like right after the action, before any pending action is
// applied.
enum class Lat
{
    same,     // current latents untouched
    fresh,    // a whole new pattern from the next seed
    layer,    // the row's layer from the next seed, the rest untouched
    mutated,  // some change
    home,     // back to the home latents
    restored, // the newest undo entry's latents
};

// One action in one transport state with everything expected of it. The fields what and hasKnobs
// are compared only when undoAdded is 1, and layer only for a layer regeneration or an armed
// regeneration.
struct Row
{
    int action;
    bool running;
    int undoAdded; // -1: one entry popped
    int what;
    bool hasKnobs;
    int pending; // expected pending kind; the prepared preset stays when nothing is armed
    int layer;
    Lat lat;
};

// The pending kind set by preparedProcessor. A row expecting it says that the action armed nothing
// and left the waiting preset alone.
constexpr int kept = talvek::pendingPreset;

// Stopped, the regenerations, home and back land at once; running, they only arm a pending action
// and leave latents and undo ring as they were. Mutate and set-home act at once in both states.
// For a layer regeneration the undo entry's what equals the layer number, so actRegenNotes has 2
// in both columns.
const Row rows[] = {
    { actRegen, false, 1, talvek::whatRegen, false, kept, 0, Lat::fresh },
    { actRegen, true, 0, 0, false, talvek::pendingRegen, 0, Lat::same },
    { actMutate, false, 1, talvek::whatMutate, false, kept, 0, Lat::mutated },
    { actMutate, true, 1, talvek::whatMutate, false, kept, 0, Lat::mutated },
    { actHome, false, 1, talvek::whatHome, true, kept, 0, Lat::home },
    { actHome, true, 0, 0, false, talvek::pendingHome, 0, Lat::same },
    { actSetHome, false, 0, 0, false, kept, 0, Lat::same },
    { actSetHome, true, 0, 0, false, kept, 0, Lat::same },
    { actRegenRhythm, false, 1, 1, false, kept, 1, Lat::layer },
    { actRegenRhythm, true, 0, 0, false, talvek::pendingRegen, 1, Lat::same },
    { actRegenNotes, false, 1, 2, false, kept, 2, Lat::layer },
    { actRegenNotes, true, 0, 0, false, talvek::pendingRegen, 2, Lat::same },
    { actRegenDub, false, 1, 3, false, kept, 3, Lat::layer },
    { actRegenDub, true, 0, 0, false, talvek::pendingRegen, 3, Lat::same },
    { actRegenDubRhythm, false, 1, 4, false, kept, 4, Lat::layer },
    { actRegenDubRhythm, true, 0, 0, false, talvek::pendingRegen, 4, Lat::same },
    { actRegenDubChords, false, 1, 5, false, kept, 5, Lat::layer },
    { actRegenDubChords, true, 0, 0, false, talvek::pendingRegen, 5, Lat::same },
    { actBack, false, -1, 0, false, kept, 0, Lat::restored },
    { actBack, true, 0, 0, false, talvek::pendingUndo, 0, Lat::same },
    { actRegenPerc, false, 1, 6, false, kept, 6, Lat::layer },
    { actRegenPerc, true, 0, 0, false, talvek::pendingRegen, 6, Lat::same },
    { actRegenAcid2, false, 1, 7, false, kept, 7, Lat::layer },
    { actRegenAcid2, true, 0, 0, false, talvek::pendingRegen, 7, Lat::same },
};
} // namespace

TEST(EngineCommandsAction, EveryPatternActionStoppedAndRunning)
{
    for (const Row& r : rows)
    {
        SCOPED_TRACE(testing::Message() << "action " << r.action << (r.running ? " running" : " stopped"));
        auto proc = preparedProcessor(r.running);
        Engine& e = proc->engine;
        const Engine before = e;
        // The seed is drawn from a second copy, so neither the engine under test nor the reference
        // copy moves its generator on.
        Engine draws = before;
        const juce::uint32 nextSeed = draws.newSeed();
        // Read before the action, because going home leaves the home knobs pending in the engine,
        // while the undo entry must hold the knobs in force until then.
        const talvek::Knobs knobs = proc->readKnobs();

        proc->doAction(r.action);

        const int undoBefore = before.undoCount;
        EXPECT_EQ(e.undoCount, undoBefore + r.undoAdded);
        if (r.undoAdded == 1)
        {
            // Index 0 is the newest entry. It must describe the state before the action: seed 888
            // with the edited step, not the new pattern.
            const talvek::UndoEntry& u = e.undoRing[size_t(e.undoIndex(0))];
            EXPECT_EQ(u.what, r.what);
            EXPECT_EQ(u.hasKnobs, r.hasKnobs);
            EXPECT_EQ(u.lat, before.lat);
            EXPECT_EQ(u.seed, before.seed);
            EXPECT_EQ(u.knobs, knobs);
        }

        EXPECT_EQ(e.pendingKind, r.pending);
        // Arming replaces the prepared preset completely, so its slot 4 must give way to -1;
        // otherwise kind and slot both stay.
        if (r.running && r.pending != kept)
        {
            EXPECT_EQ(e.pendingSlot, -1);
            if (r.pending == talvek::pendingRegen)
            {
                EXPECT_EQ(e.pendingLayer, r.layer);
                // The seed is drawn when the action is armed, not when it is applied later.
                EXPECT_EQ(e.pendingSeed, nextSeed);
            }
        }
        else
            EXPECT_EQ(e.pendingSlot, 4);

        switch (r.lat)
        {
        case Lat::same: EXPECT_EQ(e.lat, before.lat); break;
        case Lat::fresh:
            EXPECT_EQ(e.seed, nextSeed);
            EXPECT_EQ(e.lat, talvek::makeLatents(nextSeed));
            EXPECT_EQ(e.home, e.lat);
            EXPECT_EQ(e.active, -1);
            break;
        case Lat::layer:
        {
            // The whole pattern of the next seed is built, but only the layer's fields are
            // expected from it, in the current and home latents alike.
            const auto fresh = talvek::makeLatents(nextSeed);
            EXPECT_TRUE(sameFields(e.lat, fresh, r.layer, true));
            EXPECT_TRUE(sameFields(e.home, fresh, r.layer, true));
            EXPECT_TRUE(sameFields(e.lat, before.lat, r.layer, false));
            break;
        }
        case Lat::mutated: EXPECT_NE(e.lat, before.lat); break;
        case Lat::home:
            EXPECT_EQ(e.lat, before.home);
            // The latents return at once, while the knobs wait in the engine as pending ones.
            EXPECT_TRUE(e.pendingKnobsValid);
            EXPECT_EQ(e.pendingKnobs, before.homeKnobs);
            break;
        case Lat::restored:
            // Looked up in the copy taken before the action, since the pop has already changed the
            // engine's own ring.
            EXPECT_EQ(e.lat, before.undoRing[size_t(before.undoIndex(0))].lat);
            EXPECT_EQ(e.seed, 777u);
            break;
        }
        EXPECT_EQ(e.lock, before.lock);
    }
}

TEST(EngineCommandsAction, FlagsAndHomeChangeOnlyWhatTheyName)
{
    for (const bool running : { false, true })
    {
        auto proc = preparedProcessor(running);
        Engine& e = proc->engine;
        const Engine before = e;

        // The starting request is read rather than assumed, because setRunning sets the running
        // state and need not match it. Two presses must bring it back.
        const bool play = proc->sequencer.playRequested();
        proc->doAction(actPlay);
        EXPECT_EQ(proc->sequencer.playRequested(), !play);
        proc->doAction(actPlay);
        EXPECT_EQ(proc->sequencer.playRequested(), play);

        proc->doAction(actThrowAcid);
        proc->doAction(actThrowDub);
        EXPECT_TRUE(proc->throwAcidHeld.load());
        EXPECT_TRUE(proc->throwDubHeld.load());
        EXPECT_EQ(e, before) << "play and throws leave the engine alone";

        proc->doAction(actLock);
        EXPECT_TRUE(e.lock);
        proc->doAction(actLock);
        EXPECT_FALSE(e.lock);

        proc->doAction(actSetHome);
        EXPECT_EQ(e.home, before.lat);
        EXPECT_EQ(e.homeKnobs, proc->readKnobs());
        EXPECT_EQ(e.undoCount, before.undoCount);

        // Unknown numbers do nothing at all.
        const Engine now = e;
        // Covers a negative number, the action count itself and values far beyond it.
        for (const int action : { -1, int(numEngineActions), 99, 1 << 30 })
            proc->doAction(action);
        EXPECT_EQ(e, now);
    }
}

TEST(EngineCommandsAction, MutateWhileLockedDoesNothing)
{
    for (const bool running : { false, true })
    {
        auto proc = preparedProcessor(running);
        proc->engine.lock = true;
        const Engine before = proc->engine;
        proc->doAction(actMutate);
        // Comparing whole engines also covers the generator state, which a drawn seed would have
        // moved on.
        EXPECT_EQ(proc->engine, before) << "no undo entry, no draw, no change";
    }
}

TEST(EngineCommandsAction, BackWithAnEmptyRing)
{
    auto stopped = preparedProcessor(false);
    stopped->engine.undoCount = 0;
    const Engine before = stopped->engine;
    stopped->doAction(actBack);
    EXPECT_EQ(stopped->engine, before);

    // Running, it arms an undo that will find nothing to pop.
    auto running = preparedProcessor(true);
    running->engine.undoCount = 0;
    const auto lat = running->engine.lat;
    running->doAction(actBack);
    EXPECT_EQ(running->engine.pendingKind, talvek::pendingUndo);
    // Applied by hand, as no audio block runs here; false reports that nothing was changed.
    EXPECT_FALSE(running->engine.applyPending(running->readKnobs(), 0, false));
    EXPECT_EQ(running->engine.lat, lat);
}

TEST(EngineCommandsAction, BackReplacingAHistoryJumpGoesOneStep)
{
    auto proc = preparedProcessor(true);
    Engine& e = proc->engine;
    e.pushUndo(talvek::defaultKnobs, false, talvek::whatRegen);
    e.pushUndo(talvek::defaultKnobs, false, talvek::whatRegen);
    // A three-step history jump was armed, then "back" replaces it.
    e.pendingKind = talvek::pendingUndo;
    // The ring now holds three entries, so a leftover count of 3 would empty it. Back must reset
    // the count and leave two.
    e.undoSteps = 3;
    proc->doAction(actBack);
    EXPECT_EQ(e.pendingKind, talvek::pendingUndo);
    const int count = e.undoCount;
    e.applyPending(proc->readKnobs(), 0, false);
    EXPECT_EQ(e.undoCount, count - 1);
}

TEST(EngineCommandsAction, ActionsReadTheEnginesPendingKnobs)
{
    // While the timer has not yet told the host, the engine's own knobs are the ones in force:
    // the undo entry and the new home both take them.
    auto proc = preparedProcessor(false);
    talvek::Knobs decided = talvek::defaultKnobs;
    // Differs from the default, so an entry filled from the default knobs would fail the
    // comparison.
    decided[talvek::kDensity] = 0.91;
    proc->engine.writePendingKnobs(decided);
    proc->doAction(actHome);
    EXPECT_EQ(proc->engine.undoRing[size_t(proc->engine.undoIndex(0))].knobs, decided);
    // Written again because going home has just replaced the pending knobs with the home ones.
    proc->engine.writePendingKnobs(decided);
    proc->doAction(actSetHome);
    EXPECT_EQ(proc->engine.homeKnobs, decided);
}
