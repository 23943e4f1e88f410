// The checked writer: a write in progress never shows under a name a folder list looks for, and
// a write that fails (a full disk) leaves the old file and no temporary one.
#include "state/FileWrite.h"
#include "state/ProjectFile.h"
#include "support/FileSizeLimit.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace
{
juce::StringArray namesIn(const juce::File& dir)
{
    juce::StringArray names;
    for (const auto& f : dir.findChildFiles(juce::File::findFilesAndDirectories, false, "*"))
        names.add(f.getFileName());
    names.sort(false);
    return names;
}

} // namespace

TEST(FileWrite, AWriteInProgressIsHiddenAndEndsInTmp)
{
    talvek::test::TempDir t;
    for (const char* name : { "song.talvek", "slot.talvekslot", "part.mid", "take.wav" })
    {
        talvek::FileReplacement replacement(t.file(name));
        ASSERT_NE(replacement.stream(), nullptr);
        replacement.stream()->writeText("partial", false, false, nullptr);
        const auto names = namesIn(t.dir);
        ASSERT_EQ(names.size(), 1) << names.joinIntoString(",");
        EXPECT_TRUE(names[0].startsWith(juce::String(".") + name) && names[0].endsWith(".tmp")) << names[0];
        ASSERT_TRUE(replacement.commit().wasOk());
        EXPECT_EQ(namesIn(t.dir), juce::StringArray(name));
        t.file(name).deleteFile();
    }
}

TEST(FileWrite, AFullDiskLeavesTheOldFileAndNoTemporaryOne)
{
    talvek::test::TempDir t;
    const auto target = t.file("song.talvek");
    ASSERT_TRUE(target.replaceWithText("old"));
    const juce::String big = juce::String::repeatedString("line\n", 20000);
    {
        const talvek::test::FileSizeLimit limit(4096);
        EXPECT_TRUE(talvek::writeProjectText(target, big).failed());
    }
    EXPECT_EQ(target.loadFileAsString(), "old");
    EXPECT_EQ(namesIn(t.dir), juce::StringArray("song.talvek"));
    // And the same text fits once the disk has room, every line ending CR LF.
    ASSERT_TRUE(talvek::writeProjectText(target, "a\nb\r\nc\rd").wasOk());
    EXPECT_EQ(target.loadFileAsString(), "a\r\nb\r\nc\r\nd");
}
