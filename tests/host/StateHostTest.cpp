// talvek-host state and project commands, in-process and through the built plug-ins.
#include "support/TempDir.h"
#include "processor/TalvekProcessor.h"
#include "state/StateTestHelpers.h"
#include "support/HostRun.h"

#include <gtest/gtest.h>

using talvek::test::TempDir;

namespace
{
// A chunk from an instance with every saved part set to random values.
juce::MemoryBlock busyChunk()
{
    TalvekProcessor p;
    juce::Random r(99);
    statetest::randomise(p, r);
    return statetest::save(p);
}
} // namespace

TEST(HostState, ChunksRoundTripByteForByte)
{
    TempDir t;
    // In-process: a fresh instance's chunk, and one with everything set, load and save back.
    ASSERT_EQ(runHost({ "state", "save", t.path("fresh.bin") }).exitCode, 0);
    ASSERT_TRUE(t.dir.getChildFile("busy.bin").replaceWithData(busyChunk().getData(), busyChunk().getSize()));
    for (const char* name : { "fresh.bin", "busy.bin" })
    {
        const auto r = runHost({ "state", "load", t.path(name), "--save", t.path("again.bin") });
        ASSERT_EQ(r.exitCode, 0) << r.output;
        EXPECT_TRUE(t.bytes(name) == t.bytes("again.bin")) << name;
        EXPECT_GT(t.bytes(name).getSize(), 1000u);
    }

    // Through the built plug-ins the files are the plug-in's own chunks, as in-process: a fresh
    // bundle's chunk reads in-process and saves back the same, and both chunks load into the
    // bundle and come back out byte for byte.
    for (const char* plugin : { TALVEK_VST3_PATH, TALVEK_LV2_PATH })
    {
        const auto first = runHost({ "state", "save", t.path("plugin.bin"), "--plugin", plugin });
        ASSERT_EQ(first.exitCode, 0) << plugin << "\n" << first.output;
        const juce::MemoryBlock saved = t.bytes("plugin.bin");
        ASSERT_GT(saved.getSize(), 1000u) << plugin;
        EXPECT_EQ(juce::String(static_cast<const char*>(saved.getData()), 4), "VC2!") << plugin;
        const auto inProcess = runHost({ "state", "load", t.path("plugin.bin"), "--save", t.path("read.bin") });
        ASSERT_EQ(inProcess.exitCode, 0) << plugin << "\n" << inProcess.output;
        EXPECT_TRUE(t.bytes("read.bin") == saved) << plugin;
        for (const char* name : { "plugin.bin", "busy.bin" })
        {
            const auto r = runHost({ "state", "load", t.path(name), "--save", t.path("again.bin"), "--plugin", plugin });
            ASSERT_EQ(r.exitCode, 0) << plugin << " " << name << "\n" << r.output;
            EXPECT_TRUE(t.bytes(name) == t.bytes("again.bin")) << plugin << " " << name;
        }
    }
}

TEST(HostState, ProjectsRoundTripAsText)
{
    TempDir t;
    ASSERT_EQ(runHost({ "project", "save", t.path("a.talvek") }).exitCode, 0);
    const auto r = runHost({ "project", "load", t.path("a.talvek"), "--save", t.path("b.talvek") });
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const juce::MemoryBlock a = t.bytes("a.talvek"), b = t.bytes("b.talvek");
    EXPECT_TRUE(a == b);
    const juce::String text = juce::String::fromUTF8(static_cast<const char*>(a.getData()), int(a.getSize()));
    EXPECT_TRUE(text.startsWith("{\r\n"));
    EXPECT_TRUE(text.contains("\"format\": \"talvek\""));

    // The same for the project of a state with every part set.
    ASSERT_TRUE(t.dir.getChildFile("busy.bin").replaceWithData(busyChunk().getData(), busyChunk().getSize()));
    ASSERT_EQ(runHost({ "project", "save", t.path("busy.talvek"), "--state", t.path("busy.bin") }).exitCode, 0);
    ASSERT_EQ(runHost({ "project", "load", t.path("busy.talvek"), "--save", t.path("busy2.talvek") }).exitCode, 0);
    EXPECT_TRUE(t.bytes("busy.talvek") == t.bytes("busy2.talvek"));
    EXPECT_FALSE(t.bytes("busy.talvek") == a);

    // A file that is not a project is refused; projects need the in-process processor.
    ASSERT_TRUE(t.dir.getChildFile("bad.talvek").replaceWithText("{\"format\": \"talvekslot\"}"));
    EXPECT_NE(runHost({ "project", "load", t.path("bad.talvek") }).exitCode, 0);
    EXPECT_NE(runHost({ "project", "load", t.path("missing.talvek") }).exitCode, 0);
    EXPECT_NE(runHost({ "project", "save", t.path("c.talvek"), "--plugin", TALVEK_VST3_PATH }).exitCode, 0);
    EXPECT_NE(runHost({ "state", "frobnicate", t.path("x") }).exitCode, 0);
}

