// The engine view as the processor builds it: the key order of both modes and of the nested
// objects, a fresh instance, the patterns and the distance against the generator run on the
// captured inputs, the history and when it is rebuilt, the sampled sent-notes counter and the
// clock input's running state.

#include "processor/TalvekProcessor.h"
#include "engine/Pattern.h"
#include "support/Fixtures.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// The lists are compared as sequences, so moving a key fails the test just as adding or dropping
// one does.
const std::vector<juce::String> pluginKeys { "stats", "update", "swayDensity", "swayColor", "seed", "lock",
                                             "homePat", "dist", "active", "pendingSlot", "chainPos", "undo",
                                             "portSent", "hist", "cond", "condDub", "morph", "pending", "lfo",
                                             "lfoDraw", "lfoLoops", "pat", "slots", "chain", "rootSeq",
                                             "rootSeqPos", "mut", "playing", "armed", "step", "dubStep", "beat",
                                             "bpm", "hostSync" };
// In standalone mode these come after the last shared key.
const std::vector<juce::String> standaloneExtra { "clockPorts", "clockPort", "clockOpen", "voicePorts", "midiSetup",
                                                  "midiIns", "portNotice", "portNoticeN", "extRun" };

// JUCE keeps an object's properties in the order they were first set, so the result reflects how
// the view was built. A value that is no object gives an empty list.
std::vector<juce::String> keysOf(const juce::var& v)
{
    std::vector<juce::String> keys;
    if (auto* o = v.getDynamicObject())
        for (const auto& p : o->getProperties())
            keys.push_back(p.name.toString());
    return keys;
}

std::unique_ptr<TalvekProcessor> makeProcessor(bool standalone)
{
    // The guard has to be alive while the constructor runs, because that is when the processor
    // learns its mode. It ends with this function, and the finished processor keeps the mode.
    const ScopedWrapperType type(standalone ? juce::AudioProcessor::wrapperType_Standalone
                                            : juce::AudioProcessor::wrapperType_Undefined);
    auto p = std::make_unique<TalvekProcessor>();
    p->stopTimer();
    return p;
}

// Builds the rows in the view's form: five numbers per step, with the flags turned into 0 or 1.
// Only the pattern's own length is written.
juce::var acidRows(const talvek::Pattern& p, const talvek::AcidRow& row)
{
    juce::Array<juce::var> out;
    for (int i = 0; i < p.len; ++i)
    {
        const auto& s = row[size_t(i)];
        out.add(juce::Array<juce::var> { int(s.on), s.note, s.oct, int(s.acc), int(s.slide) });
    }
    return out;
}
} // namespace

TEST(EngineView, KeysComeInThePagesOrderInBothModes)
{
    for (bool standalone : { false, true })
    {
        auto p = makeProcessor(standalone);
        const juce::var view = p->getEngineView();
        // A copy per round, so the standalone keys never end up in the shared list.
        auto expected = pluginKeys;
        if (standalone)
            expected.insert(expected.end(), standaloneExtra.begin(), standaloneExtra.end());
        EXPECT_EQ(keysOf(view), expected) << (standalone ? "standalone" : "plug-in");
        EXPECT_EQ(keysOf(view["homePat"]), (std::vector<juce::String> { "acid", "dub" }));
        EXPECT_EQ(keysOf(view["pat"]), (std::vector<juce::String> { "acid", "dub", "bass", "perc", "acid2" }));
        EXPECT_EQ(keysOf(view["beat"]), (std::vector<juce::String> { "grid", "edits", "step", "len", "pos", "cond",
                                                                      "rat", "mute", "hold", "drift", "moved",
                                                                      "throw" }));
        EXPECT_TRUE(bool(view["hostSync"]) == !standalone);
    }
}

