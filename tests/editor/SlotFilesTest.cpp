// Slot files: the export's dialog and file, the import's checks and what it changes in the
// engine, and what bad files, a replaced dialog and a failing disk give.
#include "FilesFixture.h"

#include "editor/ProjectNames.h"
#include "state/EngineJson.h"
#include "state/JsonText.h"
#include "support/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using editortest::FilesRig;
using editortest::obj;

namespace
{
// Two juce::var objects are equal only if they are the same object, so requests are compared as
// one-line JSON text. The fields' order counts as well.
juce::String jsonOf(const juce::var& v)
{
    return juce::JSON::toString(v, true);
}

// An editor whose slots 3 and 6 (indices 2 and 5) hold two different patterns; slot 3 is the
// active one, and both have drum data beside them.
struct SlotRig : FilesRig
{
    SlotRig() : FilesRig(false)
    {
        proc().doSlot(2, TalvekProcessor::slotSave);
        // Taken only after doSlot has returned, and the slots are read directly below:
        // juce::SpinLock is not re-entrant, so calling slot() while holding it would spin for
        // ever.
        const juce::SpinLock::ScopedLockType sl(proc().engineLock);
        // A copy of slot 3 that differs in seed and one knob. Were the two slots equal, an import
        // of slot 3 into slot 6 would look right even if it did nothing.
        auto other = proc().engine.slots[2];
        other.seed += 77;
        other.knobs[0] = 0.125;
        proc().engine.slots[5] = other;
        // Set on both slots so that a test can see which of them an import clears.
        proc().drumSlots.beatSlots[2].filled = true;
        proc().drumSlots.beatSlots[5].filled = true;
    }

    // Returns a copy made under the lock, so the caller compares slots without holding it.
    talvek::Slot slot(int i)
    {
        const juce::SpinLock::ScopedLockType sl(proc().engineLock);
        return proc().engine.slots[size_t(i)];
    }
    int active()
    {
        const juce::SpinLock::ScopedLockType sl(proc().engineLock);
        return proc().engine.active;
    }
    bool drumFilled(int i)
    {
        const juce::SpinLock::ScopedLockType sl(proc().engineLock);
        return proc().drumSlots.beatSlots[size_t(i)].filled;
    }

    // Goes in through the editor's page event handler, so the tests cover the reading of the
    // fields, with missing or odd values, as well as the work itself.
    void action(std::initializer_list<std::pair<const char*, juce::var>> fields)
    {
        rig.editor->handlePageEvent("action", obj(fields));
    }
    void exportSlot(int i, const juce::String& name) { action({ { "op", "slotExport" }, { "i", i }, { "name", name } }); }
    void importSlot(int i) { action({ { "op", "slotImport" }, { "i", i } }); }

    // The "slotfile" statuses since the last call, as "ok: text" or "fail: text".
    juce::StringArray slotStatuses()
    {
        juce::StringArray out;
        // The cursor moves past every event, also those of other names, so each status is reported
        // once. A test that skips a call gets the older statuses together with the next ones.
        for (; slotSeen < rig.page.events.size(); ++slotSeen)
        {
            const auto& e = rig.page.events[slotSeen];
            if (e.name == "slotfile")
                out.add((bool(e.payload["ok"]) ? "ok: " : "fail: ") + e.payload["text"].toString());
        }
        return out;
    }
    size_t slotSeen = 0;
};

// Decodes the raw bytes, since JUCE's own text loading would drop a byte order mark that the round
// trip test looks for. A file that cannot be read gives an empty text.
juce::String textOf(const juce::File& f)
{
    juce::MemoryBlock bytes;
    f.loadFileAsData(bytes);
    return juce::String::fromUTF8(static_cast<const char*>(bytes.getData()), int(bytes.getSize()));
}
} // namespace

