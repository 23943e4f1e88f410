// The standalone project library on real files: every op with its status, the files it leaves,
// the open project and the list the page is sent; the naming rules; the file-open hook.
#include "FilesFixture.h"

#include "editor/OpenFileHook.h"
#include "editor/ProjectNames.h"

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

using editortest::FilesRig;
using editortest::obj;

namespace
{
// Built from XDG_DATA_HOME and not from a fixed home path, so the check looks in the trash of the
// data folder this process runs with. The freedesktop layout keeps the trashed files themselves
// under Trash/files.
juce::File trashFolder()
{
    return juce::File(juce::String(std::getenv("XDG_DATA_HOME"))).getChildFile("Trash").getChildFile("files");
}

// Makes the open project's file a folder, so that saving it fails.
void breakSaving(FilesRig& f)
{
    const auto file = f.file(f.editor().getCurrentProject());
    // The file has to go first: a directory can't be created where a file has the name.
    ASSERT_TRUE(file.deleteFile());
    // The folder keeps the project's file name, so the failing-save cases still expect
    // Untitled.talvek in the listing although it is no longer a file.
    ASSERT_TRUE(file.createDirectory().wasOk());
}

// Case counts in this order, so capitals come before small letters and "Untitled.talvek" before
// "my.song.talvek". A space sorts before a dot, which puts "Untitled 2.talvek" ahead of
// "Untitled.talvek".
juce::String sorted(juce::StringArray names)
{
    names.sort(false);
    return names.joinIntoString("|");
}
} // namespace

TEST(ProjectLibrary, StartsWithAFreshUntitledWrittenAtOnceAndSavesAtClose)
{
    FilesRig f;
    EXPECT_EQ(f.editor().getCurrentProject(), "Untitled");
    EXPECT_EQ(sorted(f.onDisk()), "Untitled.talvek");
    EXPECT_EQ(talvek::projectToText(talvek::readProjectFile(f.file("Untitled"))), talvek::projectToText(f.proc().getProject()));
    f.rig.makeEditor(); // the window closed and opened again: a second fresh project
    EXPECT_EQ(f.rig.editor->getCurrentProject(), "Untitled 2");
    f.change(0.9);
    // No save op is sent after the change, so the density of 0.9 can reach the file only through
    // the editor's closing.
    f.rig.editor.reset();
    EXPECT_NEAR(double(talvek::readProjectFile(f.file("Untitled 2"))["params"]["density"]), 0.9, 1e-6);
    EXPECT_EQ(sorted(f.onDisk()), "Untitled 2.talvek|Untitled.talvek");
}

