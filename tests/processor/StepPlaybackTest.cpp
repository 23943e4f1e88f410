// Step playback as heard from outside: when deferred actions land, the chain, the morph, the
// Repeat and Half pads, the chord rate, ties and slides, and a long random run in which every
// note-on gets exactly one note-off.
#include "support/BlockHarness.h"

#include "engine/Pattern.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <set>
#include <random>

using talvek::test::BlockHarness;
using talvek::test::describe;
using talvek::test::MidiEvent;

namespace
{
constexpr double sr = 48000.0;
constexpr juce::int64 sps = 6000; // 120 BPM at 48 kHz

struct Player
{
    TalvekProcessor proc;
    BlockHarness h { proc, sr };

    Player()
    {
        proc.internalBpm = 120.0f;
        proc.engine.rng = 777;
        h.set("slide", 0.0f);
        h.set("bassOn", 0.0f);
        h.set("dubOn", 0.0f);
        h.set("drift", 0.0f);
        h.fixPattern(31, true);
    }

    // Renders until just after global step k has played.
    void afterStep(juce::int64 k) { h.runTo(k * sps + 10, 1000); }

    juce::int32 pendingKind()
    {
        const juce::SpinLock::ScopedLockType lock(proc.engineLock);
        return proc.engine.pendingKind;
    }

    // The first global step after `from` at which the pending action is gone.
    juce::int64 landingStep(juce::int64 from, juce::int64 last = 80)
    {
        for (juce::int64 k = from + 1; k <= last; ++k)
        {
            afterStep(k);
            if (pendingKind() == talvek::pendingNone)
                return k;
        }
        return -1;
    }

    void saveSlotWith(int slot, uint32_t seed)
    {
        h.fixPattern(seed, true);
        proc.doSlot(slot, TalvekProcessor::slotSave);
    }
};

enum class Armed
{
    regen,
    recall
};
} // namespace

TEST(StepPlayback, LaunchModesDecideWhereADeferredActionLands)
{
    struct Case
    {
        int mode; // Loop, Bar, Beat, Now
        Armed what;
        int morph;
        juce::int64 landsAt; // armed after step 5 of a 32-step pattern
    };
    const Case cases[] = {
        { 0, Armed::regen, 0, 32 },  { 1, Armed::regen, 0, 16 },  { 2, Armed::regen, 0, 8 },
        { 3, Armed::regen, 0, 6 },   { 0, Armed::recall, 0, 32 }, { 1, Armed::recall, 0, 16 },
        { 2, Armed::recall, 0, 8 },  { 3, Armed::recall, 0, 6 },
        // A recall that glides waits for the pattern start whatever the mode.
        { 3, Armed::recall, 2, 32 }, { 2, Armed::recall, 1, 32 },
        // Other actions do not wait for a glide.
        { 3, Armed::regen, 2, 6 },
    };
    for (const auto& c : cases)
    {
        Player p;
        p.h.set("steps", 32.0f);
        p.h.set("trigger", float(c.mode));
        p.h.set("morph", float(c.morph));
        p.saveSlotWith(2, 555);
        p.h.fixPattern(31, true);
        p.afterStep(5);
        if (c.what == Armed::regen)
            p.proc.doAction(actRegen);
        else
            p.proc.doSlot(2, TalvekProcessor::slotRecall);
        ASSERT_NE(p.pendingKind(), talvek::pendingNone);
        EXPECT_EQ(p.landingStep(5), c.landsAt) << "mode " << c.mode << " morph " << c.morph
                                               << (c.what == Armed::regen ? " regen" : " recall");
    }
}

