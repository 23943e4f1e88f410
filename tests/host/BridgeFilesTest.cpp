// talvek-host bridge's file side, as scripts drive it: dialogs answered by lines, the replace
// question, the library's ops and autosave on a clock the lines move, files handed over as a
// launch hands them, and the window closing. Each run has a HOME of its own, with its trash.
#include "BridgeFilesRun.h"

#include <gtest/gtest.h>

namespace
{
using bridgetest::bridge;
using bridgetest::BridgeOutput;
using bridgetest::library;
using bridgetest::now;

// Drives project files, dialogs, autosave, MIDI files and window requests through bridge scripts,
// each in a temporary home. A script line that opens a dialog or a replace question must come
// before the line that answers it, so the order of the input is part of each test. The results are
// read from three places: the status texts sent to the page, the requests made to the desktop, and
// the files left in the home. The clock starts at a fixed time, which makes names holding a time
// predictable.
juce::var projectIn(const juce::File& f)
{
    return juce::JSON::parse(f.loadFileAsString());
}

// The bytes are curly quotes in UTF-8. The literal is split after \x9c because a hex escape takes
// every hex digit that follows, and the "a" of the file name would be read as part of it.
const char* const quoted = "\xe2\x80\x9c" "a.talvek" "\xe2\x80\x9d" " already exists. Replace it?";
} // namespace

TEST(HostBridgeFiles, SaveAsksAboutAFixedNameAndTheAnswerDecides)
{
    talvek::test::TempDir home;
    // This file is in the working folder, not in the library. Relative dialog answers are resolved
    // here, so both answers below meet it.
    ASSERT_TRUE(home.file("a.talvek").replaceWithText("old"));
    // The first save is answered "a", which becomes a.talvek and exists, so the replace question
    // comes and is refused. The second is answered "a.json", which also becomes a.talvek, and this
    // time the replacement is accepted. That makes four desktop requests: dialog, question,
    // dialog, question.
    const auto r = bridge(home, { R"({"event": "project", "payload": {"op": "save", "name": "a"}})", R"({"dialog": "a"})",
                                  R"({"dialog": false})", R"({"event": "project", "payload": {"op": "save"}})",
                                  R"({"dialog": "a.json"})", R"({"dialog": true})" },
                          { "--events", "project" });
    ASSERT_EQ(r.exitCode, 0) << r.error;
    const auto desktop = r.of("desktop");
    ASSERT_EQ(desktop.size(), 4u);
    EXPECT_EQ(desktop[0]["dialog"].toString(), "save");
    EXPECT_EQ(desktop[0]["title"].toString(), "Save TALVEK project");
    EXPECT_EQ(desktop[0]["file"].toString(), library(home).getChildFile("a.talvek").getFullPathName());
    EXPECT_EQ(desktop[0]["patterns"].toString(), "*.talvek");
    EXPECT_TRUE(bool(desktop[0]["warnOverwrite"]));
    EXPECT_EQ(desktop[1]["replace"].toString(), juce::String(juce::CharPointer_UTF8(quoted)));
    // A save without a name proposes a default one, still in the library, although the previous
    // answer pointed to the working folder.
    EXPECT_EQ(desktop[2]["file"].toString(), library(home).getChildFile("TALVEK project.talvek").getFullPathName());
    EXPECT_EQ(desktop[3]["replace"].toString(), juce::String(juce::CharPointer_UTF8(quoted)));
    EXPECT_EQ(r.statuses(), juce::StringArray({ "ok: Saved a.talvek." })); // Cancel said nothing
    EXPECT_EQ(projectIn(home.file("a.talvek"))["format"].toString(), "talvek");
    // The extension was exchanged before the question was asked, so nothing is written under the
    // name as typed.
    EXPECT_FALSE(home.file("a.json").exists());
    // Project files are written with CRLF line ends, on Linux too.
    EXPECT_TRUE(home.file("a.talvek").loadFileAsString().contains("\r\n"));
}

