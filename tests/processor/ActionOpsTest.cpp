// The page's action objects through handleAction: one table of (action, stopped or running, what
// may change, what it must be), with every other area of the instrument checked unchanged; the
// named engine actions against doAction; and input that is not what the page sends.

#include "processor/TalvekProcessor.h"
#include "state/JsonText.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
using talvek::Engine;

// Everything an action may touch, as plain values.
struct Snap
{
    float bpm = 0.0f;
    // A full copy, so a check can replay the expected change on it and compare the result with the
    // live engine in one go.
    Engine engine;
    std::array<int32_t, 3> masks {}; // mute, hold, drift
    std::array<int32_t, 8> len {};
    std::array<uint32_t, 8> seeds {};
    std::array<std::array<int32_t, 16>, 8> edits {}, cond {}, rat {};
    std::array<std::array<float, 16>, 8> lat {};
    std::array<bool, 3> throws {}; // acid, dub, drums
    // Values waiting to be applied with an armed preset, stored in the parameters' 0 to 1 range
    // and indexed like the processor's parameter list.
    std::array<float, TalvekProcessor::maxIndexedParams> armed {};
    bool armedBeatClear = false, armedPending = false;
    std::array<int32_t, 8> root {};
    juce::String clockPort;
    std::array<juce::String, 4> voicePorts;
    std::array<juce::int32, 4> chans {};
    juce::int32 slideCc = 0;
    juce::StringArray inNames;
    // Runs parallel to inNames: the mask at an index belongs to the name at the same index.
    juce::Array<juce::int32> inMasks;
    bool panic = false;
    juce::int32 countdown = 0;
    bool play = false;
    std::array<bool, 6> pads {};
    std::array<std::array<float, 16>, 2> lfo {};
    std::array<bool, 2> lfoSteps {};
    bool stats = false;
};

// State that isn't read here goes unnoticed when an action changes it by mistake. A new member
// needs three additions: a field in Snap, its load here and a comparison in expectKept.
Snap snap(const TalvekProcessor& p)
{
    Snap s;
    s.bpm = p.internalBpm.load();
    s.engine = p.engine;
    const auto& b = p.beat;
    s.masks = { b.mute.load(), b.hold.load(), b.drift.load() };
    for (size_t t = 0; t < 8; ++t)
    {
        s.len[t] = b.len[t].load();
        s.seeds[t] = b.seeds[t].load();
        for (size_t i = 0; i < 16; ++i)
        {
            s.edits[t][i] = b.edits[t][i].load();
            s.cond[t][i] = b.cond[t][i].load();
            s.rat[t][i] = b.rat[t][i].load();
            s.lat[t][i] = b.lat[t][i].load();
        }
        s.root[t] = p.rootSequence.rootSeq[t].load();
    }
    s.throws = { p.throwAcidHeld.load(), p.throwDubHeld.load(), p.beatThrowHeld.load() };
    for (size_t i = 0; i < s.armed.size(); ++i)
        s.armed[i] = p.armedValues[i].load();
    s.armedBeatClear = p.armedBeatClear.load();
    s.armedPending = p.armedPending.load();
    s.clockPort = p.getClockPort();
    s.voicePorts = p.getVoicePortNames();
    s.chans = p.portSettings.voiceChannels;
    s.slideCc = p.portSettings.slideCc;
    s.inNames = p.portSettings.inputNames;
    s.inMasks = p.portSettings.inputMasks;
    s.panic = p.panicRequest.load();
    s.countdown = p.portReopenCountdown;
    // Reads the requested play state, which is what the play action flips; no audio block has to
    // run before the change shows.
    s.play = p.sequencer.playRequested();
    for (size_t i = 0; i < 6; ++i)
        s.pads[i] = p.pageMomentary[i].load();
    for (size_t n = 0; n < 2; ++n)
    {
        for (size_t i = 0; i < 16; ++i)
            s.lfo[n][i] = p.lfoDrawing.lfoDrawPoints[n][i].load();
        s.lfoSteps[n] = p.lfoDrawing.lfoDrawSteps[n].load();
    }
    s.stats = p.statsOn();
    return s;
}

// Areas of a snapshot a row may change; the others must stay as they were.
enum Area : unsigned
{
    // Each area has a bit of its own, so a row can join several with |, as the preset rows do with
    // aEngine | aArmed.
    aNone = 0,
    aBpm = 1 << 0,
    aEngine = 1 << 1,
    aMasks = 1 << 2,
    aLanes = 1 << 3, // lengths, seeds, edits, conditions, ratchets, thresholds
    aThrows = 1 << 4,
    aArmed = 1 << 5,
    aRoot = 1 << 6,
    aPorts = 1 << 7, // names, channels, slide controller, input filters
    aPanic = 1 << 8,
    aScan = 1 << 9,
    aPlay = 1 << 10,
    aPads = 1 << 11,
    aLfo = 1 << 12,
    aStats = 1 << 13,
};