TEST(StepPlayback, AGlideRunsForTheLoopsChosenWhenItBeganAndAnActionFinishesIt)
{
    struct Case
    {
        const char* name;
        bool changeMorphMidway;
        bool regenMidway;
        juce::int64 glideEnds; // global step at which morphing stops
    };
    const Case cases[] = {
        { "two loops", false, false, 48 },
        { "the morph setting changed during the glide", true, false, 48 },
        { "a regeneration lands at the next pattern start", false, true, 32 },
    };
    for (const auto& c : cases)
    {
        Player p;
        p.h.set("morph", 2.0f); // two loops
        p.saveSlotWith(0, 1001);
        const auto target = p.proc.engine.slots[0].lat;
        p.h.fixPattern(31, true);
        p.afterStep(5);
        p.proc.doSlot(0, TalvekProcessor::slotRecall);
        p.afterStep(16);
        ASSERT_TRUE(p.proc.engine.morphing) << c.name;
        p.afterStep(20);
        if (c.changeMorphMidway)
            p.h.set("morph", 4.0f);
        if (c.regenMidway)
            p.proc.doAction(actRegen);
        juce::int64 ended = -1;
        for (juce::int64 k = 21; k <= 80 && ended < 0; ++k)
        {
            p.afterStep(k);
            if (!p.proc.engine.morphing)
                ended = k;
        }
        EXPECT_EQ(ended, c.glideEnds) << c.name;
        if (!c.regenMidway)
            EXPECT_EQ(p.proc.engine.lat, target) << c.name;
        else
            EXPECT_NE(p.proc.engine.lat, target) << c.name;
    }
}

TEST(StepPlayback, TheChainSkipsUnusedSlotsAndWritesNoUndoEntries)
{
    Player p;
    p.proc.playRequest = false;
    p.h.runFor(512, 512);
    p.saveSlotWith(0, 11);
    p.saveSlotWith(5, 55);
    {
        const juce::SpinLock::ScopedLockType lock(p.proc.engineLock);
        p.proc.engine.chain = {};
        p.proc.engine.chain[0] = 0;
        p.proc.engine.chain[1] = 3;
        p.proc.engine.chain[2] = 5;
        p.proc.engine.chainLen = 3;
    }
    p.h.set("chainOn", 1.0f);
    p.h.set("chainEvery", 0.0f); // every loop
    const auto undoBefore = p.proc.engine.undoCount;
    p.proc.playRequest = true;
    const juce::int64 start = p.h.now;
    std::vector<int> active;
    for (int loop = 0; loop < 5; ++loop)
    {
        p.h.runTo(start + (loop * 16 + 1) * sps, 1000);
        active.push_back(p.proc.engine.active);
    }
    EXPECT_EQ(active, std::vector<int>({ 0, 5, 0, 5, 0 }));
    EXPECT_EQ(p.proc.engine.undoCount, undoBefore);
}

TEST(StepPlayback, RepeatAndHalfChangeThePlayedPosition)
{
    struct Case
    {
        int pad; // index into the momentary flags
        juce::int64 pressedBefore;
        std::vector<int> published; // after steps pressedBefore, pressedBefore + 1, ...
        std::vector<bool> sounds;
    };
    const Case cases[] = {
        { 2, 6, { 6, 7, 4, 5, 6, 7, 4 }, { true, true, true, true, true, true, true } },
        { 3, 4, { 4, 4, 5, 5, 6, 6 }, { true, false, true, false, true, false } },
    };
    for (const auto& c : cases)
    {
        Player p;
        p.h.set("beatOn", 1.0f);
        p.h.runTo(c.pressedBefore * sps - 10, 1000);
        p.proc.pageMomentary[size_t(c.pad)] = true;
        std::vector<int> published;
        std::vector<bool> sounds;
        for (size_t i = 0; i < c.published.size(); ++i)
        {
            const juce::int64 k = c.pressedBefore + juce::int64(i);
            const size_t before = p.h.onsOf(1).size();
            p.afterStep(k);
            published.push_back(p.proc.publishedStep.load());
            sounds.push_back(p.h.onsOf(1).size() > before);
            EXPECT_EQ(p.proc.publishedBeatStep.load(), k % 16) << "the drums keep running";
        }
        EXPECT_EQ(published, c.published) << "pad " << c.pad;
        EXPECT_EQ(sounds, c.sounds) << "pad " << c.pad;
    }
}