TEST(HostBridgeFiles, AnAnswerWithNothingAskedIsABadLine)
{
    const struct
    {
        juce::StringArray input;
        const char* error;
    } cases[] = {
        { { R"({"dialog": "x.talvek"})" }, "line 1: no file dialog is open" },
        { { R"({"dialog": null})" }, "line 1: no file dialog is open" },
        { { R"({"dialog": true})" }, "line 1: no replace question is open" },
        { { R"({"event": "project", "payload": {"op": "open"}})", R"({"dialog": null})", R"({"dialog": null})" },
          "line 3: no file dialog is open" },
        { { R"({"dialog": 3})" }, "line 1: \"dialog\" must be a path, null or true/false" },
        { { R"({"advance": -1})" }, "line 1: \"advance\" must be a number of milliseconds" },
    };
    for (const auto& c : cases)
    {
        talvek::test::TempDir home;
        const auto r = bridge(home, c.input, { "--events", "project" });
        EXPECT_EQ(r.exitCode, 2) << c.error;
        EXPECT_TRUE(r.error.startsWith(c.error)) << r.error;
    }
    talvek::test::TempDir home;
    // bridge() still appends its own valid --now after this one, so an impossible date must be
    // refused even when a good one follows it.
    const auto r = bridge(home, {}, { "--now", "2026-02-31 10:00:00" });
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.error.contains("--now")) << r.error;
}

TEST(HostBridgeFiles, TheLibraryThroughItsOpsWithTheRealTrash)
{
    talvek::test::TempDir home;
    // The open project moves as follows: Untitled becomes Dub, the duplicate Dub copy takes over,
    // the load returns to Dub, the first delete falls back to Dub copy, and the second has nothing
    // left and creates Untitled.
    const auto r = bridge(home, { R"({"event": "project", "payload": {"op": "rename", "to": "Dub"}})",
                                  R"({"event": "project", "payload": {"op": "duplicate"}})",
                                  R"({"event": "project", "payload": {"op": "share"}})",
                                  R"({"event": "project", "payload": {"op": "load", "name": "Dub"}})",
                                  R"({"event": "project", "payload": {"op": "delete"}})",
                                  R"({"event": "project", "payload": {"op": "delete"}})" },
                          { "--events", "project" });
    ASSERT_EQ(r.exitCode, 0) << r.error;
    // Six operations give seven texts: sharing says nothing, and each delete first reports the
    // project that takes over, then the deletion.
    EXPECT_EQ(r.statuses(), juce::StringArray({ "ok: Renamed to Dub.", "ok: Duplicated: now editing Dub copy.", "ok: Opened Dub.",
                                                "ok: Opened Dub copy.", "ok: Deleted Dub. Now open: Dub copy.",
                                                "ok: New project: Untitled.", "ok: Deleted Dub copy. Now open: Untitled." }));
    const auto desktop = r.of("desktop");
    ASSERT_EQ(desktop.size(), 3u);
    EXPECT_EQ(desktop[0]["reveal"].toString(), library(home).getChildFile("Dub copy.talvek").getFullPathName());
    EXPECT_EQ(desktop[1]["trash"].toString(), library(home).getChildFile("Dub.talvek").getFullPathName());
    EXPECT_EQ(desktop[2]["trash"].toString(), library(home).getChildFile("Dub copy.talvek").getFullPathName());
    // bridge() points XDG_DATA_HOME into the temporary home, so the trash is real but separate
    // from the user's own.
    const auto trash = home.dir.getChildFile(".local/share/Trash/files");
    for (const char* name : { "Dub copy.talvek", "Dub.talvek" })
        EXPECT_TRUE(trash.getChildFile(name).existsAsFile()) << name;
    // The last delete left only a new project, the embedded first one.
    const auto left = library(home).findChildFiles(juce::File::findFilesAndDirectories, false, "*");
    // Folders are searched for as well, so a leftover folder in the library would also break the
    // count.
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left[0].getFileName(), "Untitled.talvek");
    EXPECT_EQ(int(projectIn(left[0])["engine"]["seed"]), 13606);
    EXPECT_EQ(double(projectIn(left[0])["engine"]["bpm"]), 124.0);
}

