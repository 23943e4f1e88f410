// The page's action objects, {"op": name, keys...}, each turned into its effect: an atomic the
// audio thread reads, a short change of the engine under engineLock, or one of the engine
// commands, which decide themselves whether the change waits for the next launch point.
// Message thread only. Every number is read through the saturating readers, so no value the
// page sends reaches an undefined conversion; an op is matched on its exact text.

#include "processor/TalvekProcessor.h"
#include "state/RootSeqJson.h"
#include "state/VarRead.h"

#include <random>

namespace
{
using Lock = juce::SpinLock::ScopedLockType;
using talvek::varInt;

bool flag(const juce::var& a, const char* key)
{
    return bool(a[key]);
}

int integer(const juce::var& a, const char* key)
{
    return varInt(a[key]);
}

bool isLane(int t) noexcept
{
    return t >= 0 && t < talvek::numBeatLanes;
}

bool isCell(int t, int s) noexcept
{
    return isLane(t) && s >= 0 && s < talvek::beatLaneSteps;
}

// Bit t of a lane mask set or cleared in one read-modify-write: the Launchpad changes the same
// masks on the audio thread.
void setBit(std::atomic<int32_t>& mask, int t, bool on) noexcept
{
    if (!isLane(t))
        return;
    const int32_t bit = int32_t(1) << t;
    if (on)
        mask.fetch_or(bit);
    else
        mask.fetch_and(~bit);
}

// Lanes named by t: every lane when t < 0, lane t when 0..7, none above.
template <typename F>
void forLanes(int t, F&& f)
{
    if (t >= talvek::numBeatLanes)
        return;
    for (int lane = t < 0 ? 0 : t; lane <= (t < 0 ? talvek::numBeatLanes - 1 : t); ++lane)
        f(size_t(lane));
}

// Fresh lane seeds: a generator per thread, seeded from the system at its first use, so two
// instances (or two threads) never hand out the same sequence.
uint32_t freshLaneSeed()
{
    thread_local std::mt19937 rng { std::random_device {}() };
    return uint32_t(rng());
}

void bpm(TalvekProcessor& p, const juce::var& a)
{
    p.internalBpm = juce::jlimit(20.0f, 300.0f, talvek::varFloatSaturated(a["value"]));
}

void chain(TalvekProcessor& p, const juce::var& a)
{
    const auto mode = a["mode"].toString();
    const int i = integer(a, "i");
    const Lock lock(p.engineLock);
    auto& e = p.engine;
    if (mode == "add")
    {
        if (e.chainLen < talvek::chainCapacity && i >= 0 && i < talvek::numSlots)
            e.chain[size_t(e.chainLen++)] = int8_t(i);
    }
    else if (mode == "clear")
    {
        e.chainLen = 0;
        e.chainPos = -1;
        e.chainBars = 0;
    }
}

void preset(TalvekProcessor& p, const juce::var& a)
{
    // Step playback writes the pending knobs under the lock: copy them there, lay the preset
    // over the copy outside it, and let armPreset take the lock again for the landing.
    talvek::Knobs knobs;
    {
        const Lock lock(p.engineLock);
        knobs = p.readKnobs();
    }
    const juce::var& given = a["p"];
    if (talvek::isJsonObject(given))
        for (const auto& prop : given.getDynamicObject()->getProperties())
        {
            const auto name = prop.name.toString();
            if (const int k = talvek::knobIndex(name.toRawUTF8()); k >= 0)
                knobs[k] = talvek::finiteNumber(prop.value).value_or(0.0);
            else if (const int i = p.paramIndex(name); i >= 0 && size_t(i) < p.armedValues.size())
                p.armedValues[size_t(i)] =
                    p.paramList.getUnchecked(i)->convertTo0to1(talvek::varFloatSaturated(prop.value));
        }
    p.armedBeatClear = flag(a, "beatClear");
    p.armPreset(talvek::varSeed(a["seed"]), knobs);
}

void stats(TalvekProcessor& p, const juce::var& a)
{
    p.setStatsOn(flag(a, "on"));
}

void seed(TalvekProcessor& p, const juce::var& a)
{
    const uint32_t s = talvek::varSeed(a["seed"]);
    const Lock lock(p.engineLock);
    auto& e = p.engine;
    if (p.sequencer.isRunning())
    {
        e.pendingKind = talvek::pendingRegen;
        e.pendingLayer = talvek::layerAll;
        e.pendingSeed = s;
        e.pendingSlot = -1;
        return;
    }
    const talvek::Knobs knobs = p.readKnobs();
    e.pushUndo(knobs, false, talvek::whatRegen);
    e.regen(s, knobs);
}

void lfoDraw(TalvekProcessor& p, const juce::var& a)
{
    p.setLfoDrawOne(integer(a, "n"), a);
}

void beatEdit(TalvekProcessor& p, const juce::var& a)
{
    const int t = integer(a, "t"), s = integer(a, "s");
    if (isCell(t, s))
        p.beat.edits[size_t(t)][size_t(s)] = juce::jlimit(-1, 2, integer(a, "v"));
}

void beatClear(TalvekProcessor& p, const juce::var& a)
{
    p.beat.clearEdits(integer(a, "t")); // any negative lane clears them all
}

void beatRegen(TalvekProcessor& p, const juce::var& a)
{
    forLanes(integer(a, "t"), [&](size_t lane) { p.beat.setSeed(int(lane), freshLaneSeed()); });
}

void beatMute(TalvekProcessor& p, const juce::var& a)
{
    setBit(p.beat.mute, integer(a, "t"), flag(a, "on"));
}

void beatHold(TalvekProcessor& p, const juce::var& a)
{
    setBit(p.beat.hold, integer(a, "t"), flag(a, "down"));
}

void beatDrift(TalvekProcessor& p, const juce::var& a)
{
    setBit(p.beat.drift, integer(a, "t"), flag(a, "on"));
}

void beatHome(TalvekProcessor& p, const juce::var& a)
{
    // The lane's thresholds rebuilt from its own seed: drift undone.
    forLanes(integer(a, "t"), [&](size_t lane) { p.beat.setSeed(int(lane), p.beat.seeds[lane].load()); });
}

void beatThrow(TalvekProcessor& p, const juce::var& a)
{
    p.beatThrowHeld = flag(a, "down");
}

void beatCond(TalvekProcessor& p, const juce::var& a)
{
    const int t = integer(a, "t"), s = integer(a, "s");
    if (isCell(t, s))
        p.beat.cond[size_t(t)][size_t(s)] = juce::jlimit(0, 7, integer(a, "c"));
}

void beatRatchet(TalvekProcessor& p, const juce::var& a)
{
    const int t = integer(a, "t"), s = integer(a, "s");
    if (isCell(t, s))
        p.beat.rat[size_t(t)][size_t(s)] = juce::jlimit(1, 4, integer(a, "r"));
}

void beatLen(TalvekProcessor& p, const juce::var& a)
{
    const int t = integer(a, "t");
    if (isLane(t))
        p.beat.len[size_t(t)] = juce::jlimit(1, talvek::beatLaneSteps, integer(a, "n"));
}

void cond(TalvekProcessor& p, const juce::var& a)
{
    const int i = integer(a, "i");
    if (i < 0 || i >= talvek::numSteps)
        return;
    const Lock lock(p.engineLock);
    auto& ovr = p.engine.ovr;
    auto& row = flag(a, "dub") ? ovr.condDub : ovr.cond;
    row[size_t(i)] = int8_t((row[size_t(i)] + 1) % 5); // cycles the step conditions 0..4
    ++p.engine.gen[size_t(i)];
}

void voicePort(TalvekProcessor& p, const juce::var& a)
{
    p.setVoicePort(integer(a, "v"), a["name"].toString());
}

void voiceChan(TalvekProcessor& p, const juce::var& a)
{
    p.setVoiceChannel(integer(a, "v"), integer(a, "ch"));
}

void slideCc(TalvekProcessor& p, const juce::var& a)
{
    p.setSlideCc(integer(a, "cc"));
}

void midiInFilter(TalvekProcessor& p, const juce::var& a)
{
    p.setInputFilter(a["name"].toString(), integer(a, "mask"));
}

void clockPort(TalvekProcessor& p, const juce::var& a)
{
    p.setClockPort(a["name"].toString());
}

void hist(TalvekProcessor& p, const juce::var& a)
{
    const int n = integer(a, "n");
    const bool star = a["mode"].toString() == "star";
    const Lock lock(p.engineLock);
    auto& e = p.engine;
    if (star)
    {
        e.starSnap(n, p.readKnobs());
        return;
    }
    if (n < 0 || n >= e.undoCount)
        return;
    if (p.sequencer.isRunning())
    {
        e.pendingKind = talvek::pendingUndo;
        e.undoSteps = n + 1;
        e.pendingSlot = -1;
        return;
    }
    for (int k = 0; k <= n; ++k)
        e.undo();
}

void rootSeq(TalvekProcessor& p, const juce::var& a)
{
    p.applyRootSeq(talvek::rootSeqFromVar(a["list"]));
}

void mom(TalvekProcessor& p, const juce::var& a)
{
    const int i = integer(a, "i");
    if (i >= 0 && size_t(i) < p.pageMomentary.size())
        p.pageMomentary[size_t(i)] = flag(a, "down");
}

void throwAcid(TalvekProcessor& p, const juce::var& a)
{
    p.throwAcidHeld = flag(a, "down");
}

void throwDub(TalvekProcessor& p, const juce::var& a)
{
    p.throwDubHeld = flag(a, "down");
}

void slot(TalvekProcessor& p, const juce::var& a)
{
    const auto mode = a["mode"].toString();
    const auto m = mode == "store"   ? TalvekProcessor::slotSave
                   : mode == "clear" ? TalvekProcessor::slotClear
                                     : TalvekProcessor::slotRecall;
    p.doSlot(integer(a, "i"), m);
}

void play(TalvekProcessor& p, const juce::var&)
{
    p.sequencer.togglePlayRequest();
}

struct Op
{
    const char* name;
    void (*run)(TalvekProcessor&, const juce::var&);
};

constexpr Op ops[] = {
    { "bpm", bpm },
    { "chain", chain },
    { "preset", preset },
    { "stats", stats },
    { "seed", seed },
    { "lfoDraw", lfoDraw },
    { "beatEdit", beatEdit },
    { "beatClear", beatClear },
    { "beatRegen", beatRegen },
    { "beatMute", beatMute },
    { "beatHold", beatHold },
    { "beatDrift", beatDrift },
    { "beatHome", beatHome },
    { "beatThrow", beatThrow },
    { "beatCond", beatCond },
    { "beatRatchet", beatRatchet },
    { "beatLen", beatLen },
    { "cond", cond },
    { "voicePort", voicePort },
    { "voiceChan", voiceChan },
    { "slideCc", slideCc },
    { "midiInFilter", midiInFilter },
    { "clockPort", clockPort },
    { "hist", hist },
    { "rootSeq", rootSeq },
    { "mom", mom },
    { "throwAcid", throwAcid },
    { "throwDub", throwDub },
    { "slot", slot },
    { "play", play },
};

// The engine actions the page names; the numbers are doAction's.
struct NamedAction
{
    const char* name;
    EngineAction action;
};

constexpr NamedAction namedActions[] = {
    { "regen", actRegen },
    { "mutate", actMutate },
    { "lock", actLock },
    { "home", actHome },
    { "sethome", actSetHome },
    { "regenRhythm", actRegenRhythm },
    { "regenNotes", actRegenNotes },
    { "regenDub", actRegenDub },
    { "regenDubRhythm", actRegenDubRhythm },
    { "regenDubChords", actRegenDubChords },
    { "back", actBack },
    { "regenPerc", actRegenPerc },
    { "regenAcid2", actRegenAcid2 },
};
} // namespace

void TalvekProcessor::handleAction(const juce::var& action)
{
    if (!talvek::isJsonObject(action))
        return;
    const juce::var& op = action["op"];
    if (!op.isString())
        return;
    const juce::String name = op.toString();
    for (const auto& o : ops)
        if (name == o.name)
        {
            o.run(*this, action);
            return;
        }
    for (const auto& n : namedActions)
        if (name == n.name)
        {
            doAction(n.action);
            return;
        }
}
