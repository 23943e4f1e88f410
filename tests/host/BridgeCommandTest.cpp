// talvek-host bridge: the editor's side of the page bridge driven by JSON lines, with what the
// page and the desktop would have been handed as JSON lines back.
#include "support/HostRun.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
// Runs the host program's bridge command on small scripts and compares what it prints with what
// the page and the desktop should get. bridge() writes the script to a file, starts the host
// through bash with its streams redirected, and parses the output into a BridgeRun. kinds() and
// desktopOpens() reduce that to string lists, so one comparison checks content, order and count
// together. Each call is a separate process in its own folder, so tests share nothing but the
// constants.
struct BridgeRun
{
    int exitCode = -1;
    std::vector<juce::var> lines; // standard output, one object a line
    juce::String error;           // standard error
};

// Runs the bridge in a fresh folder with input as its standard input.
BridgeRun bridge(const juce::StringArray& input, const juce::StringArray& args = {})
{
    talvek::test::TempDir t;
    const auto in = t.file("in.jsonl"), out = t.file("out.jsonl"), err = t.file("err.txt");
    EXPECT_TRUE(in.replaceWithText(input.joinIntoString("\n") + "\n"));
    // bash takes the first word after the script as $0 and the next as $1, so the folder is $0,
    // the host is $1 and the added arguments start at $2. They are passed on quoted, so one
    // holding spaces or $( ) arrives as a single unchanged word. exec puts the host in the shell's
    // place, so the exit code is the host's own.
    juce::StringArray cmd { "/bin/bash", "-c", "cd \"$0\" && exec \"$1\" bridge \"${@:2}\" < in.jsonl > out.jsonl 2> err.txt",
                            t.dir.getFullPathName(), TALVEK_HOST_PATH };
    cmd.addArray(args);
    BridgeRun r;
    r.exitCode = runCommand(cmd).exitCode;
    for (const auto& line : juce::StringArray::fromLines(out.loadFileAsString()))
    {
        if (line.isEmpty())
            continue;
        juce::var v;
        EXPECT_TRUE(juce::JSON::parse(line, v).wasOk() && v.isObject()) << line.substring(0, 200);
        r.lines.push_back(v);
    }
    r.error = withoutJuceNotes(err.loadFileAsString());
    return r;
}

// The first key of each output line: "init", "event", "size" or "desktop".
juce::StringArray kinds(const BridgeRun& r)
{
    juce::StringArray out;
    for (const auto& v : r.lines)
    {
        const auto& props = v.getDynamicObject()->getProperties();
        // JUCE keeps an object's properties in the order they were parsed, so property 0 is the
        // first key written on the line.
        const auto kind = props.getName(0).toString();
        out.add(kind == "event" ? "event " + v["event"].toString() : kind);
    }
    return out;
}

// A desktop line without "open" adds an empty string instead of being skipped, so an unexpected
// request also upsets the comparison.
juce::StringArray desktopOpens(const BridgeRun& r)
{
    juce::StringArray out;
    for (const auto& v : r.lines)
        if (v.hasProperty("desktop"))
            out.add(v["desktop"]["open"].toString());
    return out;
}

// The delimiter j is needed because the text itself contains a closing parenthesis followed by a
// quote, which would end a plain raw string. A shell expanding the $( ) part would change the
// address, and the exact comparison below would fail.
const char* const dangerousUpdate = R"j({"v":"0.3.0","url":"https://127.0.0.1/$(/tmp/talvek-bridge-mark)","note":"n"})j";
} // namespace

// The first two ticks together give one "levels" and one "record", so the second repeats nothing.
// After the regen only "engine" is added.
TEST(HostBridge, StartsWithTheInitialisationDataAndTicksOnlyWhatChanged)
{
    const auto r = bridge({ R"({"ticks": 2})", R"({"event": "action", "payload": {"op": "regen"}})", R"({"ticks": 1})" });
    ASSERT_EQ(r.exitCode, 0) << r.error;
    EXPECT_EQ(kinds(r), juce::StringArray({ "init", "event levels", "event record", "event engine" }));
    const auto& init = r.lines[0]["init"];
    for (const char* key : { "params", "store", "standalone", "library", "build", "engine", "midimap" })
        EXPECT_TRUE(init.hasProperty(key)) << key;
    // A missing key would also read as false here; the loop above is what proves that the key is
    // there.
    EXPECT_FALSE(bool(init["standalone"]));
    // With no script lines the input is a single blank line, and the initialisation line still
    // comes first.
    EXPECT_TRUE(bool(bridge({}, { "--standalone" }).lines.at(0)["init"]["standalone"]));
}