TEST(SlotExport, TheDialogProposesALegalNameAndTheFileKeepsTheNameAsGiven)
{
    SlotRig f;
    // The name is trimmed for both the file and the "name" field, and a blank one becomes the
    // slot's number counted from 1: index 2 gives "TALVEK slot 3". Characters a file name may not
    // hold are dropped from the proposal only, so "a/b:c" proposes "abc" but is stored whole. An
    // extension already there, in any case, is not added twice.
    const struct
    {
        int i;
        const char* name;
        const char* proposed; // the file the dialog offers, in the product folder
        const char* written;  // "name" in the file
    } cases[] = {
        { 2, "Acid line", "Acid line.talvekslot", "Acid line" },
        { 2, "  Acid line  ", "Acid line.talvekslot", "Acid line" },
        { 2, "   ", "TALVEK slot 3.talvekslot", "TALVEK slot 3" },
        { 5, "", "TALVEK slot 6.talvekslot", "TALVEK slot 6" },
        // Nothing a file name may hold: not ".talvekslot", a hidden file, but the slot's name.
        { 2, "???", "TALVEK slot 3.talvekslot", "???" },
        { 2, "..", "TALVEK slot 3.talvekslot", ".." },
        { 2, "a/b:c", "abc.talvekslot", "a/b:c" },
        { 2, "Bass.TALVEKSLOT", "Bass.TALVEKSLOT", "Bass.TALVEKSLOT" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The request list grows over the whole test, so it is emptied to make index 0 this
        // round's dialog.
        f.desktop->requests.clear();
        f.exportSlot(c.i, c.name);
        const auto proposed = f.folder().getChildFile(c.proposed);
        ASSERT_EQ(f.desktop->requests.size(), 1u);
        EXPECT_EQ(jsonOf(f.desktop->requests[0]),
                  jsonOf(obj({ { "dialog", "save" }, { "title", "Export TALVEK slot" }, { "file", proposed.getFullPathName() },
                               { "patterns", "*.talvekslot" }, { "warnOverwrite", true } })));
        ASSERT_TRUE(f.desktop->answerDialog(proposed));
        EXPECT_EQ(f.slotStatuses(), juce::StringArray("ok: Exported " + juce::String(c.proposed) + "."));
        const auto written = talvek::readProjectFile(proposed);
        EXPECT_EQ(written["name"].toString(), c.written);
        EXPECT_EQ(written["format"].toString(), "talvekslot");
        EXPECT_EQ(int(written["version"]), 1);
        // A literal, so it has to be changed together with the version the export writes.
        EXPECT_EQ(written["app"].toString(), "0.2.1");
        // Several rows propose the same file, such as "TALVEK slot 3.talvekslot", so each round
        // removes its own and the next starts without it. The check after the loop relies on this
        // too.
        proposed.deleteFile();
    }
    // Only files were made, all inside the folder.
    EXPECT_TRUE(f.onDisk().isEmpty());
}

TEST(SlotExport, AnEmptySlotOrAnIndexOutsideTheEightOpensNoDialog)
{
    SlotRig f;
    // The status counts slots from 1 without clamping, so index 8 reads as slot 9 and -1 as slot
    // 0. Index 4 is within range but was never filled by the rig.
    const struct
    {
        juce::var i;
        const char* status;
    } cases[] = {
        { 4, "fail: Slot 5 is empty." },
        { 8, "fail: Slot 9 is empty." },
        { -1, "fail: Slot 0 is empty." },
        { juce::var(), "fail: Slot 1 is empty." }, // no "i": slot index 0, not in use
    };
    for (const auto& c : cases)
    {
        f.action({ { "op", "slotExport" }, { "i", c.i }, { "name", "x" } });
        EXPECT_EQ(f.slotStatuses(), juce::StringArray(c.status));
    }
    // Nothing clears the list in the loop, so this one check covers all the rows.
    EXPECT_TRUE(f.desktop->requests.empty());
}

TEST(SlotExport, TheChosenFileGetsTheExtensionAndAFixedNameIsAskedAbout)
{
    SlotRig f;
    ASSERT_TRUE(f.folder().createDirectory().wasOk());
    ASSERT_TRUE(f.folder().getChildFile("kept.talvekslot").replaceWithText("old"));
    // The quotation marks are not ASCII, which the plain char constructor of juce::String expects,
    // so they go through CharPointer_UTF8.
    const auto question = [](const char* file) {
        return juce::String(juce::CharPointer_UTF8("\xe2\x80\x9c")) + file + juce::String(juce::CharPointer_UTF8("\xe2\x80\x9d"))
             + " already exists. Replace it?";
    };
    // The rows share one folder and their order matters: Cancel must come while "kept.talvekslot"
    // still holds "old", before the next row replaces it. For "kept" the dialog saw a name that
    // was free, and only the added extension leads to the existing file, hence the extra question.
    const struct
    {
        const char* chosen;
        const char* file;   // what is written (or kept)
        int replace;        // -1 no question; 0 Cancel; 1 Replace
        const char* status; // "" none
    } cases[] = {
        { "x.txt", "x.talvekslot", -1, "ok: Exported x.talvekslot." },
        { "y.TALVEKSLOT", "y.TALVEKSLOT", -1, "ok: Exported y.TALVEKSLOT." },
        { "z", "z.talvekslot", -1, "ok: Exported z.talvekslot." },
        { "kept", "kept.talvekslot", 0, "" },
        { "kept.json", "kept.talvekslot", 1, "ok: Exported kept.talvekslot." },
        // The dialog itself warned about this one.
        { "kept.talvekslot", "kept.talvekslot", -1, "ok: Exported kept.talvekslot." },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.chosen);
        f.desktop->requests.clear();
        f.exportSlot(2, "Line");
        ASSERT_TRUE(f.desktop->answerDialog(f.folder().getChildFile(c.chosen)));
        const auto file = f.folder().getChildFile(c.file);
        if (c.replace >= 0)
        {
            // The first request is the save dialog, the second the question about the corrected
            // name.
            ASSERT_EQ(f.desktop->requests.size(), 2u);
            EXPECT_EQ(f.desktop->requests[1]["replace"].toString(), question(c.file));
            ASSERT_TRUE(f.desktop->answerReplace(c.replace == 1));
        }
        else
            EXPECT_EQ(f.desktop->requests.size(), 1u);
        EXPECT_EQ(f.slotStatuses(), c.status[0] ? juce::StringArray(c.status) : juce::StringArray());
        // The old text may survive only in the Cancel row; in every other row the file must not
        // read "old".
        EXPECT_EQ(textOf(file) == "old", c.replace == 0);
        // Where the extension was corrected, nothing may be left under the name as chosen, such as
        // "x.txt" beside "x.talvekslot".
        EXPECT_FALSE(f.folder().getChildFile(c.chosen).existsAsFile() && juce::String(c.chosen) != c.file);
    }
    // A cancelled dialog ends without a word.
    f.exportSlot(2, "Line");
    ASSERT_TRUE(f.desktop->cancelDialog());
    EXPECT_TRUE(f.slotStatuses().isEmpty());
}

