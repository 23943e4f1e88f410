// MIDI learn from outside: talvek-host render's learn events on the MIDI input of a script, and
// the map it leaves (--map-out), the same at every block size; what it refuses.
#include "support/Fixtures.h"
#include "support/HostRun.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using talvek::test::TempDir;

namespace
{
// A knob (41 binds it at once and does not act), a note on an action, an encoder (1 then 1), a
// lone encoder value that times out 300 ms of rendered time later, a learn disarmed before
// anything came, and a clear.
const char* const learnScript = R"({ "seed": 3, "events": [
    { "sample": 0, "learn": "target", "target": "k:cutoff" },
    { "sample": 100, "midi": [176, 74, 41] },
    { "at": 0.1, "midi": [176, 74, 100] },
    { "at": 0.2, "learn": "target", "target": "a:regen" },
    { "at": 0.25, "midi": [144, 60, 100] },
    { "at": 0.3, "learn": "target", "target": "k:trigger" },
    { "at": 0.35, "midi": [176, 16, 1] },
    { "at": 0.36, "midi": [176, 16, 1] },
    { "at": 0.5, "learn": "target", "target": "k:jitter" },
    { "at": 0.55, "midi": [176, 17, 63] },
    { "at": 1.0, "learn": "target", "target": "k:reso" },
    { "at": 1.05, "learn": "off" },
    { "at": 1.1, "midi": [176, 18, 41] },
    { "at": 1.2, "learn": "clear", "target": "a:regen" }
  ] })";

struct Run
{
    HostResult result;
    juce::StringArray mapLines;
};

Run render(const TempDir& t, const juce::String& script, juce::StringArray extra, bool mapOut = true)
{
    const auto scriptFile = t.file("learn.json");
    scriptFile.replaceWithText(script);
    const auto map = t.file("map.json");
    map.deleteFile();
    juce::StringArray args { "render", "--out", t.file("out.wav").getFullPathName(), "--script",
                             scriptFile.getFullPathName() };
    if (mapOut)
        args.addArray({ "--map-out", map.getFullPathName() });
    args.addArray(extra);
    Run r { runHost(args), {} };
    map.readLines(r.mapLines);
    r.mapLines.removeEmptyStrings();
    return r;
}
} // namespace

TEST(RenderLearn, LearnEventsBindTheScriptsMidiAndTheMapIsWrittenAfterTheRender)
{
    TempDir t;
    const char* const expected = R"({"map":{"r2|1|16":"k:trigger","cc|1|17":"k:jitter","cc|1|74":"k:cutoff"},)"
                                 R"("learned":"k:jitter|cc|1|17","revision":5,"counter":4})";
    for (const char* block : { "512", "7", "8192" })
    {
        const auto r = render(t, learnScript, { "--seconds", "1.5", "--block", block });
        ASSERT_EQ(r.result.exitCode, 0) << r.result.output;
        ASSERT_EQ(r.mapLines.size(), 1) << block;
        EXPECT_EQ(r.mapLines[0], expected) << "block " << block;
    }

    // Without learning the map stays empty, and the line says so.
    const auto quiet = render(t, R"({ "events": [ { "at": 0.1, "midi": [176, 74, 41] } ] })", { "--seconds", "0.3" });
    ASSERT_EQ(quiet.result.exitCode, 0) << quiet.result.output;
    ASSERT_EQ(quiet.mapLines.size(), 1);
    EXPECT_EQ(quiet.mapLines[0], R"({"map":{},"learned":"","revision":0,"counter":0})");
}

TEST(RenderLearn, BadLearnEventsAndBundlesAreRefused)
{
    TempDir t;
    const char* const bad[] = {
        R"({ "events": [ { "at": 0, "learn": "maybe" } ] })",
        R"({ "events": [ { "at": 0, "learn": "target" } ] })",
        R"({ "events": [ { "at": 0, "learn": "clear", "target": 5 } ] })",
        R"({ "events": [ { "at": 0, "learn": true } ] })",
    };
    for (const char* script : bad)
    {
        const auto r = render(t, script, { "--seconds", "0.1" });
        EXPECT_EQ(r.result.exitCode, 2) << script << "\n" << r.result.output;
        EXPECT_TRUE(r.result.output.contains("render: ")) << r.result.output;
        EXPECT_TRUE(r.mapLines.isEmpty());
    }

    // A built bundle has no learn to reach and no map to write.
    for (const bool mapOut : { false, true })
    {
        const char* script = mapOut ? R"({ "events": [] })" : R"({ "events": [ { "at": 0, "learn": "off" } ] })";
        const auto r = render(t, script, { "--seconds", "0.1", "--plugin", TALVEK_VST3_PATH }, mapOut);
        EXPECT_EQ(r.result.exitCode, 2) << script << "\n" << r.result.output;
        EXPECT_TRUE(r.result.output.contains("in-process")) << r.result.output;
    }
}
