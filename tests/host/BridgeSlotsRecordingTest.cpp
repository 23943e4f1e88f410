// talvek-host bridge scripts for slot files and recording: a slot exported, imported into another
// slot and exported again; recordings kept, numbered and read back by soxi; a disk that fills
// during a recording and one that cannot take a start.
#include "BridgeFilesRun.h"

namespace
{
using bridgetest::bridge;
using bridgetest::BridgeOutput;
using bridgetest::library;
using bridgetest::now;

// Runs bridge scripts that move sequence slots through files and record audio, then checks the
// status texts and the files on disk. The helpers build the event lines, flatten the answers into
// string lists, and measure recordings with the external program soxi, so a WAV file is judged by
// something other than the code that wrote it. Recording is a toggle: the same line starts and
// stops a take, so its place in the script decides its meaning.
juce::String action(const juce::String& payload)
{
    return R"({"event": "action", "payload": )" + payload + "}";
}
const char* const toggle = R"({"event": "record", "payload": {"op": "toggle"}})";

// An answer without "ok" reads as false and is listed as a failure.
juce::StringArray slotStatuses(const BridgeOutput& r)
{
    juce::StringArray out;
    for (const auto& p : r.of("slotfile"))
        out.add((bool(p["ok"]) ? "ok: " : "fail: ") + p["text"].toString());
    return out;
}
// "record" events as "N" for {"sec": N} and the text for {"text": T}.
juce::StringArray recordEvents(const BridgeOutput& r)
{
    juce::StringArray out;
    for (const auto& p : r.of("record"))
        out.add(p.hasProperty("sec") ? p["sec"].toString() : p["text"].toString());
    return out;
}

// Lets an expected list mix literals with names put together at run time.
juce::StringArray texts(std::initializer_list<juce::String> items)
{
    juce::StringArray a;
    for (const auto& item : items)
        a.add(item);
    return a;
}

// When soxi cannot read the file, the fixed text is returned; it equals no expected number, so the
// comparison fails and shows why.
juce::String soxi(const char* option, const juce::File& file)
{
    const auto r = runCommand({ "soxi", option, file.getFullPathName() });
    return r.exitCode == 0 ? r.output.trim() : "soxi failed";
}

// Two channels of 24 bits at rate, exactly frames long, by soxi.
void expectWav(const juce::File& file, int rate, juce::int64 frames)
{
    SCOPED_TRACE(file.getFileName());
    EXPECT_EQ(soxi("-c", file), "2");
    EXPECT_EQ(soxi("-b", file), "24");
    EXPECT_EQ(soxi("-r", file), juce::String(rate));
    EXPECT_EQ(soxi("-s", file), juce::String(frames));
}

juce::StringArray filesIn(const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& f : folder.findChildFiles(juce::File::findFiles, false, "*"))
        names.add(f.getFileName());
    // A folder search promises no order, so the names are sorted. "." sorts before "_", which puts
    // "1200.wav" ahead of "1200_2.wav".
    names.sort(false);
    return names;
}

// This is the fixed start time down to the minute, without the colon. Two takes within one minute
// therefore want the same name, and the second gets "_2".
const juce::String stamp = " 2026-06-01 1200";
const juce::String savedPlace = juce::String(juce::CharPointer_UTF8(" (Music \xe2\x80\xba TALVEK \xe2\x80\xba Recordings)."));
} // namespace

TEST(HostBridgeSlots, ExportImportAndExportAgainGiveTheSameFileButItsName)
{
    talvek::test::TempDir home;
    // Slots count from 0 in the events and from 1 in the texts, so index 5 is reported as slot 6
    // and index 4 as slot 5. The answers "line.txt" and "line2" both end up with the extension
    // .talvekslot.
    const auto r = bridge(home, { action(R"({"op": "slot", "mode": "store", "i": 2})"),
                                  action(R"({"op": "slotExport", "i": 2, "name": "Line"})"), R"({"dialog": "line.txt"})",
                                  action(R"({"op": "slotImport", "i": 5})"), R"({"dialog": "line.talvekslot"})",
                                  action(R"({"op": "slotExport", "i": 5, "name": "Line 2"})"), R"({"dialog": "line2"})",
                                  action(R"({"op": "slotImport", "i": 0})"), R"({"dialog": "Music/TALVEK/Untitled.talvek"})",
                                  action(R"({"op": "slotExport", "i": 4, "name": "x"})") },
                          { "--events", "slotfile" });
    ASSERT_EQ(r.exitCode, 0) << r.error;
    EXPECT_EQ(slotStatuses(r), juce::StringArray({ "ok: Exported line.talvekslot.", "ok: Imported line.talvekslot into slot 6.",
                                                   "ok: Exported line2.talvekslot.", "fail: Not a TALVEK slot: Untitled.talvek",
                                                   "fail: Slot 5 is empty." }));
    const auto desktop = r.of("desktop");
    // Two exports and two imports each open a dialog. The last export asks nothing, because its
    // slot is empty.
    ASSERT_EQ(desktop.size(), 4u);
    // The expected text is parsed and written again so that both sides have the same spacing. The
    // order of the keys still counts.
    EXPECT_EQ(juce::JSON::toString(desktop[0], true),
              juce::JSON::toString(juce::JSON::parse(R"({"dialog": "save", "title": "Export TALVEK slot", "file": )"
                                                     + juce::JSON::toString(library(home).getChildFile("Line.talvekslot").getFullPathName())
                                                     + R"(, "patterns": "*.talvekslot", "warnOverwrite": true})"),
                                   true));
    EXPECT_EQ(desktop[1]["title"].toString(), "Import TALVEK slot");
    EXPECT_EQ(desktop[1]["folder"].toString(), library(home).getFullPathName());
    const auto first = home.file("line.talvekslot").loadFileAsString();
    EXPECT_TRUE(first.contains("\r\n"));
    // Apart from the slot's name the two files must match character for character, so nothing may
    // be lost or changed on the way through the import.
    EXPECT_EQ(home.file("line2.talvekslot").loadFileAsString(), first.replace("\"name\": \"Line\"", "\"name\": \"Line 2\""));
}

