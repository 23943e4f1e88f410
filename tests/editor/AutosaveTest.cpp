// The library's autosave on a clock that moves only with the ticks (1000/30 ms each): when a
// change is written, what is never written, and how a failing save is retried.
#include "FilesFixture.h"

#include <gtest/gtest.h>

using editortest::FilesRig;

namespace
{
juce::String onDisk(const FilesRig& f, const char* name = "Untitled")
{
    return f.file(name).loadFileAsString();
}

bool saved(FilesRig& f)
{
    return onDisk(f) == talvek::projectToText(f.proc().getProject());
}

// One check at exactly ms after the clock's start: 30 ticks with the clock held there.
void checkAt(FilesRig& f, juce::int64 ms)
{
    f.clock->set(editortest::clockStartMs + ms);
    for (int i = 0; i < 30; ++i)
        f.rig.tick();
}

void breakSaving(FilesRig& f)
{
    ASSERT_TRUE(f.file("Untitled").deleteFile());
    ASSERT_TRUE(f.file("Untitled").createDirectory().wasOk());
}
} // namespace

TEST(Autosave, AChangeIsWrittenAtTheFirstCheckThreeSecondsAfterItAndNotATickEarlier)
{
    FilesRig f;
    f.ticks(30); // a check with nothing changed
    f.change(0.9);
    int ticks = 0;
    while (ticks < 600 && !saved(f))
    {
        f.tick();
        ++ticks;
    }
    // Seen at the next check (30 ticks), then still for 3 s: three checks more.
    EXPECT_EQ(ticks, 120);

    // The same on a clock placed by hand: 2999 ms after the change is seen is too early.
    f.change(0.2);
    checkAt(f, 100000);
    checkAt(f, 102999);
    EXPECT_FALSE(saved(f));
    checkAt(f, 103000);
    EXPECT_TRUE(saved(f));
    EXPECT_TRUE(f.statuses().isEmpty()); // the autosave says nothing when it works
}

TEST(Autosave, AProjectThatKeepsChangingIsWrittenOnceItHasBeenUnsavedFifteenSeconds)
{
    FilesRig f;
    std::vector<int> writes;
    auto last = onDisk(f);
    for (int check = 1; check <= 50; ++check)
    {
        f.change(0.3 + 0.001 * check);
        f.ticks(30);
        if (onDisk(f) != last)
            writes.push_back(check);
        last = onDisk(f);
    }
    // Dirty from the first check on; written 15 s later; dirty again at the check after.
    EXPECT_EQ(writes, std::vector<int>({ 16, 32, 48 }));
}

TEST(Autosave, NothingIsWrittenWhileNothingChangesNorAfterALoad)
{
    FilesRig f;
    f.writeProject("Other", 7);
    const juce::Time old(juce::int64(1000) * 1000);
    f.file("Untitled").setLastModificationTime(old);
    f.ticks(30 * 5);
    EXPECT_EQ(f.file("Untitled").getLastModificationTime(), old);

    f.project({ { "op", "load" }, { "name", "Other" } });
    f.file("Other").setLastModificationTime(old);
    f.file("Untitled").setLastModificationTime(old);
    f.ticks(30 * 20);
    EXPECT_EQ(f.file("Other").getLastModificationTime(), old);
    EXPECT_EQ(f.file("Untitled").getLastModificationTime(), old);
}

TEST(Autosave, AFailingSaveIsRetriedAtEachCheckAndReportedOncePerRunOfFailures)
{
    FilesRig f;
    f.change(0.9);
    breakSaving(f);
    f.ticks(30 * 4); // seen, then 3 s still: the save fails
    EXPECT_EQ(f.statuses().joinIntoString("|"), "fail: Could not save Untitled.");
    f.ticks(30 * 5); // retried, not said again
    EXPECT_TRUE(f.statuses().isEmpty());
    ASSERT_TRUE(f.file("Untitled").deleteRecursively());
    f.ticks(30); // with no further change, the next check writes it
    EXPECT_TRUE(saved(f));
    EXPECT_TRUE(f.statuses().isEmpty());

    f.change(0.1);
    breakSaving(f);
    f.ticks(30 * 6);
    EXPECT_EQ(f.statuses().joinIntoString("|"), "fail: Could not save Untitled.");
}