// What the autosave wrote shows by opening the file again: the "state" after the load holds
// the file's knobs. The end of the input closes the window, which saves in any case.
TEST(HostBridgeFiles, AutosaveWaitsThreeStillSecondsOnTheLinesClock)
{
    const auto change = R"({"event": "param", "payload": {"id": "density", "value": 0.9}})";
    // The answer is relative to the home. Opening must not first save the pending change, or the
    // early cases below would already read 0.9.
    const juce::StringArray reopen { R"({"event": "project", "payload": {"op": "open"}})", R"({"dialog": "Music/TALVEK/Untitled.talvek"})" };
    const auto densityOnDisk = [&](juce::StringArray lines) {
        talvek::test::TempDir home;
        lines.addArray(reopen);
        const auto r = bridge(home, lines, { "--events", "state" });
        EXPECT_EQ(r.exitCode, 0) << r.error;
        // The last "state" is the one sent for the reopened file; any earlier ones describe the
        // project before it.
        const auto states = r.of("state");
        return states.empty() ? -1.0 : double(states.back()["params"]["density"]);
    };
    // Seen at the check of tick 30, then still: three checks later, at tick 120, it is written.
    EXPECT_GT(std::abs(densityOnDisk({ change, R"({"ticks": 119})" }) - 0.9), 0.01);
    // Thirty ticks are one second on this clock, so 120 ticks hold checks at 30, 60, 90 and 120,
    // the last one three seconds after the change was seen.
    EXPECT_NEAR(densityOnDisk({ change, R"({"ticks": 120})" }), 0.9, 1e-6);
    // "advance" moves the clock alone: the still seconds pass between two checks.
    EXPECT_GT(std::abs(densityOnDisk({ change, R"({"ticks": 30})", R"({"advance": 1999})", R"({"ticks": 30})" }) - 0.9), 0.01);
    // From the check at tick 30 the clock moves 2000 ms by "advance" and 1000 ms by 30 ticks,
    // exactly 3000 ms, which is enough. With 1999 the sum is 2999 and nothing is written yet.
    EXPECT_NEAR(densityOnDisk({ change, R"({"ticks": 30})", R"({"advance": 2000})", R"({"ticks": 30})" }), 0.9, 1e-6);

    talvek::test::TempDir home;
    // No ticks run here, so no autosave check can have written the change; the closing alone has
    // to do it.
    const auto r = bridge(home, { change, R"({"close": true})" }, { "--events", "project" });
    ASSERT_EQ(r.exitCode, 0) << r.error;
    EXPECT_NEAR(double(projectIn(library(home).getChildFile("Untitled.talvek"))["params"]["density"]), 0.9, 1e-6)
        << "the window's closing saves";
}

TEST(HostBridgeFiles, FilesFromALaunchAreImportedAndTheInputEndsAtClose)
{
    talvek::test::TempDir home;
    // Only the last extension is removed from the name, so the project is called "my.take". A file
    // with nothing but the format and a seed is enough to be accepted.
    ASSERT_TRUE(home.file("my.take.talvek").replaceWithText(R"({"format": "talvek", "engine": {"seed": 5}})"));
    ASSERT_TRUE(home.file("notes.txt").replaceWithText("hello"));
    // The text file is refused with a status but does not stop the run. Importing the same project
    // again takes the next free name, "my.take 2", instead of replacing the first.
    const auto r = bridge(home, { R"({"openFile": "my.take.talvek"})", R"({"openFile": "notes.txt"})",
                                  R"({"event": "project", "payload": {"op": "import"}})", R"({"dialog": "my.take.talvek"})",
                                  R"({"close": true})", "not even JSON" },
                          { "--events", "project,projects" });
    // Exit code 0 also proves that the last line was never read: after "close" it would otherwise
    // be a bad line with exit code 2.
    ASSERT_EQ(r.exitCode, 0) << r.error;
    EXPECT_EQ(r.statuses(), juce::StringArray({ "ok: Opened my.take.", "fail: Not a TALVEK project: notes.txt",
                                                "ok: Opened my.take 2." }));
    EXPECT_EQ(r.of("projects").size(), 3u);
    EXPECT_EQ(r.of("desktop")[0]["title"].toString(), "Import TALVEK project");
    EXPECT_EQ(r.of("desktop")[0]["folder"].toString(), home.dir.getFullPathName());
    for (const char* name : { "Untitled.talvek", "my.take.talvek", "my.take 2.talvek" })
        EXPECT_TRUE(library(home).getChildFile(name).existsAsFile()) << name;
}