TEST(HostBridgeRecording, TakesAreKeptNumberedAndWholeAtTheHostsRate)
{
    talvek::test::TempDir home;
    const auto r = bridge(home, { toggle, R"({"render": 1.5})", toggle, toggle, R"({"render": 0.1})", R"({"close": true})" },
                          { "--sr", "44100", "--events", "record" });
    ASSERT_EQ(r.exitCode, 0) << r.error;
    const auto folder = library(home).getChildFile("Recordings");
    // The file is named after the open project, here Untitled, plus the time.
    const auto first = folder.getChildFile("Untitled" + stamp + ".wav");
    // The second take is kept by the window closing, without a word.
    EXPECT_EQ(recordEvents(r), texts({ "0", "1", "-1", "Saved " + first.getFileName() + savedPlace, "0" }));
    EXPECT_EQ(filesIn(folder), texts({ first.getFileName(), "Untitled" + stamp + "_2.wav" }));
    const auto reveals = r.of("desktop");
    ASSERT_EQ(reveals.size(), 1u);
    EXPECT_EQ(reveals[0]["reveal"].toString(), first.getFullPathName());
    // At 44100 frames a second, 1.5 seconds are 66150 frames, and the 0.1 seconds of the second
    // take are 4410.
    expectWav(first, 44100, 66150);
    expectWav(folder.getChildFile("Untitled" + stamp + "_2.wav"), 44100, 4410);
}

TEST(HostBridgeRecording, AFullDiskEndsItEarlyWithAValidFileAndAStartWithNowhereToWriteLeavesNone)
{
    talvek::test::TempDir home;
    // A plug-in host writes no library project, so the recording is the only file written.
    const juce::StringArray plain { "--plain", "--now", now, "--events", "record" };
    // The limit is 30107 bytes. A frame takes 6 bytes, two channels of 3, so 5000 frames fill
    // 30000, 104 bytes remain for the rest of the file, and the last 3 are half a frame. That half
    // must not be counted in the finished file.
    const auto r = bridge(home, { toggle, R"({"render": 1})", R"({"ticks": 1})" }, plain, "prlimit --fsize=" + juce::String(104 + 5000 * 6 + 3));
    ASSERT_EQ(r.exitCode, 0) << r.error;
    const auto folder = library(home).getChildFile("Recordings");
    const auto file = folder.getChildFile("TALVEK" + stamp + ".wav");
    // The take ends after 5000 of 48000 frames, about a tenth of a second, so no "1" appears
    // between the start and the end.
    EXPECT_EQ(recordEvents(r), texts({ "0", "-1", "Saved " + file.getFileName() + savedPlace
                                                                 + " Writing failed; the recording stopped early." }));
    expectWav(file, 48000, 5000);

    // A start with nowhere to write: a file where the recordings' folder goes.
    ASSERT_TRUE(folder.deleteRecursively());
    ASSERT_TRUE(folder.replaceWithText("not a folder"));
    // This run has no size limit; the plain file in the folder's place is the only obstacle.
    const auto none = bridge(home, { toggle, R"({"render": 0.2})" }, plain);
    ASSERT_EQ(none.exitCode, 0) << none.error;
    // No "0" comes, because no take began. The "-1" after the message tells the page that nothing
    // is being recorded.
    EXPECT_EQ(recordEvents(none), juce::StringArray({ "Could not start recording.", "-1" }));
    // Only plain files are listed, so finding "Recordings" shows that the obstacle was left as it
    // was and nothing was written beside it.
    EXPECT_EQ(filesIn(library(home)), juce::StringArray("Recordings"));
}
