// Project files through the dialogs, in a plug-in host as standalone: what each dialog shows,
// which file a chosen name writes, the bytes on disk, and what an opened location reports.
#include "FilesFixture.h"

#include "editor/ProjectNames.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using editortest::FilesRig;
using editortest::obj;

namespace
{
// Compares dialog requests by content: == on two vars holding objects compares the object
// pointers. The text also fixes the order of the properties, so an expected object must list them
// in the order the request sets them.
juce::String jsonOf(const juce::var& v)
{
    return juce::JSON::toString(v, true);
}

// The bytes go through CharPointer_UTF8 because juce::String's plain char constructor takes ASCII
// only.
const juce::String quoteOpen = juce::String(juce::CharPointer_UTF8("\xe2\x80\x9c"));
const juce::String quoteClose = juce::String(juce::CharPointer_UTF8("\xe2\x80\x9d"));
} // namespace

TEST(ProjectDialogs, EachShowsItsTitleStartPatternsAndFlags)
{
    FilesRig f;
    const auto home = juce::File::getSpecialLocation(juce::File::userHomeDirectory);
    struct Case
    {
        const char* op;
        juce::var expected;
    } cases[] = {
        { "save", obj({ { "dialog", "save" }, { "title", "Save TALVEK project" },
                        { "file", f.folder().getChildFile("My Song.talvek").getFullPathName() },
                        { "patterns", "*.talvek" }, { "warnOverwrite", true } }) },
        { "open", obj({ { "dialog", "open" }, { "title", "Open TALVEK project" }, { "folder", f.folder().getFullPathName() },
                        { "patterns", "*.talvek;*.json" }, { "warnOverwrite", false } }) },
        { "import", obj({ { "dialog", "open" }, { "title", "Import TALVEK project" }, { "folder", home.getFullPathName() },
                          { "patterns", "*.talvek;*.json" }, { "warnOverwrite", false } }) },
    };
    for (const auto& c : cases)
    {
        // Nothing answers the dialog of the case before, so "open" and "import" arrive while one
        // is still showing. Clearing the old requests makes the count of one below belong to this
        // op alone.
        f.desktop->requests.clear();
        // The name goes with all three ops, but only the save request shows it, as its proposed
        // file; the other two must start in a folder.
        f.project({ { "op", c.op }, { "name", "My Song" } });
        ASSERT_EQ(f.desktop->requests.size(), 1u) << c.op;
        EXPECT_EQ(jsonOf(f.desktop->requests[0]), jsonOf(c.expected)) << c.op;
        EXPECT_TRUE(f.desktop->dialogOpen());
    }
    // JUCE's flags as the request gives them.
    const talvek::DialogRequest save { true, "t", {}, "*.talvek", true }, open { false, "t", {}, "*.talvek", false };
    // The first field picks save or open mode and the last adds the overwrite warning; choosing
    // files is on in both.
    EXPECT_EQ(save.flags(), juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                | juce::FileBrowserComponent::warnAboutOverwriting);
    EXPECT_EQ(open.flags(), juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles);
}