TEST(HostBridgeFiles, EventsLimitsTheEventLinesButNeverTheDesktopOnes)
{
    talvek::test::TempDir home;
    const auto r = bridge(home, { R"({"ticks": 3})", R"({"event": "project", "payload": {"op": "open"}})", R"({"dialog": null})",
                                  R"({"event": "project", "payload": {"op": "list"}})" },
                          { "--events", "projects" });
    ASSERT_EQ(r.exitCode, 0) << r.error;
    juce::StringArray kinds;
    for (const auto& v : r.lines)
        kinds.add(v.hasProperty("event") ? v["event"].toString() : v.getDynamicObject()->getProperties().getName(0).toString());
    // The ticks would normally send "levels" and "record", which the filter holds back. The
    // initialisation line passes as well, and the cancelled dialog adds nothing.
    EXPECT_EQ(kinds, juce::StringArray({ "init", "desktop", "projects" }));
}

TEST(HostBridgeFiles, AMidiSaveIsStoredRevealedAndAnswered)
{
    talvek::test::TempDir home;
    // The length is given because the data contains zero bytes, where a plain C string would end:
    // four letters and ten escaped bytes make 14.
    const juce::String data = juce::Base64::toBase64("MThd\0\0\0\6\0\0\0\1\1\xe0", 14);
    // The third request has a "=" in the middle of its Base64 text, where no padding may stand, so
    // it is answered with a failure and stores nothing.
    const auto r = bridge(home, { R"({"event": "midi", "payload": {"op": "save", "name": "acid.mid", "data": ")" + data + "\"}}",
                                  R"({"event": "midi", "payload": {"op": "drag", "name": "acid.mid", "data": ")" + data + "\"}}",
                                  R"({"event": "midi", "payload": {"op": "save", "name": "x.mid", "data": "TV=o"}})" },
                          { "--events", "midi" });
    ASSERT_EQ(r.exitCode, 0) << r.error;
    const auto answers = r.of("midi");
    ASSERT_EQ(answers.size(), 2u); // a drag is not answered
    EXPECT_EQ(juce::JSON::toString(answers[0], true), R"({"ok": true, "text": "acid 120000.mid"})");
    EXPECT_EQ(juce::JSON::toString(answers[1], true), R"({"ok": false, "text": "MIDI file could not be saved."})");
    const auto first = library(home).getChildFile("acid 120000.mid").getFullPathName();
    // The name carries the clock's time, 12:00:00 as 120000. No line moves the clock, so the
    // dragged file meets the same name and gets "_2".
    const auto second = library(home).getChildFile("acid 120000_2.mid").getFullPathName();
    juce::StringArray desktop;
    for (const auto& d : r.of("desktop"))
        desktop.add(juce::JSON::toString(d, true));
    juce::StringArray expected;
    // The requests are compared in order: the saved file is revealed, the second file is offered
    // for dragging, and it is revealed once the drag is refused. The failed save asks for nothing.
    expected.add("{\"reveal\": " + juce::JSON::toString(first) + "}");
    expected.add("{\"drag\": " + juce::JSON::toString(second) + "}"); // refused here, so:
    expected.add("{\"reveal\": " + juce::JSON::toString(second) + "}");
    EXPECT_EQ(desktop, expected);
}

TEST(HostBridgeFiles, TheWindowsCloseAndAudioAskTheDesktopOnlyStandalone)
{
    const juce::StringArray input { R"({"event": "window", "payload": {"op": "audio"}})",
                                    R"({"event": "window", "payload": {"op": "maximize"}})",
                                    R"({"event": "window", "payload": {"op": "close"}})" };
    for (const bool standalone : { true, false })
    {
        talvek::test::TempDir home;
        // bridge() adds "--standalone" unless "--plain" is given, so the empty list is the
        // standalone case.
        const auto r = bridge(home, input, standalone ? juce::StringArray {} : juce::StringArray { "--plain" });
        ASSERT_EQ(r.exitCode, 0) << r.error;
        juce::StringArray desktop;
        for (const auto& d : r.of("desktop"))
            desktop.add(juce::JSON::toString(d, true));
        // In a plug-in the same three requests produce no desktop line at all, and the run still
        // ends with exit code 0.
        EXPECT_EQ(desktop, standalone ? juce::StringArray({ R"({"audioSettings": true})", R"({"quit": true})" })
                                      : juce::StringArray())
            << (standalone ? "standalone" : "plug-in");
        EXPECT_TRUE(r.of("window").empty()) << "no window to maximise";
    }
}