TEST(HostBridge, OpenUpdateOpensTheAddressUnchangedOnlyUnderTheSiteRoot)
{
    const juce::StringArray input { R"({"event": "action", "payload": {"op": "openUpdate"}})" };
    const auto under = bridge(input, { "--site-root", "https://127.0.0.1/", "--update", dangerousUpdate });
    ASSERT_EQ(under.exitCode, 0) << under.error;
    EXPECT_EQ(desktopOpens(under), juce::StringArray("https://127.0.0.1/$(/tmp/talvek-bridge-mark)"));
    EXPECT_FALSE(juce::File("/tmp/talvek-bridge-mark").exists());

    // Without a root the request is dropped quietly: no desktop line, yet exit code 0 and no stop.
    const auto noRoot = bridge(input, { "--update", dangerousUpdate });
    EXPECT_EQ(noRoot.exitCode, 0) << noRoot.error;
    EXPECT_TRUE(desktopOpens(noRoot).isEmpty());
    const auto noUpdate = bridge(input, { "--site-root", "https://127.0.0.1/" });
    EXPECT_TRUE(desktopOpens(noUpdate).isEmpty());
}

TEST(HostBridge, FeedbackOpensOneMailOnlyWithAnAddress)
{
    const juce::StringArray input { R"({"event": "action", "payload": {"op": "feedback"}})" };
    const auto with = bridge(input, { "--feedback-address", "fb@talvek.invalid", "--standalone" });
    const auto opens = desktopOpens(with);
    ASSERT_EQ(opens.size(), 1);
    // Only the start is compared, because what follows "Linux" is left open. The version is part
    // of the expected text and has to change with the program's.
    EXPECT_TRUE(opens[0].startsWith("mailto:fb@talvek.invalid?subject=TALVEK%20feedback%20(0.2.1,%20Standalone,%20Linux%20"))
        << opens[0];
    EXPECT_TRUE(desktopOpens(bridge(input)).isEmpty());
}

// Three size requests give two "size" lines, because the repeated "midi" view changes nothing.
// Hiding the page removes its events but not the sizes, which still come through.
TEST(HostBridge, SizeLinesFollowTheWindowAndAHiddenPageGetsNothing)
{
    const juce::StringArray input { R"({"event": "window", "payload": {"op": "size", "view": "midi"}})",
                                    R"({"event": "window", "payload": {"op": "size", "view": "midi"}})",
                                    R"({"event": "window", "payload": {"op": "size", "view": "full"}})", R"({"ticks": 3})" };
    const auto shown = bridge(input);
    ASSERT_EQ(shown.exitCode, 0) << shown.error;
    EXPECT_EQ(kinds(shown), juce::StringArray({ "init", "size", "size", "event levels", "event record" }));
    EXPECT_EQ(juce::JSON::toString(shown.lines[1]["size"], true), "[1120, 616]");
    EXPECT_EQ(juce::JSON::toString(shown.lines[2]["size"], true), "[1120, 700]");
    const auto hidden = bridge(input, { "--hidden" });
    EXPECT_EQ(kinds(hidden), juce::StringArray({ "init", "size", "size" }));
}

TEST(HostBridge, RenderingWhilePlayingSendsEngineViewsAndParamsComeBack)
{
    // A fresh instance plays on the internal clock once audio runs.
    const auto r = bridge({ R"({"ticks": 1})", R"({"render": 1})",
                            R"({"event": "param", "payload": {"id": "density", "value": 0.2}})", R"({"ticks": 1})" },
                          { "--seed", "5" });
    ASSERT_EQ(r.exitCode, 0) << r.error;
    const auto k = kinds(r);
    // indexOf gives -1 when the text is absent, so 0 or more means that at least one engine view
    // was sent.
    EXPECT_GE(k.indexOf("event engine"), 0);
    EXPECT_GT(k.size(), 20); // 30 ticks in the second, a view with each step
    // The page's own change is not echoed.
    int params = 0;
    // Lines without an "event" key give an empty string here and count as 0.
    for (const auto& v : r.lines)
        params += v["event"].toString() == "param" ? 1 : 0;
    EXPECT_EQ(params, 0);
}

