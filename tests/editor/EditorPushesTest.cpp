// What the editor sends the page on its own: the initialisation data, the 30 Hz tick's pushes,
// the "state" after a load, and what a hidden or still-loading page gets.
#include "EditorFixture.h"

#include <gtest/gtest.h>

#include <cmath>

using editortest::EditorRig;

namespace
{
int countOf(const std::vector<std::string>& names, const std::string& name)
{
    return int(std::count(names.begin(), names.end(), name));
}
} // namespace

TEST(EditorInitData, KeysInOrderWithEveryRangedParameter)
{
    for (const bool standalone : { false, true })
    {
        EditorRig rig(standalone);
        const auto data = rig.editor->initialisationData();
        const auto* o = data.getDynamicObject();
        ASSERT_NE(o, nullptr);
        juce::StringArray keys;
        for (const auto& p : o->getProperties())
            keys.add(p.name.toString());
        // A DynamicObject keeps its properties in the order they were set, so the joined text
        // checks the order as well as the names.
        EXPECT_EQ(keys.joinIntoString(","), "params,store,standalone,library,build,engine,midimap");
        EXPECT_EQ(bool(data["standalone"]), standalone);
        EXPECT_EQ(bool(data["library"]), standalone);
        EXPECT_EQ(data["build"]["version"].toString(), "0.2.1");
        EXPECT_TRUE(data["build"]["commit"].toString().isNotEmpty());

        int ranged = 0;
        for (auto* p : rig.proc->getParameters())
            if (auto* r = dynamic_cast<juce::RangedAudioParameter*>(p))
            {
                ++ranged;
                // The data holds doubles; cast back to float, the value must be exactly the
                // parameter's own.
                EXPECT_EQ(float(double(data["params"][juce::Identifier(r->getParameterID())])),
                          r->convertFrom0to1(r->getValue()))
                    << r->getParameterID();
            }
        EXPECT_EQ(data["params"].getDynamicObject()->getProperties().size(), ranged);
        // Compared as JSON text, because two juce::var objects are equal only when they are the
        // same object, not when their contents match.
        EXPECT_EQ(juce::JSON::toString(data["engine"], true), juce::JSON::toString(rig.proc->getEngineView(), true));
    }
}

TEST(EditorTick, FirstTickSendsOnlyTheLevelsAndTheIdleRecorder)
{
    EditorRig rig;
    rig.tick();
    // The levels cache starts at -1 and the recording time at -2, so they go once ("sec" -1,
    // nothing recording); the page already holds the rest.
    EXPECT_EQ(rig.sentNames(), (std::vector<std::string> { "levels", "record" }));
    EXPECT_EQ(juce::JSON::toString(rig.page.payloadsOf("record")[0], true), R"({"sec": -1})");
    rig.tick();
    EXPECT_TRUE(rig.sentNames().empty());
}

TEST(EditorTick, OrderIsEngineMapLevelsRecordParams)
{
    EditorRig rig;
    // Called on the processor and not through the editor's action event, so no "engine" goes at
    // once and the tick has to notice the change.
    rig.proc->handleAction(editortest::obj({ { "op", "regen" } }));
    // Raising the revision is enough to have the map sent, even though no binding changed.
    rig.proc->mapState.mapRevision.fetch_add(1);
    editortest::hostSets(rig.param("density"), 0.25f);
    rig.tick();
    EXPECT_EQ(rig.sentNames(), (std::vector<std::string> { "engine", "map", "levels", "record", "param" }));
}

TEST(EditorTick, HostAutomationGivesOneParamOnTheNextTick)
{
    EditorRig rig;
    rig.tick();
    // The result is dropped on purpose: the call moves the mark past the first tick's levels and
    // record, so they do not show up in the last check.
    rig.sentNames();
    editortest::hostSets(rig.param("density"), 0.35f);
    rig.tick();
    const auto params = rig.page.payloadsOf("param");
    ASSERT_EQ(params.size(), 1u);
    EXPECT_EQ(params[0]["id"].toString(), "density");
    // The single-precision value widened: the page cuts it to four decimals.
    EXPECT_EQ(double(params[0]["value"]), double(rig.plain("density")));
    rig.sentNames();
    rig.tick();
    EXPECT_TRUE(rig.sentNames().empty());
}

TEST(EditorTick, AValueThatStaysNaNIsSentOnEveryTick)
{
    EditorRig rig;
    auto& p = rig.param("density");
    editortest::hostSets(p, std::nanf(""));
    // Guards the premise: if the range's conversion replaced the NaN with a number, the loop below
    // would test nothing special.
    ASSERT_TRUE(std::isnan(rig.plain("density")));
    for (int i = 0; i < 3; ++i)
    {
        rig.tick();
        const auto names = rig.sentNames();
        // A NaN is unequal even to itself, so no noted value ever matches it. Only "param" is
        // counted, since the events sent beside it are not the point here.
        EXPECT_EQ(countOf(names, "param"), 1) << "tick " << i;
    }
}

