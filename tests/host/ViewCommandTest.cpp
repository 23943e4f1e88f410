// talvek-host view: one JSON line per view, nothing else on standard output; a scripted run
// prints at its view events and at the end; bad input is refused with exit code 2.
#include "support/HostRun.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace
{
// Trimming and dropping empty strings leaves only lines with content, so the number of lines can
// be compared with the number of views expected.
juce::StringArray outputLines(const HostResult& r)
{
    auto lines = juce::StringArray::fromLines(r.output.trim());
    lines.removeEmptyStrings();
    return lines;
}

// Every line must parse as a JSON object, so a stray message among the views fails here. The
// checks are EXPECT because ASSERT needs a function returning void. A line that fails to parse is
// still added, which keeps the size equal to the line count.
std::vector<juce::var> views(const HostResult& r)
{
    std::vector<juce::var> out;
    for (const auto& line : outputLines(r))
    {
        juce::var v;
        EXPECT_TRUE(juce::JSON::parse(line, v).wasOk()) << line.substring(0, 200);
        EXPECT_TRUE(v.isObject()) << line.substring(0, 200);
        out.push_back(v);
    }
    return out;
}
} // namespace

TEST(HostView, PrintsOneObjectWithTheKeysOfItsMode)
{
    struct Case
    {
        juce::StringArray args;
        int keys;
        // The key that must come last. JUCE objects keep their properties in insertion order, so
        // this checks the order of printing as well as the set's end.
        const char* last;
    };
    // Standalone mode prints nine keys more than the plain view, 43 against 34. Adding or removing
    // a key in the view means changing these numbers, and the last name too if the new key goes at
    // the end.
    for (const Case& c : { Case { { "view", "--seed", "7" }, 34, "hostSync" },
                           Case { { "view", "--seed", "7", "--standalone" }, 43, "extRun" } })
    {
        const auto r = runHost(c.args);
        ASSERT_EQ(r.exitCode, 0) << r.output;
        const auto v = views(r);
        ASSERT_EQ(v.size(), 1u) << r.output.substring(0, 300);
        const auto& props = v[0].getDynamicObject()->getProperties();
        EXPECT_EQ(props.size(), c.keys);
        EXPECT_EQ(props.getName(props.size() - 1).toString(), c.last);
        EXPECT_EQ(double(v[0]["seed"]), 7.0);
        EXPECT_EQ(int(v[0]["undo"]), 0) << "a seed leaves no undo entry";
    }
    // The same seed prints the same line.
    EXPECT_EQ(runHost({ "view", "--seed", "7" }).output, runHost({ "view", "--seed", "7" }).output);
}

TEST(HostView, AScriptPrintsAtItsViewEventsAndAtTheEnd)
{
    talvek::test::TempDir dir;
    // Playing on the internal clock at 126 BPM a loop of 16 steps lasts about 1.9 s: a regen
    // while running waits for the next loop start.
    dir.file("s.json").replaceWithText(R"({"seed": 9, "events": [
        {"at": 0, "transport": "play"},
        {"at": 0.3, "action": 1},
        {"at": 0.5, "view": true},
        {"at": 2.5, "view": true}]})");
    const auto r = runHost({ "view", "--script", dir.path("s.json") });
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const auto v = views(r);
    // Two view events and the one printed at the end.
    ASSERT_EQ(v.size(), 3u) << r.output.substring(0, 300);
    // At 0.5 s the action from 0.3 s is still waiting for the loop start at about 1.9 s, so the
    // view names it as pending and shows the old seed.
    EXPECT_EQ(v[0]["pending"].toString(), "Regen");
    EXPECT_EQ(double(v[0]["seed"]), 9.0);
    EXPECT_TRUE(bool(v[0]["playing"]));
    // By 2.5 s the loop has started again: nothing is pending, the seed is new, and the single
    // undo entry holds the seed that was replaced, 9.
    EXPECT_EQ(v[1]["pending"].toString(), "");
    EXPECT_NE(double(v[1]["seed"]), 9.0);
    EXPECT_EQ(int(v[1]["undo"]), 1);
    EXPECT_EQ(v[1]["hist"][0]["what"].toString(), "Regen");
    EXPECT_EQ(double(v[1]["hist"][0]["seed"]), 9.0);
    EXPECT_EQ(juce::JSON::toString(v[2]), juce::JSON::toString(v[1])) << "the end is the last event's time";

    // --seconds goes on past the last event; render ignores view events.
    const auto longer = runHost({ "view", "--script", dir.path("s.json"), "--seconds", "3" });
    ASSERT_EQ(longer.exitCode, 0) << longer.output;
    // Still three lines: the option moves the final view from 2.5 s to 3 s and adds none.
    ASSERT_EQ(views(longer).size(), 3u);
    const auto render = runHost({ "render", "--script", dir.path("s.json"), "--out", dir.path("o.wav") });
    EXPECT_EQ(render.exitCode, 0) << render.output;
}