// A set bit means the area may change, not that it must: its comparison is skipped altogether.
// Whether the right change happened is for the row's own check to prove, including that
// neighbouring cells in the same area kept their values.
void expectKept(const Snap& a, const Snap& b, unsigned changes)
{
    auto kept = [&](Area area) { return (changes & area) == 0; };
    if (kept(aBpm))
    {
        EXPECT_EQ(a.bpm, b.bpm);
    }
    if (kept(aEngine))
    {
        // EXPECT_TRUE with a short message, because EXPECT_EQ would print both whole engines on a
        // failure.
        EXPECT_TRUE(a.engine == b.engine) << "engine changed";
    }
    if (kept(aMasks))
    {
        EXPECT_EQ(a.masks, b.masks);
    }
    // One bit frees all six arrays together, so a row that edits one cell loses the comparison of
    // seeds, lengths and the rest.
    if (kept(aLanes))
    {
        EXPECT_EQ(a.len, b.len);
        EXPECT_EQ(a.seeds, b.seeds);
        EXPECT_EQ(a.edits, b.edits);
        EXPECT_EQ(a.cond, b.cond);
        EXPECT_EQ(a.rat, b.rat);
        EXPECT_EQ(a.lat, b.lat);
    }
    if (kept(aThrows))
    {
        EXPECT_EQ(a.throws, b.throws);
    }
    if (kept(aArmed))
    {
        EXPECT_EQ(a.armed, b.armed);
        EXPECT_EQ(a.armedBeatClear, b.armedBeatClear);
        EXPECT_EQ(a.armedPending, b.armedPending);
    }
    if (kept(aRoot))
    {
        EXPECT_EQ(a.root, b.root);
    }
    if (kept(aPorts))
    {
        EXPECT_EQ(a.clockPort, b.clockPort);
        EXPECT_EQ(a.voicePorts, b.voicePorts);
        EXPECT_EQ(a.chans, b.chans);
        EXPECT_EQ(a.slideCc, b.slideCc);
        EXPECT_EQ(a.inNames, b.inNames);
        EXPECT_EQ(a.inMasks, b.inMasks);
    }
    if (kept(aPanic))
    {
        EXPECT_EQ(a.panic, b.panic);
    }
    if (kept(aScan))
    {
        EXPECT_EQ(a.countdown, b.countdown);
    }
    if (kept(aPlay))
    {
        EXPECT_EQ(a.play, b.play);
    }
    if (kept(aPads))
    {
        EXPECT_EQ(a.pads, b.pads);
    }
    if (kept(aStats))
    {
        EXPECT_EQ(a.stats, b.stats);
    }
    if (kept(aLfo))
    {
        EXPECT_EQ(a.lfo, b.lfo);
        EXPECT_EQ(a.lfoSteps, b.lfoSteps);
    }
}

// A processor away from every default the table reads: a pattern with two undo entries, slot 0
// used (slot 1 free), a chain of two, condition 4 on acid step 31, drum edits in lanes 2 and 3,
// lane 1 drifted, mute on lane 0, a full root sequence, one stored input filter and a port scan
// half way.
std::unique_ptr<TalvekProcessor> prepared(bool running)
{
    auto p = std::make_unique<TalvekProcessor>();
    // With the timer stopped, what differs between two snapshots comes from the action and not
    // from a periodic callback.
    p->stopTimer();
    Engine& e = p->engine;
    // A fixed value makes two processors prepared in the same way start with equal engines, which
    // the comparison of named actions with doAction relies on.
    e.rng = 424242;
    e.regen(777, talvek::defaultKnobs);
    e.pushUndo(talvek::defaultKnobs, true, talvek::whatHome);
    e.pushUndo(talvek::defaultKnobs, false, talvek::whatMutate);
    // Comes after the two undo entries, so the live pattern differs from the one they hold and an
    // undo that does nothing can't pass for a working one.
    e.regen(888, talvek::defaultKnobs);
    p->doSlot(0, TalvekProcessor::slotSave);
    e.chain[0] = 0;
    // Both entries point at slot 0. Position 1 and bar count 3 are away from the -1 and 0 that
    // clearing the chain must leave, so a clear that forgets one of them is caught.
    e.chain[1] = 0;
    e.chainLen = 2;
    e.chainPos = 1;
    e.chainBars = 3;
    // The cond action moves a step's condition on by one. From 4 it wraps to 0, while the dub
    // layer's 2 goes to 3, so the two rows cover both the wrap and the plain step.
    e.ovr.cond[31] = 4;
    e.ovr.condDub[31] = 2;
    // Edits in two different lanes let the clear rows tell a lane that was emptied from one that
    // had to keep its cells.
    p->beat.edits[2][5] = 1;
    p->beat.edits[3][0] = 2;
    p->beat.lat[1][4] = 0.99f;
    // Bit 0, so lane 0 is muted. Muting lane 3 must then give 0b1001, and unmuting lane 0 must
    // give 0.
    p->beat.mute = 1;
    // 5 is a valid root and not the -1 of an empty place, so places a shorter list must reset are
    // seen to change.
    for (auto& r : p->rootSequence.rootSeq)
        r = 5;
    p->portSettings.inputNames.add("A");
    p->portSettings.inputMasks.add(3);
    // Port actions set the countdown to 60. Starting from 5 shows that they restart it rather than
    // leave a running one alone.
    p->portReopenCountdown = 5;
    // Decides how engine actions land: stopped, a seed action regenerates at once; running, it
    // only fills the pending fields. It comes last, so the slot save above is made on a stopped
    // sequencer.
    p->sequencer.setRunning(running);
    return p;
}

using Check = std::function<void(const Snap& before, const TalvekProcessor& p)>;

// One action with its surroundings. The check gets the snapshot from before and the live processor
// after the action, and changes is the set of Area bits that expectKept leaves out.
struct Row
{
    const char* action;
    bool running;
    unsigned changes;
    Check check;
    // Runs on the prepared processor before the first snapshot, so what it changes isn't counted
    // as the action's doing. Left empty, it is skipped.
    std::function<void(TalvekProcessor&)> setup = {};
};

// An index into the engine's knobs. The cutoff in the same preset is looked up with paramIndex
// instead, in the processor's parameter list; the two kinds of index must not be mixed.
const int kDensity = talvek::knobIndex("density");