TEST(SlotFiles, ARoundTripGivesTheSameFileButItsName)
{
    SlotRig f;
    f.exportSlot(2, "One");
    const auto first = f.folder().getChildFile("One.talvekslot");
    ASSERT_TRUE(f.desktop->answerDialog(first));
    EXPECT_EQ(f.slotStatuses(), juce::StringArray("ok: Exported One.talvekslot."));
    const auto text = textOf(first);
    ASSERT_TRUE(text.startsWith("{"));
    EXPECT_FALSE(text.startsWith("\xef\xbb\xbf"));
    // With all CR LF pairs taken out, any CR or LF left over stood alone. The next check is needed
    // because a file without line ends would pass this one.
    EXPECT_EQ(text.replace("\r\n", "").indexOfAnyOf("\r\n"), -1); // every line ends CR LF
    EXPECT_GT(text.indexOf("\r\n"), 0);

    // Into slot 6, which is not the active one: the pattern and nothing else.
    f.importSlot(5);
    // The export's request is still in the list, so the import's is the last one.
    EXPECT_EQ(jsonOf(f.desktop->requests.back()),
              jsonOf(obj({ { "dialog", "open" }, { "title", "Import TALVEK slot" }, { "folder", f.folder().getFullPathName() },
                           { "patterns", "*.talvekslot;*.json" }, { "warnOverwrite", false } })));
    ASSERT_TRUE(f.desktop->answerDialog(first));
    EXPECT_EQ(f.slotStatuses(), juce::StringArray("ok: Imported One.talvekslot into slot 6."));
    EXPECT_TRUE(f.slot(5) == f.slot(2));
    EXPECT_EQ(f.active(), 2);
    // The drum data of the target slot goes with its old pattern, while the slot the file came
    // from keeps its own.
    EXPECT_FALSE(f.drumFilled(5));
    EXPECT_TRUE(f.drumFilled(2));

    f.exportSlot(5, "Two");
    const auto second = f.folder().getChildFile("Two.talvekslot");
    ASSERT_TRUE(f.desktop->answerDialog(second));
    // Apart from the name, the second file must match the first byte for byte, which shows that
    // the import lost nothing of the pattern. The check after it makes sure that the replacement
    // found the name at all.
    EXPECT_EQ(textOf(second), text.replace("\"name\": \"One\"", "\"name\": \"Two\""));
    EXPECT_NE(textOf(second), text);

    // Into the active slot: no slot is active any more.
    f.importSlot(2);
    ASSERT_TRUE(f.desktop->answerDialog(second));
    // The file holds the very pattern slot 3 already had, so it is the import itself, not a change
    // in content, that ends the active state.
    EXPECT_EQ(f.active(), -1);
    EXPECT_FALSE(f.drumFilled(2));
}