TEST(StepPlayback, HalfDoublesTheNoteLength)
{
    Player p;
    p.h.runTo(4 * sps - 10, 1000);
    p.proc.pageMomentary[3] = true;
    p.afterStep(6);
    bool found = false;
    for (const auto& e : p.h.out)
        found = found || (e.channel() == 1 && e.isNoteOff() && e.time == 4 * sps + juce::int64(0.55f * 2 * sps));
    EXPECT_TRUE(found) << "gate 0.55 of two steps";
}

TEST(StepPlayback, ChordRateSpacesTheChordStepsAndTheirIndex)
{
    struct Case { int rate; juce::int64 every; };
    for (const Case c : { Case { 0, 1 }, Case { 1, 2 }, Case { 2, 4 } })
    {
        Player p;
        p.h.set("dubOn", 1.0f);
        p.h.set("bassOn", 1.0f);
        p.h.set("dubRate", float(c.rate));
        p.proc.engine.ovr.dub.fill(1);
        std::vector<int> dubSteps;
        for (juce::int64 k = 0; k < 16; ++k)
        {
            p.afterStep(k);
            dubSteps.push_back(p.proc.publishedDubStep.load());
        }
        std::set<juce::int64> chordTimes;
        for (auto t : p.h.onTimes(2))
            chordTimes.insert(t);
        std::set<juce::int64> want;
        for (juce::int64 k = 0; k < 16; k += c.every)
            want.insert(k * sps);
        EXPECT_EQ(chordTimes, want) << "rate " << c.rate;
        for (auto t : p.h.onTimes(3))
            EXPECT_EQ(t % (c.every * sps), 0) << "the sub follows the chord steps, rate " << c.rate;
        for (juce::int64 k = 0; k < 16; ++k)
            EXPECT_EQ(dubSteps[size_t(k)] % 16, int(k / c.every) % 16) << "rate " << c.rate << " step " << k;
    }
}

TEST(StepPlayback, SlidesTieNotesAndOverlapANewNoteBy4ms)
{
    // A pattern in which every step slides, with a repeated note somewhere.
    for (uint32_t seed = 1; seed < 400; ++seed)
    {
        Player p;
        p.h.set("slide", 1.0f);
        p.h.fixPattern(seed, true);
        talvek::Pattern pat;
        {
            const juce::SpinLock::ScopedLockType lock(p.proc.engineLock);
            pat = talvek::computePattern(p.proc.engine.lat, p.proc.perfKnobs(p.proc.readKnobs()), &p.proc.engine.ovr);
        }
        int same = -1, differ = -1;
        for (int i = 1; i < 15; ++i)
        {
            const auto &a = pat.acid[size_t(i)], &b = pat.acid[size_t(i + 1)];
            if (!a.slide || !b.on)
                continue;
            const bool inScale = a.note >= 0 && a.note < pat.scaleCount && b.note >= 0 && b.note < pat.scaleCount;
            if (a.note == b.note && a.oct == b.oct && same < 0)
                same = i;
            if (inScale && a.note != b.note && a.oct == b.oct && differ < 0)
                differ = i;
        }
        if (same < 0 || differ < 0)
            continue;

        p.afterStep(16);
        auto onsAt = [&](juce::int64 t) {
            std::vector<MidiEvent> r;
            for (const auto& e : p.h.out)
                if (e.channel() == 1 && e.isNoteOn() && e.time == t)
                    r.push_back(e);
            return r;
        };
        EXPECT_TRUE(onsAt((same + 1) * sps).empty()) << "seed " << seed << ": the held note continues";
        const auto next = onsAt((differ + 1) * sps);
        ASSERT_EQ(next.size(), 1u) << "seed " << seed;
        // The note that was held before the new one ends 4 ms (192 samples) after it starts.
        int previous = -1;
        for (const auto& e : p.h.out)
            if (e.channel() == 1 && e.isNoteOn() && e.time < next[0].time)
                previous = e.number();
        bool overlap = false;
        for (const auto& e : p.h.out)
            overlap = overlap
                      || (e.channel() == 1 && e.isNoteOff() && e.number() == previous && e.time == next[0].time + 192);
        EXPECT_TRUE(overlap) << "seed " << seed;
        return;
    }
    FAIL() << "no seed gave both a repeated and a changing slide";
}