TEST(HostState, RenderStartsFromAStateOrProject)
{
    TempDir t;
    ASSERT_TRUE(t.dir.getChildFile("busy.bin").replaceWithData(busyChunk().getData(), busyChunk().getSize()));
    ASSERT_EQ(runHost({ "project", "save", t.path("a.talvek") }).exitCode, 0);
    const auto withState = runHost({ "render", "--out", t.path("s.wav"), "--seconds", "0.2", "--state", t.path("busy.bin") });
    EXPECT_EQ(withState.exitCode, 0) << withState.output;
    const auto withProject = runHost({ "render", "--out", t.path("p.wav"), "--seconds", "0.2", "--project", t.path("a.talvek") });
    EXPECT_EQ(withProject.exitCode, 0) << withProject.output;
    EXPECT_NE(runHost({ "render", "--out", t.path("x.wav"), "--project", t.path("none.talvek") }).exitCode, 0);
}

TEST(HostState, SavesReplaceAFileOnlyWhenWholeWritten)
{
    // Both kinds of file the host saves go through the same checked writer.
    struct Kind
    {
        const char* verb;
        const char* file;
    };
    for (const Kind k : { Kind { "state", "old.bin" }, Kind { "project", "old.talvek" } })
    {
        TempDir t;
        const juce::String old = "the previous content, which must survive a failed save";
        ASSERT_TRUE(t.file(k.file).replaceWithText(old));

        // A write cut short (here by a file-size limit, as a full disk would) leaves the old file.
        const auto cut = runCommand({ "/bin/bash", "-c", "ulimit -f 1; trap '' XFSZ; exec \"$0\" \"$@\"", TALVEK_HOST_PATH,
                                      k.verb, "save", t.path(k.file) });
        EXPECT_NE(cut.exitCode, 0) << k.verb << "\n" << cut.output;
        EXPECT_TRUE(cut.output.contains("cannot write")) << cut.output;
        EXPECT_EQ(t.file(k.file).loadFileAsString(), old) << k.verb;
        EXPECT_EQ(t.dir.findChildFiles(juce::File::findFiles, false).size(), 1) << k.verb << ": a temporary file left behind";

        // A folder, even an empty one, is refused and stays a folder.
        ASSERT_TRUE(t.file("folder").createDirectory());
        const auto folder = runHost({ k.verb, "save", t.path("folder") });
        EXPECT_NE(folder.exitCode, 0) << k.verb;
        EXPECT_TRUE(folder.output.contains("is a folder")) << folder.output;
        EXPECT_TRUE(t.file("folder").isDirectory()) << k.verb;

        // A symbolic link is written through: the link stays, its target gets the content.
        ASSERT_TRUE(t.file(k.file).createSymbolicLink(t.file("link"), false));
        const auto link = runHost({ k.verb, "save", t.path("link") });
        ASSERT_EQ(link.exitCode, 0) << k.verb << "\n" << link.output;
        EXPECT_TRUE(t.file("link").isSymbolicLink()) << k.verb;
        EXPECT_EQ(t.file("link").getLinkedTarget(), t.file(k.file)) << k.verb;
        EXPECT_GT(t.file(k.file).getSize(), 1000) << k.verb;
    }
}

TEST(HostState, RefusedChunksAreReported)
{
    TempDir t;
    ASSERT_EQ(runHost({ "state", "save", t.path("good.bin") }).exitCode, 0);
    const juce::MemoryBlock good = t.bytes("good.bin");
    const juce::String text = statetest::chunkText(good);
    struct Case
    {
        const char* name;
        juce::MemoryBlock chunk;
    };
    const Case cases[] = {
        { "wrong magic", statetest::chunkOf(text, -1, 0x21324357u) },
        { "bad XML", statetest::chunkOf(text.substring(0, text.length() / 2)) },
        { "too short", juce::MemoryBlock(good.getData(), 8) },
    };
    for (const auto& c : cases)
    {
        ASSERT_TRUE(t.file("bad.bin").replaceWithData(c.chunk.getData(), c.chunk.getSize()));
        for (const juce::StringArray& args :
             { juce::StringArray { "state", "load", t.path("bad.bin") },
               juce::StringArray { "project", "save", t.path("p.talvek"), "--state", t.path("bad.bin") },
               juce::StringArray { "state", "load", t.path("bad.bin"), "--plugin", TALVEK_VST3_PATH },
               juce::StringArray { "state", "load", t.path("bad.bin"), "--plugin", TALVEK_LV2_PATH } })
        {
            const auto r = runHost(args);
            EXPECT_EQ(r.exitCode, 2) << c.name << ": " << args.joinIntoString(" ") << "\n" << r.output;
            EXPECT_TRUE(r.output.contains("is not a TALVEK state chunk")) << c.name << ": " << r.output;
        }
        EXPECT_FALSE(t.file("p.talvek").exists()) << c.name;
    }
    EXPECT_EQ(runHost({ "state", "load", t.path("good.bin") }).exitCode, 0);
}