TEST(EditorTick, LevelsGoOnlyWhenEitherMovesByHalfAThousandth)
{
    EditorRig rig;
    struct Row
    {
        float lo, hi;
        bool sent;
    };
    // The order of the rows matters, as each is measured from the last pair sent and not from the
    // last pair seen. In the fourth, 0.2004 is 0.0004 from the sent 0.2000 and stays back; in the
    // fifth, 0.2010 is 0.0010 from it and goes.
    const Row rows[] = {
        { 0.1000f, 0.2000f, true },  // from the -1 the caches start at
        { 0.1004f, 0.2000f, false }, // 0.0004: not a step
        { 0.1005f, 0.2000f, true },  // 0.0005 from the last sent 0.1000: both go
        { 0.1005f, 0.2004f, false },
        { 0.1005f, 0.2010f, true },
        { std::nanf(""), 0.2010f, true }, // a NaN is always a move
        { std::nanf(""), 0.2010f, true },
    };
    for (const auto& r : rows)
    {
        rig.proc->bandLow.store(r.lo);
        rig.proc->bandHigh.store(r.hi);
        rig.tick();
        const auto levels = rig.page.payloadsOf("levels");
        // payloadsOf looks through everything recorded, so the list is emptied for each row to be
        // counted alone.
        rig.page.events.clear();
        ASSERT_EQ(levels.size(), r.sent ? 1u : 0u) << r.lo << " " << r.hi;
        // A NaN would fail the equality below even when it was passed on correctly, so those rows
        // check only that something was sent.
        if (r.sent && !std::isnan(r.lo))
        {
            EXPECT_EQ(double(levels[0]["lo"]), double(r.lo));
            EXPECT_EQ(double(levels[0]["hi"]), double(r.hi));
        }
    }
}

TEST(EditorState, AChangeMessageSendsTheWholePictureAsState)
{
    EditorRig rig;
    // The synchronous form calls the listeners before it returns, so neither a message loop nor a
    // tick is needed.
    rig.proc->sendSynchronousChangeMessage();
    const auto states = rig.page.payloadsOf("state");
    ASSERT_EQ(states.size(), 1u);
    EXPECT_TRUE(states[0].hasProperty("midimap"));
    EXPECT_TRUE(states[0].hasProperty("params"));
}

TEST(EditorState, WhileHiddenNothingGoesAndALaterTickDoesNotResend)
{
    // A page that has loaded but is not shown.
    EditorRig rig(false, false);
    rig.proc->handleAction(editortest::obj({ { "op", "regen" } })); // the view changes
    editortest::hostSets(rig.param("density"), 0.6f);
    rig.proc->sendSynchronousChangeMessage();
    EXPECT_TRUE(rig.page.events.empty());
    // The "state" was built all the same, and its picture is what the page is taken to hold.
    rig.page.visible = true;
    rig.tick();
    EXPECT_EQ(rig.sentNames(), (std::vector<std::string> { "levels", "record" }));
}

TEST(EditorState, BeforeThePageLoadsNothingGoesAndOneStateFollowsTheLoad)
{
    EditorRig rig(false, true, false);
    rig.proc->sendSynchronousChangeMessage();
    // Two messages while loading must leave one "state" to send, not a queue of two.
    rig.proc->sendSynchronousChangeMessage();
    rig.tick();
    EXPECT_TRUE(rig.page.events.empty());
    rig.page.finishLoading();
    EXPECT_EQ(rig.sentNames(), (std::vector<std::string> { "state" }));
    rig.tick();
    // The tick during loading did not use up the first levels and record: they are still owed and
    // go now.
    EXPECT_EQ(rig.sentNames(), (std::vector<std::string> { "levels", "record" }));
}

TEST(EditorState, WhatChangedWhileLoadingGoesOnceThePageListens)
{
    EditorRig rig(false, true, false);
    editortest::hostSets(rig.param("density"), 0.7f);
    rig.proc->mapState.mapRevision.fetch_add(1);
    // This tick cannot reach the page, so it must not note the new values as sent; otherwise the
    // tick after loading would find nothing to send.
    rig.tick();
    EXPECT_TRUE(rig.page.events.empty());
    rig.page.finishLoading(); // no change message came: no "state"
    rig.tick();
    // The knob shows in the engine view as well.
    EXPECT_EQ(rig.sentNames(), (std::vector<std::string> { "engine", "map", "levels", "record", "param" }));
    EXPECT_EQ(rig.page.payloadsOf("param")[0]["id"].toString(), "density");
}

TEST(EditorMap, ALearnSendsItsTextOnceAndALaterChangeSendsNone)
{
    EditorRig rig;
    rig.proc->mapState.lastLearned = "k:density|cc|1|74";
    // The counter tells the tick that a learn took place. The second time only the revision rises,
    // and although lastLearned still holds the text, "learned" goes out empty.
    rig.proc->mapState.learnCounter.fetch_add(1);
    rig.proc->mapState.mapRevision.fetch_add(1);
    rig.tick();
    auto maps = rig.page.payloadsOf("map");
    ASSERT_EQ(maps.size(), 1u);
    EXPECT_EQ(maps[0]["learned"].toString(), "k:density|cc|1|74");
    rig.page.events.clear();
    rig.proc->mapState.mapRevision.fetch_add(1);
    rig.tick();
    maps = rig.page.payloadsOf("map");
    ASSERT_EQ(maps.size(), 1u);
    EXPECT_EQ(maps[0]["learned"].toString(), "");
}