// Host automation reaches the page as one "param" on the next tick, the value clamped into the
// parameter's range; the page's own change does not come back (above), the host's does.
TEST(HostBridge, HostAutomationReachesThePageOnTheNextTick)
{
    // The third tick changes nothing; it is there to show that a value already sent is not sent
    // again.
    const auto r = bridge({ R"({"ticks": 1})", R"({"automate": {"id": "density", "value": 0.25}})",
                            R"({"automate": {"id": "steps", "value": 1000}})", R"({"ticks": 1})", R"({"ticks": 1})" });
    ASSERT_EQ(r.exitCode, 0) << r.error;
    // The map keeps only the last value for each parameter, so the separate counter is what would
    // reveal a duplicate. A parameter that never arrived reads as 0 and fails its check.
    std::map<juce::String, double> pushed;
    int params = 0;
    for (const auto& v : r.lines)
        if (v["event"].toString() == "param")
        {
            ++params;
            pushed[v["payload"]["id"].toString()] = double(v["payload"]["value"]);
        }
    EXPECT_EQ(params, 2);
    EXPECT_NEAR(pushed["density"], 0.25, 1e-6);
    EXPECT_EQ(pushed["steps"], 32.0); // the range's end
}

TEST(HostBridge, ABadLineStopsWithExitCode2AndItsNumber)
{
    struct Case
    {
        const char* line;
        const char* says;
    };
    // Each message is compared only at its start. The cases cover broken JSON, JSON that is no
    // object, unknown names, wrong types and numbers out of range.
    const Case cases[] = {
        { "not json", "line 3: not a JSON object" },
        { "[1, 2]", "line 3: not a JSON object" },
        { R"({"event": "params", "payload": {}})", "line 3: unknown event 'params'" },
        { R"({"event": "param", "payload": 5})", "line 3: the payload of 'param' must be a JSON object" },
        { R"({"ticks": 1.5})", "line 3: \"ticks\" must be a whole number" },
        { R"({"render": -1})", "line 3: \"render\" must be a number of seconds above 0" },
        { R"({"tick": 1})", "line 3: expected" },
        { R"({"automate": {"id": "densty", "value": 0.5}})", "line 3: \"automate\" names no parameter 'densty'" },
        { R"({"automate": {"id": "density", "value": "0.5"}})", "line 3: \"automate\" needs a number" },
    };
    for (const auto& c : cases)
    {
        // Line 2 is blank: it counts, and is skipped.
        const auto r = bridge({ R"({"event": "window", "payload": {"op": "size", "view": "mini"}})", "", c.line,
                                R"({"ticks": 1})" });
        EXPECT_EQ(r.exitCode, 2) << c.line;
        EXPECT_TRUE(r.error.startsWith(c.says)) << c.line << ": " << r.error;
        EXPECT_EQ(kinds(r), juce::StringArray({ "init", "size" })) << c.line; // what came before still ran
    }
}

TEST(HostBridge, AStartStateIsWhatTheInitialisationDataShowsAndSendsNoState)
{
    talvek::test::TempDir t;
    const auto project = t.file("start.talvek");
    ASSERT_EQ(runHost({ "project", "save", project.getFullPathName() }).exitCode, 0);
    const auto saved = juce::JSON::parse(project.loadFileAsString());
    // The path must be absolute, because bridge() changes into a folder of its own, not the one
    // holding this project.
    const auto r = bridge({ R"({"ticks": 1})" }, { "--project", project.getFullPathName() });
    ASSERT_EQ(r.exitCode, 0) << r.error;
    // The load's change message came before the page: the editor starts from it, once.
    EXPECT_EQ(kinds(r), juce::StringArray({ "init", "event levels", "event record" }));
    EXPECT_EQ(juce::int64(r.lines[0]["init"]["engine"]["seed"]), juce::int64(saved["engine"]["seed"]));
    EXPECT_EQ(juce::int64(bridge({}, { "--seed", "4242" }).lines.at(0)["init"]["engine"]["seed"]), 4242);
}
