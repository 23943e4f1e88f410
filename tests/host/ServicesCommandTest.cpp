// talvek-host services against the scripted server: the start's line, the switch's line, and a
// command line it refuses.
#include "state/JsonText.h"
#include "support/HostRun.h"
#include "support/ScriptedServer.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace
{
using talvek::test::ScriptedServer;
using talvek::test::TempDir;

// Trims the trailing newline and parses the whole output as one JSON value. The exit code isn't
// looked at, so callers that pass runHost's result straight in see a failed run only through the
// fields they check next.
juce::var lineOf(const HostResult& r)
{
    return talvek::parseJson(r.output.trim());
}

// Names keep the order of the printed array, so comparing the list checks the order too. Anything
// but an array, a missing key included, gives an empty list.
juce::StringArray started(const juce::var& line)
{
    juce::StringArray names;
    if (const auto* a = line["started"].getArray())
        for (const auto& v : *a)
            names.add(v.toString());
    return names;
}

// Four runs over one data folder: each depends on the file the runs before it left there, so their
// order matters. The server's request count likewise adds up over the whole test.
TEST(ServicesCommand, StartsWhatIsDueAndPrintsOneLine)
{
    ScriptedServer server;
    const juce::String manifest = "{\"version\": \"0.3.0\", \"url\": \"" + server.url("/site/TALVEK.deb") + "\", \"note\": \"new\"}";
    auto* paths = new juce::DynamicObject();
    auto* site = new juce::DynamicObject();
    // The body is the manifest's JSON text as a string, not a nested object. The vars wrapped
    // around the two DynamicObjects hold the references that free them, so neither is deleted by
    // hand.
    site->setProperty("body", manifest);
    paths->setProperty("/site/latest.json", juce::var(site));
    paths->setProperty("/ping", talvek::parseJson("{\"status\": 204}"));
    server.plan(juce::var(paths));
    TempDir dir("talvek-services-host");
    const juce::String data = dir.path("data");
    // Has no --now, so that each run can add its own clock time.
    const juce::StringArray online { "services", "--data", data, "--site", server.url("/site/"), "--ping", server.url("/ping") };

    auto args = online;
    args.addArray({ "--now", "1700000000000", "--format", "lv2" });
    HostResult r = runHost(args);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    juce::var line = lineOf(r);
    EXPECT_EQ(started(line), juce::StringArray({ "update", "ping" }));
    EXPECT_EQ(line["update"]["v"].toString(), "0.3.0");
    EXPECT_TRUE(line["stats"].isBool() && bool(line["stats"]));
    EXPECT_EQ(juce::int64(line["file"]["updTry"]), juce::int64(1700000000000));
    EXPECT_EQ(juce::int64(line["file"]["week"]), juce::int64(1700000000000));
    EXPECT_EQ(juce::int64(line["file"]["lastTry"]), 0);
    EXPECT_EQ(line["file"]["latest"]["version"].toString(), "0.3.0");
    ASSERT_EQ(server.requests().size(), 3);
    int lv2 = 0;
    // Three requests for two started names: two carry the format in their JSON body, one doesn't.
    for (const auto& req : server.requests())
        lv2 += talvek::parseJson(req["body"].toString())["f"].toString() == "lv2" ? 1 : 0;
    EXPECT_EQ(lv2, 2);

    // An hour later nothing is due; the stored manifest is still offered.
    args = online;
    args.addArray({ "--now", "1700003600000" });
    line = lineOf(runHost(args));
    EXPECT_TRUE(started(line).isEmpty());
    EXPECT_EQ(line["update"]["v"].toString(), "0.3.0");

    // Switched off: the line says so, and a start a month later sends nothing.
    line = lineOf(runHost({ "services", "--data", data, "--stats", "off" }));
    EXPECT_TRUE(started(line).isEmpty());
    EXPECT_FALSE(bool(line["stats"]));
    EXPECT_TRUE(bool(line["file"]["off"]));
    EXPECT_TRUE(line["update"].isVoid()) << "no site root given";
    args = online;
    // 2,600,000,000 ms after the first run, about 30 days. No --stats is passed here, so the "off"
    // it reports comes from the stored file.
    args.addArray({ "--now", "1702600000000" });
    line = lineOf(runHost(args));
    EXPECT_TRUE(started(line).isEmpty());
    EXPECT_FALSE(bool(line["stats"]));
    // Still the first run's three, so none of the later runs sent anything.
    EXPECT_EQ(server.requests().size(), 3);
}

TEST(ServicesCommand, AnUnreachableServerStillEndsWellAndOnTime)
{
    ScriptedServer server;
    server.plan(talvek::parseJson(R"({"/site/latest.json": {"hold": 60}, "/ping": {"hold": 60}})"));
    TempDir dir("talvek-services-host");
    const auto t0 = juce::Time::getMillisecondCounter();
    const HostResult r = runHost({ "services", "--data", dir.path("data"), "--site", server.url("/site/"), "--ping",
                                   server.url("/ping"), "--wait", "1" });
    // Unsigned subtraction keeps the elapsed time right even if the millisecond counter wraps
    // between the two readings.
    EXPECT_LT(juce::Time::getMillisecondCounter() - t0, 10000u);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const juce::var line = lineOf(r);
    // A service is listed once it was begun, whether or not an answer came.
    EXPECT_EQ(started(line), juce::StringArray({ "update", "ping" }));
    EXPECT_TRUE(line["update"].isVoid());
    EXPECT_FALSE(line["file"].hasProperty("first"));
}

TEST(ServicesCommand, RefusesWhatItDoesNotTake)
{
    TempDir dir("talvek-services-host");
    const juce::String data = dir.path("data");
    // The first lacks --data; each of the others has one value that is refused.
    const juce::StringArray bad[] = {
        { "services" },
        { "services", "--data", data, "--format", "clap" },
        { "services", "--data", data, "--stats", "maybe" },
        { "services", "--data", data, "--now", "soon" },
        { "services", "--data", data, "--wait", "-1" },
    };
    for (const auto& args : bad)
    {
        const HostResult r = runHost(args);
        EXPECT_EQ(r.exitCode, 2) << args.joinIntoString(" ") << ": " << r.output;
        EXPECT_FALSE(dir.file("data").exists()) << "nothing written";
    }
    // Without addresses nothing is due and no file is made.
    const HostResult r = runHost({ "services", "--data", data });
    ASSERT_EQ(r.exitCode, 0);
    // Compared as text, so key order and spacing count as well as the values.
    EXPECT_EQ(r.output.trim(), juce::String(R"({"started":[],"update":null,"stats":true,"file":null})"));
    EXPECT_FALSE(dir.file("data").exists());
}
} // namespace