TEST(EngineView, AFreshInstance)
{
    struct Case
    {
        bool standalone;
        bool armed; // the play request starts as "not standalone"
    };
    // Created before the loop, so the folder is in place before each processor is built and stays
    // until the last one is gone.
    const talvek::test::TempHome home; // no stored "off" from the user's own folder
    for (const Case c : { Case { false, true }, Case { true, false } })
    {
        auto p = makeProcessor(c.standalone);
        const juce::var v = p->getEngineView();
        SCOPED_TRACE(c.standalone ? "standalone" : "plug-in");
        EXPECT_EQ(bool(v["armed"]), c.armed);
        EXPECT_FALSE(bool(v["playing"]));
        EXPECT_TRUE(bool(v["stats"]));
        EXPECT_TRUE(v["update"].isVoid());
        EXPECT_EQ(int(v["undo"]), 0);
        EXPECT_EQ(v["hist"].size(), 0);
        // -1 stands for no value here, as it does for the loop count and the step positions below;
        // 0 would be a real position.
        EXPECT_EQ(double(v["morph"]), -1.0);
        EXPECT_EQ(v["pending"].toString(), "");
        EXPECT_EQ(double(v["lfoLoops"]), -1.0);
        EXPECT_EQ(int(v["step"]), -1);
        EXPECT_EQ(int(v["beat"]["step"]), -1);
        for (const auto& pos : *v["beat"]["pos"].getArray())
            EXPECT_EQ(int(pos), -1);
        EXPECT_EQ(v["slots"].size(), 8);
        EXPECT_EQ(v["chain"].size(), 0);
        EXPECT_EQ(v["rootSeq"].size(), 8);
        EXPECT_EQ(v["lfo"].size(), 10);
        EXPECT_EQ(v["mut"].size(), 32);
        EXPECT_EQ(v["cond"].size(), 32);
        // Eight lanes of 16 steps in one flat list.
        EXPECT_EQ(v["beat"]["cond"].size(), 128);
        if (c.standalone)
        {
            // The port manager before its first scan.
            EXPECT_EQ(v["clockPorts"].size(), 0);
            EXPECT_TRUE(v["clockPorts"].isArray());
            EXPECT_EQ(v["clockOpen"].toString(), "");
            EXPECT_EQ(v["midiIns"].size(), 0);
            EXPECT_EQ(v["portNotice"].toString(), "");
            EXPECT_EQ(int(v["portNoticeN"]), 0);
            EXPECT_FALSE(bool(v["extRun"]));
        }
    }
}

TEST(EngineView, PatternsAndDistanceAreTheGeneratorsOnTheCapturedInputs)
{
    auto p = makeProcessor(false);
    talvek::Engine& e = p->engine;
    // Read as a signed 32-bit number, this seed would appear as -1294967296.
    e.regen(3000000000u, talvek::defaultKnobs); // above 2^31
    // Only the current latents change, not home, so the distance below must be greater than 0.
    e.lat[4][talvek::fOn] = 0.99;               // away from home
    const juce::var v = p->getEngineView();

    talvek::ViewEngineCopy c;
    // Takes the engine state into a separate copy, so the expected patterns come from the same
    // kind of input as the view and not from numbers written down by hand.
    p->captureEngineView(c, -1);
    const auto pat = talvek::computePattern(c.lat, c.perf, &c.ovr);
    const auto home = talvek::computePattern(c.home, c.perf, &c.homeOvr);
    // Home appears twice: with its own overrides for the homePat rows, and with the current
    // overrides for the distance. The second form keeps edits from being counted as step
    // differences on top of their own bytes.
    const auto homeNow = talvek::computePattern(c.home, c.perf, &c.ovr);
    EXPECT_EQ(double(v["seed"]), 3000000000.0) << "a seed above 2^31 stays positive";
    // The seed must also survive being written as JSON text and read back, which is how a page
    // would receive it.
    EXPECT_EQ(double(juce::JSON::parse(juce::JSON::toString(v, true))["seed"]), 3000000000.0);
    EXPECT_EQ(v["pat"]["acid"], acidRows(pat, pat.acid));
    EXPECT_EQ(v["pat"]["acid2"], acidRows(pat, pat.acid2));
    EXPECT_EQ(v["homePat"]["acid"], acidRows(home, home.acid));
    EXPECT_EQ(v["pat"]["dub"].size(), pat.dubLen);
    EXPECT_EQ(v["pat"]["perc"].size(), pat.len);
    const int base = talvek::Engine::patDistance(pat, homeNow, false);
    EXPECT_GT(base, 0);
    EXPECT_EQ(int(v["dist"]), base);

    // One differing override byte adds one, whichever row holds it; the home side is drawn with
    // the current edits, so a cond edit changes no step and adds exactly its byte.
    e.ovr.cond[7] = 2;
    EXPECT_EQ(int(p->getEngineView()["dist"]), base + 1);
    // This time the home side changes. The two override sets now differ in two places, hence base
    // + 2.
    e.homeOvr.condDub[9] = 1;
    EXPECT_EQ(int(p->getEngineView()["dist"]), base + 2);
}

