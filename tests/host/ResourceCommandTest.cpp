// talvek-host resource: the page's files as the plug-in window's web view is served them.
#include "support/HostRun.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace
{
// The seven embedded files on disk, in table order ("|"-separated).
juce::File pageFile(int index)
{
    return juce::File(juce::StringArray::fromTokens(TALVEK_PAGE_FILES, "|", "")[index]);
}
} // namespace

// One line, the type, a tab and the size, and --out writes exactly the embedded bytes, which are
// the files the build embedded.
TEST(HostResource, TypeSizeAndBytes)
{
    struct Case
    {
        const char* path;
        int file;
        const char* type;
    };
    const Case cases[] = {
        { "/", 0, "text/html" },
        { "/style.css", 1, "text/css" },
        { "/a/b/talv.js", 2, "text/javascript" },
        { "/fonts/Geist-Variable.woff2", 3, "font/woff2" },
        { "/fonts/GeistMono-Variable.woff2", 4, "font/woff2" },
        { "/OFL.txt", 5, "application/octet-stream" },
        { "/firstproject.talvek?x=1", 6, "application/octet-stream" },
    };
    talvek::test::TempDir t;
    for (const auto& c : cases)
    {
        const auto disk = pageFile(c.file);
        ASSERT_TRUE(disk.existsAsFile()) << disk.getFullPathName();
        const auto r = runHost({ "resource", c.path });
        EXPECT_EQ(r.exitCode, 0) << c.path << "\n" << r.output;
        EXPECT_EQ(r.output, juce::String(c.type) + "\t" + juce::String(disk.getSize()) + "\n") << c.path;

        const auto out = t.path("out.bin");
        const auto written = runHost({ "resource", c.path, "--out", out });
        EXPECT_EQ(written.exitCode, 0) << c.path << "\n" << written.output;
        EXPECT_EQ(written.output, r.output) << c.path;
        EXPECT_EQ(t.bytes("out.bin"), [&] {
            juce::MemoryBlock mb;
            disk.loadFileAsData(mb);
            return mb;
        }()) << c.path;
    }
}

TEST(HostResource, NothingForAPathThatNamesNoFile)
{
    talvek::test::TempDir t;
    for (const char* path : { "/Index.html", "/fonts/", "/nothing", "talv.js" })
    {
        const auto r = runHost({ "resource", path, "--out", t.path("out.bin") });
        EXPECT_EQ(r.exitCode, 1) << "'" << path << "'\n" << r.output;
        EXPECT_EQ(r.output, "-\n") << "'" << path << "'";
        EXPECT_FALSE(t.file("out.bin").exists()) << "'" << path << "'";
    }
    // A file that cannot be written: said on one line, exit code 1, the folder left alone.
    const auto folder = runHost({ "resource", "/", "--out", t.dir.getFullPathName() });
    EXPECT_EQ(folder.exitCode, 1);
    EXPECT_TRUE(folder.output.contains("cannot write")) << folder.output;
    EXPECT_TRUE(t.dir.isDirectory());
}