TEST(StepPlayback, StepConditionsFollowTheLoopCount)
{
    struct Case { int cond; std::vector<bool> loops; };
    const Case cases[] = {
        { 1, { true, false, true, false } },  // "1:2"
        { 2, { false, true, false, true } },  // "2:2"
        { 3, { true, false, false, false } }, // "1:4"
        { 4, { false, false, false, false } }, // "fill", pad up
    };
    for (const auto& c : cases)
    {
        Player p;
        p.h.set("steps", 4.0f);
        p.proc.engine.ovr.cond.fill(int8_t(c.cond));
        std::vector<bool> played;
        for (int loop = 0; loop < 4; ++loop)
        {
            const size_t before = p.h.onsOf(1).size();
            p.h.runTo((loop + 1) * 4 * sps, 1000);
            played.push_back(p.h.onsOf(1).size() > before);
        }
        EXPECT_EQ(played, c.loops) << "condition " << c.cond;
    }
}

namespace
{
// Checks that every (channel, note) alternates on, off, on, off ... and reports the first fault.
std::string pairingFault(const std::vector<MidiEvent>& out, bool requireAllOff)
{
    std::map<int, bool> on;
    for (const auto& e : out)
    {
        if (!e.isNoteOn() && !e.isNoteOff())
            continue;
        const int key = e.channel() * 128 + e.number();
        if (e.isNoteOn())
        {
            if (on[key])
                return "second note-on without a note-off: " + describe(e);
            on[key] = true;
        }
        else
        {
            if (!on[key])
                return "note-off without a note-on: " + describe(e);
            on[key] = false;
        }
    }
    if (requireAllOff)
        for (const auto& [key, isOn] : on)
            if (isOn)
                return "note still on at the end: channel " + std::to_string(key / 128) + " note "
                       + std::to_string(key % 128);
    return {};
}
} // namespace