TEST(SlotImport, WhatIsNoSlotFileChangesNothing)
{
    SlotRig f;
    const auto dir = f.outside.dir;
    const auto write = [&](const char* name, const juce::String& text) {
        EXPECT_TRUE(dir.getChildFile(name).replaceWithText(text));
        return dir.getChildFile(name);
    };
    // A good slot object from the engine, to wrap in files that are wrong around it.
    const auto slotJson = talvek::toJsonLine(talvek::slotToVar(f.slot(2)));
    // Carries no name, version or app, yet the last row imports it: the format and a whole slot
    // are enough.
    const auto good = write("good.talvekslot", R"({"format": "talvekslot", "slot": )" + slotJson + "}");
    const auto project = dir.getChildFile("song.talvek");
    ASSERT_TRUE(talvek::writeProjectFile(project, f.proc().getProject()).wasOk());
    // Opening a FIFO for reading blocks until a writer comes, so an import that simply opened it
    // would hang here instead of failing.
    ASSERT_EQ(mkfifo(dir.getChildFile("fifo.talvekslot").getFullPathName().toRawUTF8(), 0600), 0);
    // All the refused rows come before the accepted one, so slot 1 is still empty when the good
    // file arrives. The web address shows that the status names the file with its escapes decoded:
    // "take%20two" reads "take two". With index 8 or -1 the good file is refused for its target
    // alone, and only once the dialog is answered, whereas an export refuses before opening one.
    const struct
    {
        juce::URL location;
        int i;
        juce::String status;
    } cases[] = {
        { juce::URL(write("array.talvekslot", "[" + slotJson + "]")), 0, "fail: Not a TALVEK slot: array.talvekslot" },
        { juce::URL(project), 0, "fail: Not a TALVEK slot: song.talvek" },
        { juce::URL(write("caps.talvekslot", R"({"format": "TalvekSlot", "slot": )" + slotJson + "}")), 0,
          "fail: Not a TALVEK slot: caps.talvekslot" },
        { juce::URL(write("number.json", R"({"format": 1, "slot": )" + slotJson + "}")), 0, "fail: Not a TALVEK slot: number.json" },
        { juce::URL(write("null.talvekslot", R"({"format": "talvekslot", "slot": null})")), 0,
          "fail: Not a TALVEK slot: null.talvekslot" },
        { juce::URL(write("short.talvekslot", R"({"format": "talvekslot", "slot": {"home": []}})")), 0,
          "fail: Not a TALVEK slot: short.talvekslot" },
        { juce::URL(write("empty.talvekslot", "")), 0, "fail: Not a TALVEK slot: empty.talvekslot" },
        { juce::URL(write("broken.talvekslot", "{ \"format\": ")), 0, "fail: Not a TALVEK slot: broken.talvekslot" },
        { juce::URL(dir.getChildFile("fifo.talvekslot")), 0, "fail: Not a TALVEK slot: fifo.talvekslot" },
        { juce::URL(dir.getChildFile("missing.talvekslot")), 0, "fail: Not a TALVEK slot: missing.talvekslot" },
        { juce::URL(dir), 0, "fail: Not a TALVEK slot: " + dir.getFileName() },
        { juce::URL("http://127.0.0.1:9/take%20two.talvekslot"), 0, "fail: Not a TALVEK slot: take two.talvekslot" },
        { juce::URL(good), 8, "fail: Not a TALVEK slot: good.talvekslot" },
        { juce::URL(good), -1, "fail: Not a TALVEK slot: good.talvekslot" },
        { juce::URL(good), 0, "ok: Imported good.talvekslot into slot 1." },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.location.toString(false));
        // Taken before the import, so that all eight slots are compared and a write to the wrong
        // one shows up as well.
        std::array<talvek::Slot, 8> expected;
        for (int i = 0; i < 8; ++i)
            expected[size_t(i)] = f.slot(i);
        if (c.status.startsWith("ok"))
            expected[size_t(c.i)] = f.slot(2); // good.talvekslot holds slot 3's pattern
        f.importSlot(c.i);
        // Counted after the dialog was requested and before it is answered, so only events caused
        // by the answer make up the difference.
        const int views = f.rig.page.count("engine");
        ASSERT_TRUE(f.desktop->answerDialog(c.location));
        EXPECT_EQ(f.slotStatuses(), juce::StringArray(c.status));
        // Only a slot that changed from empty to used changes the engine view the page sees.
        EXPECT_EQ(f.rig.page.count("engine") - views, c.status.startsWith("ok") ? 1 : 0);
        for (int i = 0; i < 8; ++i)
            EXPECT_TRUE(f.slot(i) == expected[size_t(i)]) << i;
        // The accepted import goes to slot 1, not the active slot 3, so the active index holds in
        // every row.
        EXPECT_EQ(f.active(), 2);
    }
    EXPECT_TRUE(f.slot(0) == f.slot(2));
    // A cancelled dialog ends without a word.
    f.importSlot(1);
    ASSERT_TRUE(f.desktop->cancelDialog());
    EXPECT_TRUE(f.slotStatuses().isEmpty());
}