TEST(ProjectLibrary, EveryOpWithItsStatusFilesCurrentProjectAndList)
{
    // One row is one op on a new rig whose open project is Untitled. The expected values cover
    // everything an op can touch, so an op that does nothing still has to prove that the files and
    // the current project stayed as they were.
    struct Case
    {
        const char* what;
        std::function<void(FilesRig&)> setup;
        juce::var request;
        // In the order sent: deleting with another project present first reports the one it opened
        // and then the deletion.
        const char* statuses; // "|"-joined
        const char* current;
        const char* files;  // the folder afterwards, sorted
        // True for the ops that change nothing or fail as well: the page gets a fresh list after
        // each op in the table except the unknown one.
        bool listSent;
        std::function<void(FilesRig&)> check;
    };
    // Seed 7 marks the project, so a check can tell whether it was really loaded. The last
    // argument is the file's modification time in seconds.
    const auto other = [](FilesRig& f) { f.writeProject("Other", 7, 2000); };
    const auto none = [](FilesRig&) {};
    const Case cases[] = {
        { "list", none, obj({ { "op", "list" } }), "", "Untitled", "Untitled.talvek", true, {} },
        { "saveNow", none, obj({ { "op", "saveNow" } }), "ok: Saved Untitled.", "Untitled", "Untitled.talvek", true, {} },
        { "load", other, obj({ { "op", "load" }, { "name", " Other.TALVEK " } }), "ok: Opened Other.", "Other",
          "Other.talvek|Untitled.talvek", true, [](FilesRig& f) { EXPECT_EQ(f.seed(), 7); } },
        { "load the open one", none, obj({ { "op", "load" }, { "name", "Untitled" } }), "", "Untitled", "Untitled.talvek", true, {} },
        { "load a missing one", none, obj({ { "op", "load" }, { "name", "Nothing" } }), "", "Untitled", "Untitled.talvek", true, {} },
        { "load a non-project", [](FilesRig& f) { f.file("Junk").replaceWithText("junk"); },
          obj({ { "op", "load" }, { "name", "Junk" } }), "fail: Not a TALVEK project: Junk.talvek", "Untitled",
          "Junk.talvek|Untitled.talvek", true, {} },
        { "new", [](FilesRig& f) { f.change(0.9); }, obj({ { "op", "new" } }), "ok: New project: Untitled 2.", "Untitled 2",
          "Untitled 2.talvek|Untitled.talvek", true,
          [](FilesRig& f) {
              const auto project = f.proc().getProject();
              EXPECT_EQ(int(project["engine"]["seed"]), 13606);
              EXPECT_EQ(double(project["engine"]["bpm"]), 124.0);
              // The project left behind was saved first.
              EXPECT_NEAR(double(talvek::readProjectFile(f.file("Untitled"))["params"]["density"]), 0.9, 1e-6);
          } },
        { "duplicate", none, obj({ { "op", "duplicate" } }), "ok: Duplicated: now editing Untitled copy.", "Untitled copy",
          "Untitled copy.talvek|Untitled.talvek", true, {} },
        { "rename", none, obj({ { "op", "rename" }, { "to", "Song" } }), "ok: Renamed to Song.", "Song", "Song.talvek", true, {} },
        { "rename to a case variant", none, obj({ { "op", "rename" }, { "to", "untitled" } }), "ok: Renamed to untitled.",
          "untitled", "untitled.talvek", true, {} },
        // On Linux "Untitled" and "untitled" are two projects: the other one must survive.
        { "rename onto another project's case variant", [](FilesRig& f) { f.writeProject("untitled", 5); },
          obj({ { "op", "rename" }, { "to", "untitled" } }), "fail: There is already a project called untitled.", "Untitled",
          "Untitled.talvek|untitled.talvek", true, [](FilesRig& f) { EXPECT_EQ(f.seedOf(f.file("untitled")), 5); } },
        { "rename onto another project", other, obj({ { "op", "rename" }, { "to", "Other" } }),
          "fail: There is already a project called Other.", "Untitled", "Other.talvek|Untitled.talvek", true, {} },
        { "rename to nothing legal", none, obj({ { "op", "rename" }, { "to", "???" } }), "", "Untitled", "Untitled.talvek", true, {} },
        { "delete", other, obj({ { "op", "delete" } }), "ok: Opened Other.|ok: Deleted Untitled. Now open: Other.", "Other",
          "Other.talvek", true,
          [](FilesRig&) { EXPECT_TRUE(trashFolder().getChildFile("Untitled.talvek").existsAsFile()); } },
        // The deleted project is not written back on the way to a new one.
        { "delete the only project", [](FilesRig& f) { f.change(0.9); },
          obj({ { "op", "delete" } }), "ok: New project: Untitled.|ok: Deleted Untitled. Now open: Untitled.", "Untitled",
          "Untitled.talvek", true,
          [](FilesRig& f) {
              // Deleting frees the name, so the new project is called Untitled again and only its
              // content tells them apart: 0.9 would mean that the deleted project had been saved
              // once more.
              EXPECT_NEAR(double(talvek::readProjectFile(f.file("Untitled"))["params"]["density"]), 0.4, 1e-6);
              EXPECT_EQ(f.seedOf(f.file("Untitled")), 13606);
          } },
        { "share", none, obj({ { "op", "share" } }), "", "Untitled", "Untitled.talvek", true,
          [](FilesRig& f) {
              // back() on an empty vector is undefined, so the lambda returns here if no request
              // was made.
              ASSERT_FALSE(f.desktop->requests.empty());
              EXPECT_EQ(f.desktop->requests.back()["reveal"].toString(), f.file("Untitled").getFullPathName());
          } },
        { "another op", none, obj({ { "op", "bogus" } }), "", "Untitled", "Untitled.talvek", false, {} },
        // A failing save of the open project stops whatever would leave it.
        { "load, failing save", [other](FilesRig& f) { other(f); breakSaving(f); },
          obj({ { "op", "load" }, { "name", "Other" } }), "fail: Could not save Untitled.", "Untitled",
          "Other.talvek|Untitled.talvek", true, [](FilesRig& f) { EXPECT_NE(f.seed(), 7); } },
        { "new, failing save", breakSaving, obj({ { "op", "new" } }), "fail: Could not save Untitled.", "Untitled",
          "Untitled.talvek", true, {} },
        { "duplicate, failing save", breakSaving, obj({ { "op", "duplicate" } }), "fail: Could not duplicate Untitled.",
          "Untitled", "Untitled.talvek", true, {} },
        { "saveNow, failing save", breakSaving, obj({ { "op", "saveNow" } }), "fail: Could not save Untitled.", "Untitled",
          "Untitled.talvek", true, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        FilesRig f;
        c.setup(f);
        // Takes away what opening the editor and the setup have reported, leaving only this op's
        // statuses for the comparison.
        f.statuses();
        // Counted before the op because the comparison is of the difference: exactly one list
        // more, or none.
        const int listsBefore = f.rig.page.count("projects");
        f.rig.editor->handlePageEvent("project", c.request);
        EXPECT_EQ(f.statuses().joinIntoString("|"), c.statuses);
        EXPECT_EQ(f.editor().getCurrentProject(), c.current);
        EXPECT_EQ(sorted(f.onDisk()), c.files);
        EXPECT_EQ(f.rig.page.count("projects"), listsBefore + (c.listSent ? 1 : 0));
        if (c.listSent)
        {
            const auto sent = f.rig.page.payloadsOf("projects").back();
            EXPECT_EQ(sent["current"].toString(), c.current);
            EXPECT_EQ(sent["dir"].toString(), f.folder().getFullPathName());
        }
        // Rows without an extra check hold an empty std::function, and calling one throws.
        if (c.check)
            c.check(f);
    }
}

TEST(ProjectLibrary, TheListHoldsEveryProjectFileNewestFirst)
{
    FilesRig f;
    // The editor has just written Untitled, so its real time would make it the newest; 1000
    // seconds places it between Old and .hidden.
    f.file("Untitled").setLastModificationTime(juce::Time(juce::int64(1000) * 1000));
    f.writeProject("Old", 1, 500);
    f.writeProject("New", 2, 3000);
    f.writeProject(".hidden", 3, 2000);
    // The ending must match in case, so Upper.TALVEK stays out of the list. Deep.talvek stays out
    // because subfolders aren't searched, and Dir.talvek because it is a folder.
    f.file("Other").getSiblingFile("Upper.TALVEK").replaceWithText("x");
    f.folder().getChildFile("Sub").createDirectory();
    f.folder().getChildFile("Sub").getChildFile("Deep.talvek").replaceWithText("x");
    f.folder().getChildFile("Dir.talvek").createDirectory();
    f.project({ { "op", "list" } });
    // By time the order is 3000, 2000, 1000, 500. The hidden file counts like the others.
    EXPECT_EQ(f.listed().joinIntoString("|"), "New|.hidden|Untitled|Old");
    const auto entry = f.rig.page.payloadsOf("projects").back()["list"][0];
    // The page gets milliseconds, a thousand times the seconds given to writeProject.
    EXPECT_EQ(juce::int64(entry["modified"]), juce::int64(3000) * 1000);
}

TEST(ProjectLibrary, NamesAreCleanedAndMadeUnique)
{
    // Cleaning goes in steps: "Song .talvek " is trimmed, loses its extension and is trimmed again
    // to "Song". The last row has 59 digits, a space and "abc"; the cut at 60 leaves the space at
    // the end, and the second trim brings the name to 59.
    const struct
    {
        const char* name;
        const char* cleaned;
    } cleaned[] = {
        { "  Song  ", "Song" },      { "Song.TALVEK", "Song" },   { "Song .talvek ", "Song" }, { "a/b\\c", "abc" },
        { "???", "" },               { "", "" },                  { "My: Dub?", "My Dub" },
        { "123456789012345678901234567890123456789012345678901234567890123456789", "123456789012345678901234567890123456789012345678901234567890" },
        // Trimmed again after the cut.
        { "12345678901234567890123456789012345678901234567890123456789 abc", "12345678901234567890123456789012345678901234567890123456789" },
    };
    for (const auto& c : cleaned)
        EXPECT_EQ(talvek::cleanProjectName(juce::CharPointer_UTF8(c.name)), juce::CharPointer_UTF8(c.cleaned)) << c.name;
    // Sixty characters, not bytes.
    EXPECT_EQ(talvek::cleanProjectName(juce::String::repeatedString(juce::CharPointer_UTF8("\xc3\xa9"), 70)).length(), 60);

    FilesRig f; // "Untitled" exists
    // The expected suffix comes from the clock's start value and not from the real time, so the
    // result is the same whenever the test runs.
    const auto stamp = juce::Time(editortest::clockStartMs).formatted(" %H%M%S");
    // The rows build on each other in one folder: "Untitled 2", made for the third, is still there
    // for the last, which therefore gets "Untitled 3" although it lists nothing of its own.
    const struct
    {
        const char* what;
        // A name ending in "/" is made as a folder and any other as a file. Both occupy the name.
        juce::StringArray existing;
        const char* name;
        juce::String unique;
    } unique[] = {
        { "empty", {}, "  ", "Untitled 2" },
        { "free", {}, "Song", "Song" },
        { "taken twice", { "Untitled 2" }, "Untitled", "Untitled 3" },
        { "a folder takes the name", { "Dir/" }, "Dir", "Dir 2" },
        { "cleaned first", {}, "Untitled.talvek", "Untitled 3" },
    };
    for (const auto& c : unique)
    {
        for (const auto& name : c.existing)
        {
            if (name.endsWith("/"))
                f.file(name.dropLastCharacters(1)).createDirectory();
            else
                f.file(name).replaceWithText("x");
        }
        // The blank name of the first row falls back to Untitled, which is taken, so the answer is
        // "Untitled 2": numbering starts at 2.
        EXPECT_EQ(f.editor().uniqueProjectName(c.name), c.unique) << c.what;
    }
    // Every numbered form taken: the time of day, and that name checked too.
    for (int i = 2; i <= 999; ++i)
        ASSERT_TRUE(f.file("Take" + juce::String(i == 2 ? "" : " " + juce::String(i - 1))).replaceWithText("x"));
    // The loop made "Take" for i = 2, "Take 2" for i = 3 and so on to "Take 998" for i = 999. This
    // file takes the last number, so only the time of day is left.
    ASSERT_TRUE(f.file("Take 999").replaceWithText("x"));
    EXPECT_EQ(f.editor().uniqueProjectName("Take"), "Take" + stamp);
    ASSERT_TRUE(f.file("Take" + stamp).replaceWithText("x"));
    // The stamped name is numbered by the same rule once it is taken, again from 2.
    EXPECT_EQ(f.editor().uniqueProjectName("Take"), "Take" + stamp + " 2");
}

TEST(ProjectLibrary, ImportCopiesTheFileInUnderItsNameAndOpensIt)
{
    FilesRig f;
    const auto outside = f.outside.dir;
    auto project = f.proc().getProject();
    // Seed 99 marks the imported project, so the check after the loop can tell it from the
    // Untitled that was open at first.
    project.getDynamicObject()->setProperty("engine", obj({ { "seed", 99 } }));
    const auto lfText = talvek::projectToText(project).replace("\r\n", "\n");
    ASSERT_TRUE(outside.getChildFile("my.song.talvek").replaceWithText(lfText));
    ASSERT_TRUE(outside.getChildFile("notes.json").replaceWithText(R"({"format": "notes"})"));
    // The rows run in one rig and in this order. Only the last extension is dropped, so the dot in
    // "my.song" stays; the second import of the same file finds that name taken and gets " 2"; the
    // refused one leaves "my.song 2" open.
    const struct
    {
        juce::File chosen;
        const char* statuses;
        const char* current;
    } cases[] = {
        { outside.getChildFile("my.song.talvek"), "ok: Opened my.song.", "my.song" },
        { outside.getChildFile("my.song.talvek"), "ok: Opened my.song 2.", "my.song 2" },
        { outside.getChildFile("notes.json"), "fail: Not a TALVEK project: notes.json", "my.song 2" },
    };
    for (const auto& c : cases)
    {
        const int lists = f.rig.page.count("projects");
        f.project({ { "op", "import" } });
        EXPECT_EQ(f.rig.page.count("projects"), lists); // the list waits for the dialog
        ASSERT_TRUE(f.desktop->answerDialog(c.chosen));
        EXPECT_EQ(f.statuses().joinIntoString("|"), c.statuses);
        EXPECT_EQ(f.editor().getCurrentProject(), c.current);
        // The refused file brings a list too: once a file has been chosen, the page gets one
        // whatever the outcome.
        EXPECT_EQ(f.rig.page.count("projects"), lists + 1);
    }
    EXPECT_EQ(f.seed(), 99);
    // The text as it was, with CR LF line ends.
    EXPECT_EQ(f.file("my.song").loadFileAsString(), lfText.replace("\n", "\r\n"));
    // No entry for notes: the refused file must not have been copied in.
    EXPECT_EQ(sorted(f.onDisk()), "Untitled.talvek|my.song 2.talvek|my.song.talvek");

    // A cancelled dialog does nothing; a failing save imports nothing.
    f.project({ { "op", "import" } });
    // Counted after the op and before the cancel, so a list sent by the cancel itself would show.
    const int lists = f.rig.page.count("projects");
    f.desktop->cancelDialog();
    EXPECT_EQ(f.rig.page.count("projects"), lists);
    // The project open now is "my.song 2", so that is the file turned into a folder and the name
    // in the status below.
    breakSaving(f);
    f.project({ { "op", "import" } });
    f.desktop->answerDialog(outside.getChildFile("my.song.talvek"));
    EXPECT_EQ(f.statuses().joinIntoString("|"), "fail: Could not save my.song 2.");
    // The open project is saved before anything is copied: had the copy come first, a "my.song
    // 3.talvek" would be left here.
    EXPECT_EQ(sorted(f.onDisk()), "Untitled.talvek|my.song 2.talvek|my.song.talvek");
}

TEST(ProjectLibrary, FilesFromTheDesktopOpenLibraryProjectsAndImportTheRest)
{
    FilesRig f;
    // Kept to recognise Untitled when it is opened again later, after projects with seeds 7 and 8.
    const int first = f.seed(); // Untitled's
    f.writeProject("Other", 7);
    const auto outside = f.outside.dir;
    auto project = f.proc().getProject();
    project.getDynamicObject()->setProperty("engine", obj({ { "seed", 8 } }));
    ASSERT_TRUE(talvek::writeProjectFile(outside.getChildFile("Other.talvek"), project).wasOk());
    ASSERT_TRUE(talvek::writeProjectFile(f.folder().getChildFile("Caps.TALVEK"), project).wasOk());
    // The link lies beside the outside folder, so a path through it looks unlike the library's
    // own. Telling that both are the same folder takes more than comparing path text; otherwise
    // Untitled would be imported as a copy.
    const auto link = f.outside.dir.getSiblingFile(f.outside.dir.getFileName() + "-link");
    ASSERT_TRUE(f.folder().createSymbolicLink(link, true));
    // As in the open dialog's test, a plain open for reading would wait for a writer and hang.
    ASSERT_EQ(mkfifo(outside.getChildFile("pipe.talvek").getFullPathName().toRawUTF8(), 0600), 0);
    const struct
    {
        juce::File file;
        const char* statuses;
        const char* current;
        int seed;
    } cases[] = {
        { f.file("Other"), "ok: Opened Other.", "Other", 7 },
        { f.file("Other"), "", "Other", 7 }, // already open
        // Another folder's file of the same name is imported, not taken for the library's.
        { outside.getChildFile("Other.talvek"), "ok: Opened Other 2.", "Other 2", 8 },
        // In the library but not ending exactly ".talvek": imported too.
        { f.folder().getChildFile("Caps.TALVEK"), "ok: Opened Caps.", "Caps", 8 },
        // The library reached through a link is the library.
        { link.getChildFile("Untitled.talvek"), "ok: Opened Untitled.", "Untitled", first },
        { outside.getChildFile("pipe.talvek"), "fail: Not a TALVEK project: pipe.talvek", "Untitled", first },
        { outside, "", "Untitled", first },
        { outside.getChildFile("missing.talvek"), "", "Untitled", first },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file.getFullPathName());
        const int lists = f.rig.page.count("projects");
        // Goes through the hook and not through a page event; it only posts the work, so nothing
        // may be reported before the messages run.
        talvek::openFileFromDesktop(c.file);
        EXPECT_EQ(f.statuses().joinIntoString("|"), ""); // on the message thread, later
        editortest::runPostedMessages();
        EXPECT_EQ(f.statuses().joinIntoString("|"), c.statuses);
        EXPECT_EQ(f.editor().getCurrentProject(), c.current);
        EXPECT_EQ(f.seed(), c.seed);
        // A folder and a missing path are ignored without a list. The pipe counts as handled,
        // since existsAsFile only rules out folders and missing paths, and so does the project
        // already open: each brings one list.
        const bool handled = c.file.existsAsFile();
        EXPECT_EQ(f.rig.page.count("projects"), lists + (handled ? 1 : 0));
    }
    // Removes the link and not the library behind it. It is done by hand because the link lies
    // outside the test's own folder.
    link.deleteFile();
    // Once the editor is gone, files are taken and ignored.
    f.rig.editor.reset();
    talvek::openFileFromDesktop(f.file("Other"));
    // Runs whatever the call may have posted, so a message that still reached for the closed
    // editor would do so here.
    editortest::runPostedMessages();
}

TEST(ProjectLibrary, APlugInHostHasNoLibrary)
{
    FilesRig f(false);
    EXPECT_EQ(f.editor().getCurrentProject(), "");
    EXPECT_FALSE(f.folder().exists());
    // Without a library these ops must be ignored altogether: no list, no status, and no folder
    // created by "new" or "saveNow".
    for (const char* op : { "list", "new", "delete", "saveNow" })
        f.project({ { "op", op } });
    EXPECT_TRUE(f.rig.page.events.empty() || f.rig.page.count("projects") == 0);
    EXPECT_TRUE(f.statuses().isEmpty());
    // The desktop hook is the other way in, and it must not bring the folder into being either.
    talvek::openFileFromDesktop(f.file("Untitled"));
    editortest::runPostedMessages();
    EXPECT_FALSE(f.folder().exists());
}