TEST(EngineView, HistoryIsRebuiltOnlyWhenCountOrHeadChanges)
{
    auto p = makeProcessor(false);
    p->sequencer.setRunning(false);
    p->getEngineView();
    EXPECT_EQ(p->viewMemory.historyBuilds, 1) << "the first build fills the list";
    // An undo entry describes the state that was left, so the list must show the seed from before
    // the regen.
    const juce::uint32 before = p->engine.seed;
    p->doAction(actRegen);
    juce::var v = p->getEngineView();
    ASSERT_EQ(int(v["undo"]), 1);
    // An assertion that stops the test, because the lines below index into this entry.
    ASSERT_EQ(v["hist"].size(), 1);
    EXPECT_EQ(v["hist"][0]["what"].toString(), "Regen");
    EXPECT_EQ(double(v["hist"][0]["seed"]), double(before));
    EXPECT_EQ(p->viewMemory.historyBuilds, 2);

    // The entry's lists: scaleCount × oct + note for a step that sounds, -99 for a rest.
    const auto& r = p->engine.undoRing[size_t(p->engine.undoIndex(0))];
    // An entry without knobs of its own is drawn with the current ones.
    const auto pat = talvek::computePattern(r.lat, r.hasKnobs ? r.knobs : p->readKnobs(), &r.ovr);
    ASSERT_EQ(v["hist"][0]["acid"].size(), pat.len);
    for (int i = 0; i < pat.len; ++i)
    {
        const auto& s = pat.acid[size_t(i)];
        // With a scaleCount of 7, note 3 in octave 1 gives 7 * 1 + 3 = 10.
        EXPECT_EQ(int(v["hist"][0]["acid"][i]), s.on ? pat.scaleCount * s.oct + s.note : -99) << i;
    }

    for (int k = 0; k < 5; ++k)
        p->getEngineView();
    EXPECT_EQ(p->viewMemory.historyBuilds, 2) << "nothing changed: the kept list";

    // An undo and a push between two builds leave count and head as they were: the kept list.
    p->engine.undo();
    // The count goes from 1 to 0 and back to 1, and the new entry takes the place of the old one.
    // Count and head are what the rebuild is decided on, so this exchange goes unnoticed.
    p->engine.pushUndo(talvek::defaultKnobs, false, talvek::whatMutate);
    v = p->getEngineView();
    EXPECT_EQ(p->viewMemory.historyBuilds, 2);
    EXPECT_EQ(v["hist"][0]["what"].toString(), "Regen");

    p->doAction(actRegen);
    v = p->getEngineView();
    EXPECT_EQ(p->viewMemory.historyBuilds, 3);
    // The count is now 2, which forces a rebuild from the ring, and the mutate entry pushed above
    // appears for the first time.
    ASSERT_EQ(v["hist"].size(), 2);
    EXPECT_EQ(v["hist"][1]["what"].toString(), "Mutate") << "newest first";
}

TEST(EngineView, SentNotesAreSampledTwiceASecondAtMost)
{
    auto p = makeProcessor(false);
    // 256 ms before the 32-bit counter starts again at 0.
    juce::uint32 now = 0xFFFFFF00u; // the counter wraps during the test
    // The clock reads the local variable by reference, so adding to it moves time on without any
    // waiting.
    p->msClock = [&now] { return now; };
    p->portSentNotes = 5;
    EXPECT_EQ(int(p->getEngineView()["portSent"]), 5) << "the first build is long after time 0";
    struct Step
    {
        juce::uint32 advance;
        int sent;
        int shown;
    };
    // More than 500 ms must have passed since the last sample. At 100 and at exactly 500 the 5
    // stays, at 501 the 12 is taken, and the same holds for the next pair. The wrap falls within
    // the second step, where unsigned subtraction still gives 500.
    for (const Step s : { Step { 100, 9, 5 }, Step { 400, 11, 5 }, Step { 1, 12, 12 }, Step { 500, 20, 12 },
                          Step { 1, 21, 21 } })
    {
        now += s.advance;
        p->portSentNotes = s.sent;
        EXPECT_EQ(int(p->getEngineView()["portSent"]), s.shown) << "at " << now;
    }
}

TEST(EngineView, ClockRunningAndRootSequencePosition)
{
    // Standalone, because extRun is one of the keys that only that mode has.
    auto p = makeProcessor(true);
    p->sequencer.clockStart();
    EXPECT_TRUE(bool(p->getEngineView()["extRun"]));
    p->sequencer.clockStop();
    EXPECT_FALSE(bool(p->getEngineView()["extRun"]));
    EXPECT_EQ(int(p->getEngineView()["rootSeqPos"]), -1);
}

TEST(EngineView, StatsFollowTheSwitchAtOnce)
{
    const talvek::test::TempHome home; // the switch stores "off" in ping.json there
    auto p = makeProcessor(false);
    EXPECT_TRUE(bool(p->getEngineView()["stats"]));
    // The timer is stopped, so the next view has to read the switch itself and can't rely on a
    // callback to pass the change on.
    p->setStatsOn(false);
    EXPECT_FALSE(bool(p->getEngineView()["stats"]));
    p->setStatsOn(true);
    EXPECT_TRUE(bool(p->getEngineView()["stats"]));
}