// The helpers below build checks that run after this function has returned, so the checks capture
// their values by copy. Capturing a local by reference would leave them reading a dead variable.
std::vector<Row> rows()
{
    // Exact comparison is fine here, as 20, 126.5, 140 and 300 all have an exact float value.
    auto bpmIs = [](float v) { return [v](const Snap&, const TalvekProcessor& p) { EXPECT_EQ(p.internalBpm.load(), v); }; };
    // For rows whose whole expectation is that things stay as they were; expectKept does the work
    // for them.
    auto none = [](const Snap&, const TalvekProcessor&) {};
    auto chainIs = [](int len, int pos, int bars) {
        return [=](const Snap&, const TalvekProcessor& p) {
            EXPECT_EQ(p.engine.chainLen, len);
            EXPECT_EQ(p.engine.chainPos, pos);
            EXPECT_EQ(p.engine.chainBars, bars);
        };
    };
    // Copies the old edits, puts the expected value in one cell and compares all 128, because
    // aLanes has switched off expectKept for them. The value passed is the clamped one: a 9 in the
    // action is stored as 2, a -5 as -1.
    auto editIs = [](int t, int s, int v) {
        return [=](const Snap& b, const TalvekProcessor& p) {
            auto want = b.edits;
            want[size_t(t)][size_t(s)] = v;
            for (size_t k = 0; k < 8; ++k)
                for (size_t i = 0; i < 16; ++i)
                    EXPECT_EQ(p.beat.edits[k][i].load(), want[k][i]) << k << "," << i;
        };
    };
    // An emptied cell holds -1. The lanes not listed must keep their edits, which in the prepared
    // state sit in lanes 2 and 3.
    auto lanesCleared = [](std::vector<int> lanes) {
        return [=](const Snap& b, const TalvekProcessor& p) {
            for (int k = 0; k < 8; ++k)
            {
                const bool cleared = std::find(lanes.begin(), lanes.end(), k) != lanes.end();
                for (size_t i = 0; i < 16; ++i)
                    EXPECT_EQ(p.beat.edits[size_t(k)][i].load(), cleared ? -1 : b.edits[size_t(k)][i]) << k;
            }
        };
    };
    // A regenerated lane gets a new seed, and its 16 thresholds must be the ones derived from that
    // new seed. The other lanes keep seed and thresholds, including the 0.99 at lane 1, step 4
    // when lane 2 is regenerated.
    auto seedsChanged = [](std::vector<int> lanes) {
        return [=](const Snap& b, const TalvekProcessor& p) {
            for (int k = 0; k < 8; ++k)
            {
                const bool fresh = std::find(lanes.begin(), lanes.end(), k) != lanes.end();
                const uint32_t s = p.beat.seeds[size_t(k)].load();
                if (fresh) // a fresh 32-bit draw equals the old seed once in 2^32
                    EXPECT_NE(s, b.seeds[size_t(k)]) << k;
                else
                    EXPECT_EQ(s, b.seeds[size_t(k)]) << k;
                for (size_t i = 0; i < 16; ++i)
                    EXPECT_EQ(p.beat.lat[size_t(k)][i].load(), fresh ? talvek::mod::Beat::homeThreshold(s, int(i)) : b.lat[size_t(k)][i]);
            }
        };
    };
    // The counterpart to seedsChanged: the seed stays in every lane, and the listed lanes go back
    // to the thresholds their old seed gives. Lane 1 shows it at step 4, where 0.99 has to
    // disappear.
    auto laneHome = [](std::vector<int> lanes) {
        return [=](const Snap& b, const TalvekProcessor& p) {
            for (int k = 0; k < 8; ++k)
            {
                const bool home = std::find(lanes.begin(), lanes.end(), k) != lanes.end();
                EXPECT_EQ(p.beat.seeds[size_t(k)].load(), b.seeds[size_t(k)]);
                for (size_t i = 0; i < 16; ++i)
                    EXPECT_EQ(p.beat.lat[size_t(k)][i].load(),
                              home ? talvek::mod::Beat::homeThreshold(b.seeds[size_t(k)], int(i)) : b.lat[size_t(k)][i]);
            }
        };
    };
    // Compares the whole mask and not one bit, so a lane switched by accident fails too. The
    // argument picks mute, hold or drift in the order of Snap::masks.
    auto maskIs = [](int which, int32_t v) {
        return [=](const Snap&, const TalvekProcessor& p) {
            const std::atomic<int32_t>* m[] = { &p.beat.mute, &p.beat.hold, &p.beat.drift };
            EXPECT_EQ(m[which]->load(), v);
        };
    };
    // With what at 0 this looks at the conditions, otherwise at the ratchets. The rows pin their
    // ranges: conditions end up in 0 to 7, so 9 becomes 7, and ratchets in 1 to 4, so 0 becomes 1
    // and 9 becomes 4.
    auto cellIs = [](int what, int t, int s, int v) {
        return [=](const Snap&, const TalvekProcessor& p) {
            EXPECT_EQ((what == 0 ? p.beat.cond : p.beat.rat)[size_t(t)][size_t(s)].load(), v);
        };
    };
    auto lenIs = [](int t, int n) { return [=](const Snap&, const TalvekProcessor& p) { EXPECT_EQ(p.beat.len[size_t(t)].load(), n); }; };
    // Both layers raise the same gen[31] by one. The expected engine is the old one with the new
    // condition and that increment, so a change anywhere else that Engine's comparison covers
    // fails the row.
    auto condIs = [](bool dub, int v) {
        return [=](const Snap& b, const TalvekProcessor& p) {
            EXPECT_EQ((dub ? p.engine.ovr.condDub : p.engine.ovr.cond)[31], v);
            EXPECT_EQ(p.engine.gen[31], b.engine.gen[31] + 1);
            Engine e = b.engine;
            (dub ? e.ovr.condDub : e.ovr.cond)[31] = int8_t(v);
            e.gen[31] += 1;
            EXPECT_TRUE(e == p.engine);
        };
    };
    // Pass -1 for a voice that doesn't exist: no name may change then, but the countdown must
    // still be at 60, since the action asks for a port scan in either case.
    auto voicePortIs = [](int v, const char* name) {
        return [=](const Snap& b, const TalvekProcessor& p) {
            auto want = b.voicePorts;
            if (v >= 0)
                want[size_t(v)] = name;
            EXPECT_EQ(p.getVoicePortNames(), want);
            EXPECT_EQ(p.portReopenCountdown, 60);
        };
    };
    // As with the port names, -1 expects the channels untouched while the panic request is still
    // raised. Channels are held to 1 to 16, so 40 is stored as 16 and 0 as 1.
    auto chanIs = [](int v, int ch) {
        return [=](const Snap& b, const TalvekProcessor& p) {
            auto want = b.chans;
            if (v >= 0)
                want[size_t(v)] = ch;
            EXPECT_EQ(p.portSettings.voiceChannels, want);
            EXPECT_TRUE(p.panicRequest.load());
        };
    };
    // The stored range is -1 to 127. The row that sends -5 expects -1 and allows no change,
    // because -1 is already the value the processor starts with.
    auto slideIs = [](int cc) { return [=](const Snap&, const TalvekProcessor& p) { EXPECT_EQ(p.portSettings.slideCc, cc); }; };
    // Checks names and masks together, as an entry has to be added to or removed from both lists.
    // Masks are held to 0 to 7, and an input with 7 has no entry: 9 becomes 7 and removes A, -3
    // becomes 0 and is stored, and 7 for the unknown B adds nothing.
    auto inputsAre = [](juce::StringArray names, juce::Array<juce::int32> masks) {
        return [=](const Snap&, const TalvekProcessor& p) {
            EXPECT_EQ(p.portSettings.inputNames, names);
            EXPECT_EQ(p.portSettings.inputMasks, masks);
        };
    };
    // An empty name means "auto". That is the setting already, so its row allows no change of
    // ports, yet the countdown has to restart.
    auto clockIs = [](const char* name) {
        return [=](const Snap&, const TalvekProcessor& p) {
            EXPECT_EQ(p.getClockPort(), name);
            EXPECT_EQ(p.portReopenCountdown, 60);
        };
    };
    // Replays the undo on the old engine and expects the same result. Entry 0 is the newest, so
    // picking entry n takes n + 1 steps: n = 1 undoes twice and uses up both prepared entries.
    auto undone = [](int steps) {
        return [=](const Snap& b, const TalvekProcessor& p) {
            Engine e = b.engine;
            for (int k = 0; k < steps; ++k)
                e.undo();
            EXPECT_TRUE(e == p.engine);
            EXPECT_EQ(p.engine.undoCount, b.engine.undoCount - steps);
        };
    };
    // Roots are held to -1 to 11 and there are eight places. A short list fills the rest with -1,
    // so [3, 15] gives 3, 11 and six times -1; a ninth entry is dropped.
    auto rootIs = [](std::array<int32_t, 8> want) {
        return [=](const Snap&, const TalvekProcessor& p) {
            for (size_t k = 0; k < 8; ++k)
                EXPECT_EQ(p.rootSequence.rootSeq[k].load(), want[k]) << k;
        };
    };
    auto padIs = [](int i) { return [=](const Snap&, const TalvekProcessor& p) { EXPECT_TRUE(p.pageMomentary[size_t(i)].load()); }; };
    auto throwIs = [](int which) {
        return [=](const Snap&, const TalvekProcessor& p) {
            const std::atomic<bool>* t[] = { &p.throwAcidHeld, &p.throwDubHeld, &p.beatThrowHeld };
            EXPECT_TRUE(t[which]->load());
        };
    };
    // Shared by the modes recall and load and by a slot action without a mode, which must all do
    // the same. The recall adds one undo entry, taking the count from 2 to 3, so it can be taken
    // back.
    auto recalled = [](const Snap& b, const TalvekProcessor& p) {
        EXPECT_EQ(p.engine.active, 0);
        EXPECT_EQ(p.engine.undoCount, b.engine.undoCount + 1);
        EXPECT_EQ(p.engine.lat, b.engine.slots[0].lat);
    };
    // The seed is taken modulo 2^32: -1 becomes 4294967295, and 4294967338 becomes 42. The
    // talvek:: in front of the constant inside is needed, because this lambda has the same name
    // and hides it.
    auto pendingRegen = [](uint32_t seed) {
        return [=](const Snap& b, const TalvekProcessor& p) {
            Engine e = b.engine;
            e.pendingKind = talvek::pendingRegen;
            e.pendingLayer = talvek::layerAll;
            e.pendingSeed = seed;
            e.pendingSlot = -1;
            EXPECT_TRUE(e == p.engine) << "only the pending action changes";
        };
    };
    // While stopped the new pattern is there at once. The newest undo entry must describe what was
    // left behind: the old seed, marked as a regeneration and stored without knobs.
    auto regenerated = [](uint32_t seed) {
        return [=](const Snap& b, const TalvekProcessor& p) {
            EXPECT_EQ(p.engine.seed, seed);
            EXPECT_EQ(p.engine.undoCount, b.engine.undoCount + 1);
            const auto& u = p.engine.undoRing[size_t(p.engine.undoIndex(0))];
            EXPECT_EQ(u.what, talvek::whatRegen);
            EXPECT_FALSE(u.hasKnobs);
            EXPECT_EQ(u.seed, b.engine.seed);
            EXPECT_EQ(p.engine.lat, talvek::makeLatents(seed));
        };
    };
    // "preset" while running: the knob copy and the armed values wait for the launch point.
    auto presetArmed = [](uint32_t seed, double density, bool beatClear) {
        // A negative density stands for a preset whose "p" isn't an object: then the knobs must be
        // the current ones and no value may be newly armed.
        return [=](const Snap& b, const TalvekProcessor& p) {
            EXPECT_EQ(p.engine.pendingKind, talvek::pendingPreset);
            EXPECT_EQ(p.engine.presetSeed, seed);
            EXPECT_EQ(p.engine.pendingSlot, -1);
            talvek::Knobs want;
            {
                // The checks get a const processor, while locking and reading the knobs need a
                // mutable one. The block ends the lock right after the read, so it isn't held
                // during the comparisons.
                auto& self = const_cast<TalvekProcessor&>(p);
                const juce::SpinLock::ScopedLockType lock(self.engineLock);
                want = self.readKnobs();
            }
            // The preset's knobs are the current ones with its own laid over them, so knobs it
            // doesn't name keep their present setting.
            if (density >= 0.0)
                want[kDensity] = density;
            EXPECT_EQ(p.engine.presetKnobs, want);
            EXPECT_TRUE(p.armedPending.load());
            EXPECT_EQ(p.armedBeatClear.load(), beatClear);
            const int cutoff = p.paramIndex("cutoff");
            for (size_t i = 0; i < b.armed.size(); ++i)
            {
                // Only cutoff may be armed, converted to the 0 to 1 range. Density travels in
                // presetKnobs and not in this array, and the unknown name "nope" must leave no
                // trace in it.
                const float expected = density >= 0.0 && int(i) == cutoff
                                           ? p.paramList.getUnchecked(cutoff)->convertTo0to1(0.4f)
                                           : b.armed[i];
                EXPECT_EQ(p.armedValues[i].load(), expected) << i;
            }
        };
    };
    // While stopped, the preset is armed and launched within the same action, so nothing may be
    // left pending on the armed side. The cutoff is looked for in housekeeping, where it waits to
    // be passed to the parameter.
    auto presetLanded = [](const Snap& b, const TalvekProcessor& p) {
        EXPECT_EQ(p.engine.seed, 99u);
        EXPECT_EQ(p.engine.undoCount, b.engine.undoCount + 1);
        EXPECT_EQ(p.engine.undoRing[size_t(p.engine.undoIndex(0))].what, talvek::whatPreset);
        EXPECT_EQ(p.engine.homeKnobs[kDensity], 0.7);
        const int cutoff = p.paramIndex("cutoff");
        EXPECT_EQ(p.housekeeping.pending(cutoff), p.paramList.getUnchecked(cutoff)->convertTo0to1(0.4f));
        EXPECT_FALSE(p.armedPending.load());
    };
    // Expects the same value at all 16 points, which is why its row draws a flat line at 0.5. n
    // counts from 0, so the row with n = 2 must change nothing.
    auto lfoIs = [](int n, float v, bool steps) {
        return [=](const Snap&, const TalvekProcessor& p) {
            for (size_t i = 0; i < 16; ++i)
                EXPECT_EQ(p.lfoDrawing.lfoDrawPoints[size_t(n)][i].load(), v);
            EXPECT_EQ(p.lfoDrawing.lfoDrawSteps[size_t(n)].load(), steps);
        };
    };
    // The row that uses this adds slot 3, which is a valid index, so the full chain is the one
    // reason for it to be refused.
    auto fullChain = [](TalvekProcessor& p) { p.engine.chainLen = talvek::chainCapacity; };
    // A pointer to a string literal, which lives as long as the program, so the row may keep it
    // after this function returns.
    const char* halfPts = R"({"op": "lfoDraw", "n": 1, "steps": true, "pts": [0.5,0.5,0.5,0.5,0.5,0.5,0.5,0.5,0.5,0.5,0.5,0.5,0.5,0.5,0.5,0.5]})";

    // The rows follow two rules. A value outside its range is clamped: a tempo of 500 becomes 300,
    // and a missing one reads as 0 and becomes 20. An index outside its range is ignored, except
    // that a negative lane in beatClear, beatRegen and beatHome stands for all eight.
    return {
        // tempo
        { R"({"op": "bpm", "value": 10})", false, aBpm, bpmIs(20.0f) },
        { R"({"op": "bpm", "value": 500})", false, aBpm, bpmIs(300.0f) },
        { R"({"op": "bpm", "value": 126.5})", true, aBpm, bpmIs(126.5f) },
        { R"({"op": "bpm", "value": 1e300})", false, aBpm, bpmIs(300.0f) },
        { R"({"op": "bpm", "value": -1e300})", false, aBpm, bpmIs(20.0f) },
        { R"({"op": "bpm"})", false, aBpm, bpmIs(20.0f) },
        { R"({"op": "bpm", "value": "140"})", false, aBpm, bpmIs(140.0f) },
        // chain
        { R"({"op": "chain", "mode": "add", "i": 7})", true, aEngine,
          [](const Snap& b, const TalvekProcessor& p) {
              // Slot 7 holds no pattern here and is still accepted; the index just has to exist.
              // The entry goes to the end, at index 2, and the playing position and bar count
              // don't move.
              Engine e = b.engine;
              e.chain[2] = 7;
              e.chainLen = 3;
              EXPECT_TRUE(e == p.engine);
          } },
        { R"({"op": "chain", "mode": "add", "i": 8})", false, aNone, none },
        { R"({"op": "chain", "mode": "add", "i": -1})", false, aNone, none },
        { R"({"op": "chain", "mode": "add", "i": 3})", false, aNone, none, fullChain },
        { R"({"op": "chain", "mode": "clear"})", true, aEngine, chainIs(0, -1, 0) },
        { R"({"op": "chain", "mode": "ADD", "i": 3})", false, aNone, none },
        // preset
        { R"({"op": "preset", "seed": 99, "p": {"density": 0.7, "cutoff": 0.4, "nope": 1}})", true, aEngine | aArmed,
          presetArmed(99, 0.7, false) },
        { R"({"op": "preset", "seed": -1, "beatClear": true, "p": [1, 2]})", true, aEngine | aArmed,
          presetArmed(4294967295u, -1.0, true) },
        { R"({"op": "preset", "seed": 99, "p": {"density": 0.7, "cutoff": 0.4, "nope": 1}})", false, aEngine | aArmed,
          presetLanded },
        // usage statistics: the switch shows at once
        { R"({"op": "stats", "on": false})", false, aStats,
          [](const Snap&, const TalvekProcessor& p) { EXPECT_FALSE(p.statsOn()); } },
        { R"({"op": "stats", "on": true})", true, aStats,
          [](const Snap&, const TalvekProcessor& p) { EXPECT_TRUE(p.statsOn()); } },
        // seed
        { R"({"op": "seed", "seed": 42})", false, aEngine, regenerated(42) },
        { R"({"op": "seed", "seed": 42})", true, aEngine, pendingRegen(42) },
        { R"({"op": "seed", "seed": -1})", true, aEngine, pendingRegen(4294967295u) },
        { R"({"op": "seed", "seed": 4294967338})", true, aEngine, pendingRegen(42) },
        // drawn LFO
        { halfPts, false, aLfo, lfoIs(1, 0.5f, true) },
        { R"({"op": "lfoDraw", "n": 2, "pts": []})", false, aNone, none },
        // drum cells
        { R"({"op": "beatEdit", "t": 4, "s": 15, "v": 1})", true, aLanes, editIs(4, 15, 1) },
        { R"({"op": "beatEdit", "t": 0, "s": 0, "v": 9})", false, aLanes, editIs(0, 0, 2) },
        { R"({"op": "beatEdit", "t": 7, "s": 3, "v": -5})", false, aLanes, editIs(7, 3, -1) },
        { R"({"op": "beatEdit", "t": 8, "s": 0, "v": 1})", false, aNone, none },
        { R"({"op": "beatEdit", "t": 0, "s": 16, "v": 1})", false, aNone, none },
        { R"({"op": "beatEdit", "t": 1e300, "s": -1e300, "v": 1})", false, aNone, none },
        { R"({"op": "beatClear", "t": 3})", false, aLanes, lanesCleared({ 3 }) },
        { R"({"op": "beatClear", "t": -7})", false, aLanes, lanesCleared({ 0, 1, 2, 3, 4, 5, 6, 7 }) },
        { R"({"op": "beatClear", "t": 8})", false, aNone, none },
        { R"({"op": "beatRegen", "t": -1})", true, aLanes, seedsChanged({ 0, 1, 2, 3, 4, 5, 6, 7 }) },
        { R"({"op": "beatRegen", "t": 2})", false, aLanes, seedsChanged({ 2 }) },
        { R"({"op": "beatRegen", "t": 8})", false, aNone, none },
        { R"({"op": "beatHome", "t": 1})", false, aLanes, laneHome({ 1 }) },
        { R"({"op": "beatHome", "t": -1})", false, aLanes, laneHome({ 0, 1, 2, 3, 4, 5, 6, 7 }) },
        { R"({"op": "beatHome", "t": 8})", false, aNone, none },
        { R"({"op": "beatCond", "t": 1, "s": 2, "c": 9})", false, aLanes, cellIs(0, 1, 2, 7) },
        { R"({"op": "beatCond", "t": 1, "s": 2, "c": -2})", false, aLanes, cellIs(0, 1, 2, 0) },
        { R"({"op": "beatCond", "t": 8, "s": 2, "c": 3})", false, aNone, none },
        { R"({"op": "beatRatchet", "t": 6, "s": 15, "r": 0})", false, aLanes, cellIs(1, 6, 15, 1) },
        { R"({"op": "beatRatchet", "t": 6, "s": 15, "r": 9})", true, aLanes, cellIs(1, 6, 15, 4) },
        { R"({"op": "beatRatchet", "t": 6, "s": -1, "r": 2})", false, aNone, none },
        { R"({"op": "beatLen", "t": 7, "n": 0})", false, aLanes, lenIs(7, 1) },
        { R"({"op": "beatLen", "t": 0, "n": 40})", false, aLanes, lenIs(0, 16) },
        { R"({"op": "beatLen", "t": 8, "n": 4})", false, aNone, none },
        // drum masks: one bit each, the others kept
        { R"({"op": "beatMute", "t": 3, "on": true})", true, aMasks, maskIs(0, 0b1001) },
        { R"({"op": "beatMute", "t": 0, "on": false})", false, aMasks, maskIs(0, 0) },
        { R"({"op": "beatMute", "t": 8, "on": true})", false, aNone, none },
        { R"({"op": "beatMute", "t": -1, "on": true})", false, aNone, none },
        { R"({"op": "beatHold", "t": 7, "down": true})", false, aMasks, maskIs(1, 0x80) },
        { R"({"op": "beatHold", "t": 7, "down": false})", false, aNone, none },
        { R"({"op": "beatDrift", "t": 2, "on": true})", false, aMasks, maskIs(2, 0b100) },
        { R"({"op": "beatThrow", "down": true})", false, aThrows, throwIs(2) },
        // pattern step conditions
        { R"({"op": "cond", "i": 31})", false, aEngine, condIs(false, 0) },
        { R"({"op": "cond", "i": 31, "dub": true})", true, aEngine, condIs(true, 3) },
        { R"({"op": "cond", "i": 32})", false, aNone, none },
        { R"({"op": "cond", "i": -1})", false, aNone, none },
        // ports
        { R"({"op": "voicePort", "v": 1, "name": "Synth"})", false, aPorts | aScan, voicePortIs(1, "Synth") },
        { R"({"op": "voicePort", "v": 7, "name": "Synth"})", false, aScan, voicePortIs(-1, "") },
        { R"({"op": "voiceChan", "v": 2, "ch": 40})", false, aPorts | aPanic, chanIs(2, 16) },
        { R"({"op": "voiceChan", "v": 0, "ch": 0})", false, aPorts | aPanic, chanIs(0, 1) },
        { R"({"op": "voiceChan", "v": 7, "ch": 5})", false, aPanic, chanIs(-1, 0) },
        { R"({"op": "slideCc", "cc": 200})", false, aPorts, slideIs(127) },
        { R"({"op": "slideCc", "cc": -5})", false, aNone, slideIs(-1) },
        { R"({"op": "slideCc", "cc": 64})", false, aPorts, slideIs(64) },
        { R"({"op": "midiInFilter", "name": "A", "mask": 9})", false, aPorts, inputsAre({}, {}) },
        { R"({"op": "midiInFilter", "name": "A", "mask": 5})", false, aPorts, inputsAre({ "A" }, { 5 }) },
        { R"({"op": "midiInFilter", "name": "B", "mask": -3})", false, aPorts, inputsAre({ "A", "B" }, { 3, 0 }) },
        { R"({"op": "midiInFilter", "name": "B", "mask": 7})", false, aNone, none },
        { R"({"op": "midiInFilter", "name": "", "mask": 2})", false, aNone, none },
        { R"({"op": "clockPort", "name": ""})", false, aScan, clockIs("auto") },
        { R"({"op": "clockPort", "name": "Interface"})", false, aPorts | aScan, clockIs("Interface") },
        // history
        { R"({"op": "hist", "n": 2})", false, aNone, none }, // n = undoCount
        { R"({"op": "hist", "n": -1})", true, aNone, none },
        { R"({"op": "hist", "n": 0})", false, aEngine, undone(1) },
        { R"({"op": "hist", "n": 1})", false, aEngine, undone(2) },
        { R"({"op": "hist", "n": 1})", true, aEngine,
          [](const Snap& b, const TalvekProcessor& p) {
              // While running, the undo is only booked: picking entry 1 stores 2 steps, and the
              // pattern and the undo history stay as they are until the launch point.
              Engine e = b.engine;
              e.pendingKind = talvek::pendingUndo;
              e.undoSteps = 2;
              e.pendingSlot = -1;
              EXPECT_TRUE(e == p.engine);
          } },
        { R"({"op": "hist", "n": 1, "mode": "star"})", true, aEngine,
          [](const Snap& b, const TalvekProcessor& p) {
              // Starring copies a history entry to the first free slot, which is slot 1 because
              // the prepared state uses slot 0. It happens at once even while running, and the
              // history keeps its two entries.
              EXPECT_TRUE(p.engine.slots[1].used);
              EXPECT_EQ(p.engine.slots[1].lat, b.engine.undoRing[size_t(b.engine.undoIndex(1))].lat);
              EXPECT_EQ(p.engine.undoCount, b.engine.undoCount);
          } },
        // root sequence
        { R"({"op": "rootSeq", "list": [3, 15]})", false, aRoot, rootIs({ 3, 11, -1, -1, -1, -1, -1, -1 }) },
        { R"({"op": "rootSeq", "list": [-9, 0, 11, 1e300, 1, 2, 3, 4, 5]})", false, aRoot, rootIs({ -1, 0, 11, 11, 1, 2, 3, 4 }) },
        { R"({"op": "rootSeq"})", true, aRoot, rootIs({ -1, -1, -1, -1, -1, -1, -1, -1 }) },
        { R"({"op": "rootSeq", "list": {"a": 1}})", false, aRoot, rootIs({ -1, -1, -1, -1, -1, -1, -1, -1 }) },
        // pads and throws
        { R"({"op": "mom", "i": 5, "down": true})", true, aPads, padIs(5) },
        { R"({"op": "mom", "i": 6, "down": true})", false, aNone, none },
        { R"({"op": "mom", "i": -1, "down": true})", false, aNone, none },
        { R"({"op": "throwAcid", "down": true})", false, aThrows, throwIs(0) },
        { R"({"op": "throwDub", "down": true})", false, aThrows, throwIs(1) },
        // slots
        { R"({"op": "slot", "mode": "store", "i": 1})", false, aEngine,
          [](const Snap&, const TalvekProcessor& p) {
              // Storing also makes the slot the active one.
              EXPECT_TRUE(p.engine.slots[1].used);
              EXPECT_EQ(p.engine.active, 1);
          } },
        { R"({"op": "slot", "mode": "clear", "i": 0})", false, aEngine,
          [](const Snap&, const TalvekProcessor& p) { EXPECT_FALSE(p.engine.slots[0].used); } },
        { R"({"op": "slot", "mode": "recall", "i": 0})", false, aEngine, recalled },
        { R"({"op": "slot", "mode": "load", "i": 0})", false, aEngine, recalled },
        { R"({"op": "slot", "i": 0})", false, aEngine, recalled },
        { R"({"op": "slot", "mode": "recall", "i": 1})", false, aNone, none }, // unused
        { R"({"op": "slot", "mode": "store", "i": 8})", false, aNone, none },
        // transport
        { R"({"op": "play"})", true, aPlay,
          [](const Snap& b, const TalvekProcessor& p) { EXPECT_NE(p.sequencer.playRequested(), b.play); } },
        // names in another letter case, unknown names
        { R"({"op": "Regen"})", false, aNone, none },
        { R"({"op": "BPM", "value": 200})", false, aNone, none },
        { R"({"op": "nothing"})", true, aNone, none },
    };
}