TEST(StepPlayback, EveryNoteOnGetsExactlyOneNoteOffThroughRandomPlay)
{
    struct Knob { const char* id; float lo, hi; bool integral; };
    const Knob knobs[] = {
        { "steps", 1, 32, true },   { "density", 0, 1, false },  { "slide", 0, 1, false },
        { "gate", 0.1f, 1, false }, { "swing", 0, 0.6f, false }, { "jitter", 0, 1, false },
        { "dubRate", 0, 2, true },  { "trigger", 0, 3, true },   { "morph", 0, 4, true },
        { "padLevel", 0, 1, false }, { "acid2On", 0, 1, true },  { "beatOn", 0, 1, true },
        { "dubOn", 0, 1, true },    { "bassOn", 0, 1, true },    { "bassStyle", 0, 3, true },
        { "chainOn", 0, 1, true },  { "chainEvery", 0, 4, true }, { "energy", -1, 1, false },
        { "dubSteps", 0, 32, true }, { "chord", 0, 3, true },    { "root", 0, 11, true },
        { "acidOct", -1, 1, true },
    };
    for (uint32_t seed : { 1u, 2u, 3u })
    {
        TalvekProcessor proc;
        BlockHarness h(proc, sr);
        proc.engine.rng = seed;
        h.fixPattern(seed * 101, false);
        h.set("beatOn", 1.0f);
        h.set("acid2On", 1.0f);
        h.set("padLevel", 0.6f);
        h.head.bpm = 128.0;
        std::mt19937 rng(seed);
        auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
        auto pick = [&](int n) { return int(rng() % unsigned(n)); };
        bool hostSync = false;
        const juce::int64 end = juce::int64(40 * sr);
        while (h.now < end)
        {
            h.runFor(juce::int64(uniform(500, 30000)), 1 + pick(2048));
            switch (pick(9))
            {
            case 0: proc.doAction(pick(16)); break;
            case 1: proc.doSlot(pick(8), TalvekProcessor::SlotMode(pick(4))); break;
            case 2:
            case 3:
            {
                const auto& k = knobs[size_t(pick(int(std::size(knobs))))];
                const double v = uniform(k.lo, k.hi);
                h.set(k.id, k.integral ? float(std::round(v)) : float(v));
                break;
            }
            case 4: proc.playRequest = !proc.playRequest.load(); break;
            case 5:
                hostSync = !hostSync;
                h.useHead(hostSync);
                break;
            case 6: h.head.ppqAtZero += uniform(-8, 8); break; // a locate or loop
            case 7:
            {
                const juce::SpinLock::ScopedLockType lock(proc.engineLock);
                proc.releaseAll(proc.samplePos);
                // Nothing is left to start, and every sounding note has its note-off queued now.
                std::set<int> offs;
                for (int i = 0; i < proc.noteOut.count; ++i)
                {
                    const auto& e = proc.noteOut.items[size_t(i)];
                    ASSERT_EQ(e.value, 0) << "seed " << seed;
                    ASSERT_EQ(e.time, proc.samplePos) << "seed " << seed;
                    if (e.isCC == 0)
                        offs.insert((e.channel - 1) * 128 + e.number);
                }
                for (int key = 0; key < 16 * 128; ++key)
                    if (proc.notesSounding[size_t(key)])
                        EXPECT_TRUE(offs.count(key)) << "seed " << seed << ": channel " << key / 128 + 1 << " note "
                                                     << key % 128 << " would keep sounding";
                break;
            }
            default: proc.pageMomentary[size_t(pick(6))] = pick(2) == 1; break;
            }
            proc.throwAcidHeld = false;
            proc.throwDubHeld = false;
            const auto fault = pairingFault(h.out, false);
            ASSERT_TRUE(fault.empty()) << "seed " << seed << " at " << h.now << ": " << fault;
        }
        proc.playRequest = false;
        h.runFor(juce::int64(sr), 512);
        const auto fault = pairingFault(h.out, true);
        EXPECT_TRUE(fault.empty()) << "seed " << seed << ": " << fault;
        EXPECT_GT(h.onsOf(1).size() + h.onsOf(10).size(), 50u);
    }
}

TEST(StepPlayback, KnobsOutsideTheirRangesStillGiveNotesInRange)
{
    Player p;
    p.h.set("dubOn", 1.0f);
    p.h.set("bassOn", 1.0f);
    p.h.set("padLevel", 0.5f);
    {
        // As a slot or project file may leave them: the readers do not clamp knob numbers.
        const juce::SpinLock::ScopedLockType lock(p.proc.engineLock);
        talvek::Knobs wild = p.proc.readKnobs();
        wild[talvek::kGate] = 1e300;
        wild[talvek::kRoot] = -1e9;
        wild[talvek::kAcidOct] = std::numeric_limits<double>::quiet_NaN();
        wild[talvek::kDubOct] = 1e12;
        wild[talvek::kChord] = -7;
        wild[talvek::kBassStyle] = std::numeric_limits<double>::infinity();
        p.proc.engine.writePendingKnobs(wild);
    }
    p.h.runFor(17 * sps, 512);
    const auto ons = p.h.onsOf(1);
    ASSERT_GT(ons.size(), 8u);
    // The gate counts as its largest value, 1: each note lasts exactly one step.
    for (const auto& on : ons)
    {
        if (on.time >= 16 * sps)
            continue;
        bool ended = false;
        for (const auto& e : p.h.out)
            ended = ended || (e.isNoteOff() && e.channel() == 1 && e.number() == on.number() && e.time == on.time + sps);
        EXPECT_TRUE(ended) << "note at " << on.time;
    }
    EXPECT_TRUE(std::isfinite(p.proc.synth.acid.targetPitch));
}