TEST(HostView, BadInputIsRefusedWithExitCodeTwo)
{
    talvek::test::TempDir dir;
    // The number 1 is refused although it would convert to true: the event accepts only the JSON
    // value true.
    dir.file("bad.json").replaceWithText("{\"events\": [{\"at\": 0, \"view\": 1}]}");
    struct Case
    {
        juce::StringArray args;
        const char* says;
    };
    for (const Case& c : { Case { { "view", "--plugin", "x" }, "unknown option --plugin" },
                           Case { { "view", "--nope" }, "unknown option --nope" },
                           Case { { "view", "--script", dir.path("none.json") }, "no script file" },
                           Case { { "view", "--script", dir.path("bad.json") }, "\"view\" must be true" },
                           Case { { "view", "--seconds", "2" }, "belongs to a --script run" },
                           Case { { "view", "--state", dir.path("none.chunk") }, "" } })
    {
        const auto r = runHost(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.args.joinIntoString(" ") << "\n" << r.output;
        EXPECT_TRUE(r.output.contains(c.says)) << r.output;
        // The output also holds the error text, so it need not be empty; what must not appear is a
        // view, which would start with a brace.
        EXPECT_FALSE(r.output.trim().startsWith("{")) << "nothing on standard output";
    }
}

TEST(HostView, ActionsApplyBeforeTheViewAndTheHistoryShowsThePatternTheyReplaced)
{
    talvek::test::TempDir dir;
    // The blank line and the two ops that are not recognised are passed over without failing the
    // run. Only the first line takes effect.
    dir.file("a.txt").replaceWithText("{\"op\": \"seed\", \"seed\": 42}\n\n{\"op\": \"Regen\"}\n{\"op\": \"nope\"}\n");
    const auto r = runHost({ "view", "--seed", "7", "--actions", dir.path("a.txt") });
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const auto v = views(r);
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(double(v[0]["seed"]), 42.0);
    EXPECT_EQ(int(v[0]["undo"]), 1) << "an op in another letter case and an unknown op change nothing";
    ASSERT_EQ(v[0]["hist"].size(), 1);
    // This label comes from the seed op. The "Regen" line in the file did nothing, or there would
    // be a second undo entry.
    EXPECT_EQ(v[0]["hist"][0]["what"].toString(), "Regen");
    // The entry keeps the seed that was replaced, 7, while the view itself already shows 42.
    EXPECT_EQ(double(v[0]["hist"][0]["seed"]), 7.0);

    // The entry's acid list is the seed-7 pattern: scaleCount × oct + note, -99 for a rest.
    const auto pattern = runHost({ "pattern", "--seed", "7" });
    ASSERT_EQ(pattern.exitCode, 0) << pattern.output;
    const juce::var p = juce::JSON::parse(pattern.output);
    juce::Array<juce::var> acid;
    // Rebuilds the list from the pattern command's separate fields. With a scaleCount of 7, for
    // example, oct 1 and note 3 give 7 × 1 + 3 = 10.
    for (int i = 0; i < int(p["len"]); ++i)
    {
        const auto& s = p["acid"][i];
        acid.add(bool(s["on"]) ? int(p["scaleCount"]) * int(s["oct"]) + int(s["note"]) : -99);
    }
    // Comparing the JSON text checks length, order and values at once.
    EXPECT_EQ(juce::JSON::toString(v[0]["hist"][0]["acid"]), juce::JSON::toString(juce::var(acid)));
}

TEST(HostView, APageEventWhilePlayingWaitsForTheLoopStart)
{
    talvek::test::TempDir dir;
    dir.file("s.json").replaceWithText(R"({"events": [
        {"at": 0, "transport": "play"},
        {"at": 0.3, "page": {"op": "seed", "seed": 5}},
        {"at": 0.5, "view": true},
        {"at": 2.5, "view": true}]})");
    // The script names no seed, so --seed supplies the starting one that the first view must still
    // show.
    const auto r = runHost({ "view", "--seed", "7", "--script", dir.path("s.json") });
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const auto v = views(r);
    ASSERT_EQ(v.size(), 3u);
    // A page's seed op is held back under the same "Regen" label as the action in the script test.
    // It has not been applied at 0.5 s, and has been by 2.5 s, after the loop start.
    EXPECT_EQ(v[0]["pending"].toString(), "Regen");
    EXPECT_EQ(double(v[0]["seed"]), 7.0);
    EXPECT_EQ(double(v[1]["seed"]), 5.0);
    EXPECT_EQ(v[1]["pending"].toString(), "");
}

TEST(HostView, ActionFilesThatAreNotObjectLinesAreRefused)
{
    talvek::test::TempDir dir;
    dir.file("list.txt").replaceWithText("[1, 2]\n");
    // The first line is a valid action, so this file shows that one bad line refuses the whole
    // file: no view is printed for the part that could be read. The third name, none.txt, is never
    // written and covers a file that does not exist.
    dir.file("text.txt").replaceWithText("{\"op\": \"seed\"}\nnot json\n");
    for (const char* name : { "list.txt", "text.txt", "none.txt" })
    {
        const auto r = runHost({ "view", "--actions", dir.path(name) });
        EXPECT_EQ(r.exitCode, 2) << name << "\n" << r.output;
        EXPECT_FALSE(r.output.trim().startsWith("{")) << name;
    }
}