// Guards the table against its own typing errors: text that doesn't parse gives no object, and a
// row that expects no change would then pass without having tested its action.
juce::var parsed(const char* text)
{
    const juce::var v = talvek::parseJson(text);
    EXPECT_TRUE(v.getDynamicObject() != nullptr) << text;
    return v;
}
} // namespace

TEST(ActionOps, EveryOpWithItsClampsAndWhatElseStays)
{
    const talvek::test::TempHome home; // the statistics switch writes in the data folder
    for (const Row& r : rows())
    {
        SCOPED_TRACE(testing::Message() << r.action << (r.running ? " running" : " stopped"));
        // Built anew for each row, so no row depends on what an earlier one left behind and a
        // failing row can be studied alone.
        auto p = prepared(r.running);
        if (r.setup)
            r.setup(*p);
        // Taken after the setup and directly before the action. Any later and the action's own
        // changes would be part of the baseline.
        const Snap before = snap(*p);
        p->handleAction(parsed(r.action));
        r.check(before, *p);
        expectKept(before, snap(*p), r.changes);
    }
}

// Each name the page sends for an engine action does what doAction does with its number.
TEST(ActionOps, NamedActionsAreDoActionsCodes)
{
    const talvek::test::TempHome home; // the statistics switch writes in the data folder
    const std::pair<const char*, int> names[] = {
        { "regen", actRegen },         { "mutate", actMutate },
        { "lock", actLock },           { "home", actHome },
        { "sethome", actSetHome },     { "regenRhythm", actRegenRhythm },
        { "regenNotes", actRegenNotes }, { "regenDub", actRegenDub },
        { "regenDubRhythm", actRegenDubRhythm }, { "regenDubChords", actRegenDubChords },
        { "back", actBack },           { "regenPerc", actRegenPerc },
        { "regenAcid2", actRegenAcid2 },
    };
    for (const bool running : { false, true })
        for (const auto& [name, code] : names)
        {
            SCOPED_TRACE(testing::Message() << name << (running ? " running" : " stopped"));
            // Two processors with the same preparation, one driven by the page's action object and
            // one by the number. Their engines start equal, random state included, so actions that
            // draw random numbers can be compared for equality as well.
            auto viaPage = prepared(running);
            auto direct = prepared(running);
            const Snap before = snap(*viaPage);
            // The var made from this pointer below takes a counted reference and frees the object
            // with its last one, so there is no delete here.
            auto* o = new juce::DynamicObject();
            o->setProperty("op", name);
            viaPage->handleAction(juce::var(o));
            direct->doAction(code);
            EXPECT_TRUE(viaPage->engine == direct->engine);
            // If a name were unknown to handleAction and its number did nothing either, both
            // engines would stay equal and the comparison above would pass. So the engine must
            // differ from before, with sethome and mutate excepted, which may leave it as it was.
            EXPECT_FALSE(viaPage->engine == before.engine && code != actSetHome && code != actMutate)
                << "the action changed nothing";
            expectKept(before, snap(*viaPage), aEngine);
        }
}