TEST(ProjectDialogs, TheSaveDialogProposesALegalNameWithOneExtension)
{
    const struct
    {
        const char* name;
        const char* proposed;
    } cases[] = {
        { "My Song", "My Song.talvek" },     { "   ", "TALVEK project.talvek" }, { "???", "TALVEK project.talvek" },
        { "a.TALVEK", "a.TALVEK" },          { "a/b:c", "abc.talvek" },         { "  Dub  ", "Dub.talvek" },
        { "take.json", "take.json.talvek" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(talvek::suggestedProjectFileName(c.name), c.proposed) << c.name;
}

TEST(ProjectSave, TheChosenNameGetsTheExtensionAndAFixedNameThatExistsIsAsked)
{
    // The question names the file that would be replaced, not what was typed: choosing "a" or
    // "a.json" asks about a.talvek.
    const juce::String asked = quoteOpen + "a.talvek" + quoteClose + " already exists. Replace it?";
    const struct
    {
        const char* chosen;
        bool existing;      // a.talvek is there before
        int answer;         // -1 nothing asked, 0 Cancel, 1 Replace
        const char* status; // "" for none
        bool written;       // a.talvek (or the chosen .talvek name) holds the new text
        // The file the save must end up at, which is also the one the status names.
        const char* target;
    } cases[] = {
        { "a.json", false, -1, "ok: Saved a.talvek.", true, "a.talvek" },
        { "a", false, -1, "ok: Saved a.talvek.", true, "a.talvek" },
        { "a", true, 0, "", false, "a.talvek" },
        { "a", true, 1, "ok: Saved a.talvek.", true, "a.talvek" },
        { "a.json", true, 1, "ok: Saved a.talvek.", true, "a.talvek" },
        // The dialog itself warned about these names.
        { "a.talvek", true, -1, "ok: Saved a.talvek.", true, "a.talvek" },
        { "c.TALVEK", false, -1, "ok: Saved c.TALVEK.", true, "c.TALVEK" },
    };
    for (const auto& c : cases)
    {
        // A new rig for each case, since the rows with existing false need a folder in which no
        // earlier case has left an a.talvek.
        FilesRig f(false);
        const auto dir = f.outside.dir.getChildFile("chosen");
        ASSERT_TRUE(dir.createDirectory().wasOk());
        if (c.existing)
        {
            ASSERT_TRUE(dir.getChildFile("a.talvek").replaceWithText("old"));
        }
        // The density tells three moments apart: 0.9 at the request, 0.1 by the time the dialog is
        // answered, and "old" for a file never touched. A save that read the project only when the
        // dialog returned would write 0.1 and fail below.
        f.change(0.9);
        f.project({ { "op", "save" }, { "name", "x" } });
        f.change(0.1); // after the request: not in the file
        ASSERT_TRUE(f.desktop->answerDialog(dir.getChildFile(c.chosen)));
        // The question comes only when the extension was changed or added and the resulting file
        // exists. For a name chosen with .talvek the native dialog has already asked, and a second
        // question would be one too many.
        EXPECT_EQ(f.desktop->replaceAsked(), c.answer >= 0) << c.chosen;
        if (c.answer >= 0)
        {
            EXPECT_EQ(f.desktop->requests.back()["replace"].toString(), asked);
            // With Cancel the save ends here without a status, and the old text must survive.
            f.desktop->answerReplace(c.answer == 1);
        }
        EXPECT_EQ(f.statuses().joinIntoString("|"), c.status) << c.chosen;
        const auto target = dir.getChildFile(c.target);
        if (c.written)
            EXPECT_NEAR(double(talvek::readProjectFile(target)["params"]["density"]), 0.9, 1e-6) << c.chosen;
        else
            EXPECT_EQ(target.loadFileAsString(), "old") << c.chosen;
        // Looks for a stray file under the typed name, such as "a" or "a.json" beside a.talvek.
        // Names that already end in the extension are left out, because there the chosen file is
        // the target itself.
        EXPECT_FALSE(dir.getChildFile(c.chosen).existsAsFile() && !juce::String(c.chosen).endsWithIgnoreCase(".talvek"))
            << "nothing under the chosen name " << c.chosen;
    }
}

TEST(ProjectSave, TheFileIsCrLfJsonWithoutAMarkThatReadsBackAsTheProject)
{
    FilesRig f(false);
    f.project({ { "op", "save" }, { "name", "bytes" } });
    // A plug-in host starts without the library folder, as APlugInHostHasNoLibrary checks, so this
    // save also has to create the folder it writes into.
    ASSERT_TRUE(f.desktop->answerDialog(f.folder().getChildFile("bytes.talvek")));
    juce::MemoryBlock bytes;
    ASSERT_TRUE(f.folder().getChildFile("bytes.talvek").loadFileAsData(bytes));
    // Stops the test on an empty or tiny file before the first byte is read.
    ASSERT_GT(bytes.getSize(), 100u);
    // A UTF-8 byte order mark would put three bytes ahead of the brace.
    EXPECT_EQ(static_cast<const char*>(bytes.getData())[0], '{');
    int lineFeeds = 0;
    // Checks the pairs from both sides: each LF needs a CR before it and each CR an LF after it.
    // The index tests keep the look back and the look ahead inside the block.
    for (size_t i = 0; i < bytes.getSize(); ++i)
    {
        const char ch = static_cast<const char*>(bytes.getData())[i];
        if (ch == '\n')
        {
            ++lineFeeds;
            ASSERT_TRUE(i > 0 && static_cast<const char*>(bytes.getData())[i - 1] == '\r') << "bare LF at " << i;
        }
        if (ch == '\r')
        {
            ASSERT_TRUE(i + 1 < bytes.getSize() && static_cast<const char*>(bytes.getData())[i + 1] == '\n') << "bare CR at " << i;
        }
    }
    // Without line ends the loop above would have nothing to object to, so JSON written on a
    // single line has to be caught here.
    EXPECT_GT(lineFeeds, 10);
    // Both sides go through projectToText, so the comparison is of whole projects as text and not
    // of two object pointers.
    EXPECT_EQ(talvek::projectToText(talvek::readProjectFile(f.folder().getChildFile("bytes.talvek"))),
              talvek::projectToText(f.proc().getProject()));
}

TEST(ProjectSave, AFailedWriteSaysSoAndLeavesWhatWasThere)
{
    FilesRig f(false);
    const auto dir = f.outside.dir;
    // Two ways for a write to fail: a folder already has the target's name, or the target's parent
    // is a plain file and so can't be created as a folder.
    ASSERT_TRUE(dir.getChildFile("folder.talvek").createDirectory().wasOk());
    ASSERT_TRUE(dir.getChildFile("plain").replaceWithText("a file where a folder must be"));
    const struct
    {
        juce::File chosen;
        const char* status;
    } cases[] = {
        { dir.getChildFile("folder.talvek"), "fail: Could not save folder.talvek." },
        { dir.getChildFile("plain").getChildFile("in.talvek"), "fail: Could not save in.talvek." },
    };
    for (const auto& c : cases)
    {
        f.project({ { "op", "save" } });
        ASSERT_TRUE(f.desktop->answerDialog(c.chosen));
        EXPECT_EQ(f.statuses().joinIntoString("|"), c.status);
    }
    EXPECT_TRUE(dir.getChildFile("folder.talvek").isDirectory());
    // An empty folder shows that the failed save put nothing inside it either.
    EXPECT_EQ(dir.getChildFile("folder.talvek").getNumberOfChildFiles(juce::File::findFilesAndDirectories), 0);
    EXPECT_EQ(dir.getChildFile("plain").loadFileAsString(), "a file where a folder must be");
}

TEST(ProjectSave, ACancelledOrReplacedDialogDoesNothing)
{
    FilesRig f(false);
    f.project({ { "op", "save" }, { "name", "first" } });
    f.project({ { "op", "open" } }); // takes the save dialog's place
    // Delivers an answer to the save dialog after the open dialog has taken its place. The late
    // answer must be dropped, or first.talvek would appear.
    f.desktop->answerSupersededDialogs(juce::URL(f.folder().getChildFile("first.talvek")));
    EXPECT_FALSE(f.folder().getChildFile("first.talvek").exists());
    // True because the open dialog is still there: the late answer above must not have closed it.
    EXPECT_TRUE(f.desktop->cancelDialog());
    EXPECT_TRUE(f.statuses().isEmpty());
    EXPECT_FALSE(f.desktop->dialogOpen());
}

TEST(ProjectOpen, WhatEachLocationReports)
{
    FilesRig f(false);
    const auto dir = f.outside.dir;
    auto other = f.proc().getProject();
    // Replaces the whole engine object, so the file carries a seed and no other engine setting;
    // 4242 then shows that this file was loaded.
    other.getDynamicObject()->setProperty("engine", obj({ { "seed", 4242 } }));
    ASSERT_TRUE(talvek::writeProjectFile(dir.getChildFile("good.talvek"), other).wasOk());
    ASSERT_TRUE(dir.getChildFile("bare.json").replaceWithText(R"({"format": "talvek"})"));
    ASSERT_TRUE(dir.getChildFile("other.json").replaceWithText(R"({"format": "other"})"));
    ASSERT_TRUE(dir.getChildFile("broken.talvek").replaceWithText("{ not json"));
    // Opening a FIFO for reading normally blocks until a writer comes. The location has to be
    // refused without such an open, or the test would hang here.
    ASSERT_EQ(mkfifo(dir.getChildFile("fifo.talvek").getFullPathName().toRawUTF8(), 0600), 0);
    const struct
    {
        juce::URL location;
        const char* status;
        int seedAfter; // 0: unchanged
    } cases[] = {
        { juce::URL(dir.getChildFile("good.talvek")), "ok: Opened good.talvek.", 4242 },
        { juce::URL(dir.getChildFile("other.json")), "fail: Not a TALVEK project: other.json", 0 },
        { juce::URL(dir.getChildFile("broken.talvek")), "fail: Not a TALVEK project: broken.talvek", 0 },
        { juce::URL(dir.getChildFile("fifo.talvek")), "fail: Not a TALVEK project: fifo.talvek", 0 },
        { juce::URL(dir.getChildFile("missing.talvek")), "fail: Not a TALVEK project: missing.talvek", 0 },
        // Not a file: its stream (none here), named by its last part, unescaped.
        { juce::URL("http://127.0.0.1:9/take%20two.talvek"), "fail: Not a TALVEK project: take two.talvek", 0 },
        // Only the format: everything else resets as a project load resets it.
        { juce::URL(dir.getChildFile("bare.json")), "ok: Opened bare.json.", -1 },
    };
    for (const auto& c : cases)
    {
        // All cases share one rig, so after good.talvek the seed is 4242 and each failing location
        // must leave it so.
        const int before = f.seed();
        f.rig.sentNames();
        f.project({ { "op", "open" } });
        ASSERT_TRUE(f.desktop->answerDialog(c.location));
        EXPECT_EQ(f.statuses().joinIntoString("|"), c.status) << c.location.toString(false);
        // -1 matches neither branch: for bare.json only the status is checked, as its seed comes
        // from the reset and not from the file.
        if (c.seedAfter > 0)
        {
            EXPECT_EQ(f.seed(), c.seedAfter);
        }
        else if (c.seedAfter == 0)
        {
            EXPECT_EQ(f.seed(), before);
        }
    }
    EXPECT_EQ(f.editor().getCurrentProject(), ""); // no library in a plug-in host
}