TEST(SlotFiles, AReplacedOrDroppedDialogNeverAnswers)
{
    SlotRig f;
    f.exportSlot(2, "first");
    f.importSlot(0); // takes the export's place
    // Answers the export dialog after the import has replaced it. Had the answer been taken, the
    // file would exist and a status would have been sent.
    f.desktop->answerSupersededDialogs(juce::URL(f.folder().getChildFile("first.talvekslot")));
    EXPECT_FALSE(f.folder().getChildFile("first.talvekslot").exists());
    EXPECT_TRUE(f.slotStatuses().isEmpty());
    // A project dialog has a holder of its own: it does not drop the slot dialog, whose late
    // answer is still taken.
    f.project({ { "op", "open" } });
    f.desktop->answerSupersededDialogs(juce::URL(f.folder().getChildFile("first.talvekslot")));
    // No such file was ever written, so this failure is the proof that the answer reached the
    // import.
    EXPECT_EQ(f.slotStatuses(), juce::StringArray("fail: Not a TALVEK slot: first.talvekslot"));
}

TEST(SlotExport, AFailedWriteReportsAndLeavesTheOldFile)
{
    SlotRig f;
    ASSERT_TRUE(f.folder().createDirectory().wasOk());
    const auto kept = f.folder().getChildFile("kept.talvekslot");
    ASSERT_TRUE(kept.replaceWithText("old"));
    // A folder already sits under the target's name, so the file cannot be put there whatever
    // space the disk has.
    ASSERT_TRUE(f.folder().getChildFile("folder.talvekslot").createDirectory().wasOk());

    f.exportSlot(2, "x");
    ASSERT_TRUE(f.desktop->answerDialog(f.folder().getChildFile("folder.talvekslot")));
    EXPECT_EQ(f.slotStatuses(), juce::StringArray("fail: Could not export folder.talvekslot."));

    f.exportSlot(2, "x");
    {
        // The file is written while the dialog is being answered, so the limit spans only that
        // call. It is lifted again before the checks below.
        const talvek::test::FileSizeLimit full(512); // a slot file is several kilobytes
        ASSERT_TRUE(f.desktop->answerDialog(kept));
    }
    EXPECT_EQ(f.slotStatuses(), juce::StringArray("fail: Could not export kept.talvekslot."));
    EXPECT_EQ(textOf(kept), "old");
    // The folder and the old file are all that may remain, so a write that breaks off has to clear
    // away what it had begun.
    EXPECT_EQ(f.onDisk(), juce::StringArray({ "folder.talvekslot", "kept.talvekslot" })); // no temporary file
}