// What the page never sends, and keys of the wrong kind: nothing else changes, nothing crashes.
TEST(ActionOps, MalformedInputChangesNothingElse)
{
    const talvek::test::TempHome home; // the statistics switch writes in the data folder
    struct Case
    {
        // Holds a value rather than text, because the first rows pass things that aren't objects
        // at all: nothing, a number and a bare string.
        juce::var action;
        unsigned changes;
    };
    // Unlike parsed, this doesn't insist on an object, since one row sends an array on purpose.
    auto obj = [](const char* text) { return talvek::parseJson(text); };
    // The masks are upper limits: a row with aEngine also passes if the action is ignored. Fields
    // of the wrong kind mostly read as 0, so those actions reach index 0 instead of being dropped,
    // as the slot row with "x" does. Indices of 1e300 have to be refused without touching a lane
    // or a voice.
    const Case cases[] = {
        { juce::var(), aNone },
        { juce::var(5), aNone },
        { juce::var("regen"), aNone },
        { obj(R"([{"op": "regen"}])"), aNone },
        { obj(R"({"value": 200})"), aNone },
        { obj(R"({"op": 1})"), aNone },
        { obj(R"({"op": ["regen"]})"), aNone },
        { obj(R"({"op": {"op": "regen"}})"), aNone },
        { obj(R"({"op": true})"), aNone },
        { obj(R"({"op": null})"), aNone },
        { obj(R"({"op": "chain", "mode": 5, "i": "2"})"), aNone },
        { obj(R"({"op": "beatMute", "t": [3], "on": {}})"), aMasks }, // lane 0, cleared
        { obj(R"({"op": "beatEdit", "t": "x", "s": [1], "v": {}})"), aLanes }, // cell 0,0 := 0
        { obj(R"({"op": "mom", "i": "abc", "down": [1]})"), aPads },
        { obj(R"({"op": "slot", "mode": 3, "i": "x"})"), aEngine }, // recall of slot 0
        { obj(R"({"op": "cond", "i": {}, "dub": "x"})"), aEngine },
        { obj(R"({"op": "seed", "seed": "abc"})"), aEngine },
        { obj(R"({"op": "seed", "seed": 1e300})"), aEngine },
        // JUCE takes any array or object as true: the drum clear is armed and lands.
        { obj(R"({"op": "preset", "p": "x", "seed": {}, "beatClear": []})"), aEngine | aArmed | aMasks | aLanes },
        { obj(R"({"op": "preset", "p": {"density": "x", "cutoff": [], "beatPattern": 1e300, "density2": null}})"), aEngine | aArmed },
        { obj(R"({"op": "lfoDraw", "n": "0", "pts": "x", "steps": 1})"), aLfo },
        { obj(R"({"op": "rootSeq", "list": ["x", null, true]})"), aRoot },
        { obj(R"({"op": "midiInFilter", "name": [1], "mask": "x"})"), aPorts },
        { obj(R"({"op": "voicePort", "v": 1e300, "name": {}})"), aScan },
        { obj(R"({"op": "voiceChan", "v": -1e300, "ch": 1e300})"), aPanic },
        { obj(R"({"op": "hist", "n": 1e300, "mode": []})"), aNone },
        { obj(R"({"op": "beatLen", "t": -1e300, "n": 1e300})"), aNone },
    };
    // Running and stopped take different paths through the engine, one booking the action and the
    // other applying it, so each malformed action is sent to both.
    for (const bool running : { false, true })
        for (const Case& c : cases)
        {
            // The action is turned back into one line of JSON for the failure message, as the case
            // keeps no text of its own.
            SCOPED_TRACE(testing::Message() << juce::JSON::toString(c.action, true) << (running ? " running" : " stopped"));
            auto p = prepared(running);
            const Snap before = snap(*p);
            p->handleAction(c.action);
            // The one expectation of this test. What the permitted areas hold afterwards isn't
            // looked at here; the table of valid actions covers the values.
            expectKept(before, snap(*p), c.changes);
        }
}
