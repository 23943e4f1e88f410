#include "support/Fixtures.h"
#include "support/HostRun.h"
#include "support/TempDir.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <map>

namespace
{
juce::StringArray rows(const juce::String& text)
{
    juce::StringArray lines = juce::StringArray::fromLines(text.trim());
    lines.removeEmptyStrings();
    return lines;
}
} // namespace

TEST(HostParams, ListsTheLayoutAsTranscribed)
{
    const auto r = runHost({ "params" });
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const auto want = rows(fixtureFile("parameters.tsv").loadFileAsString());
    const auto got = rows(r.output);
    ASSERT_EQ(got.size(), 159);
    for (int i = 0; i < want.size(); ++i)
        EXPECT_EQ(got[i], want[i]);
}

TEST(HostParams, BuiltPluginsExposeEveryParameter)
{
    const auto want = rows(fixtureFile("parameters.tsv").loadFileAsString());
    for (const char* path : { TALVEK_VST3_PATH, TALVEK_LV2_PATH })
    {
        const auto r = runHost({ "params", "--plugin", path });
        ASSERT_EQ(r.exitCode, 0) << path << "\n" << r.output;
        juce::StringArray names;
        for (const auto& line : rows(r.output))
            names.add(juce::StringArray::fromTokens(line, "\t", "")[2]);
        for (const auto& line : want)
        {
            const auto name = juce::StringArray::fromTokens(line, "\t", "")[2];
            EXPECT_TRUE(names.contains(name)) << path << " lacks " << name;
        }
    }
}

// What the built bundles tell a host of each parameter's steps: an integer, choice or switch
// takes its steps only (VST3 step count, LV2 enumeration), with the labels of the layout; a float
// is continuous. Columns: 2 name, 7 steps, 8 labels.
TEST(HostParams, BuiltPluginsStepEveryIntegerChoiceAndSwitch)
{
    const auto want = rows(fixtureFile("parameters.tsv").loadFileAsString());
    for (const char* path : { TALVEK_VST3_PATH, TALVEK_LV2_PATH })
    {
        const auto r = runHost({ "params", "--plugin", path });
        ASSERT_EQ(r.exitCode, 0) << path << "\n" << r.output;
        std::map<juce::String, juce::StringArray> hosted;
        for (const auto& line : rows(r.output))
        {
            const auto cols = juce::StringArray::fromTokens(line, "\t", "");
            hosted[cols[2]] = cols;
        }
        int stepped = 0;
        for (const auto& line : want)
        {
            const auto cols = juce::StringArray::fromTokens(line, "\t", "");
            const auto& name = cols[2];
            SCOPED_TRACE(juce::String(path) + ": " + name);
            ASSERT_EQ(hosted.count(name), 1u);
            const auto& got = hosted[name];
            EXPECT_EQ(got[7], cols[7]);
            if (cols[3] == "choice")
            {
                EXPECT_EQ(got[8], cols[8]);
            }
            if (cols[3] == "int")
            {
                // Each step reads as the plug-in prints its value: min, min + 1, ..., max.
                const auto labels = juce::StringArray::fromTokens(got[8], "|", "");
                ASSERT_EQ(labels.size(), cols[7].getIntValue());
                EXPECT_EQ(labels[0].getIntValue(), cols[4].getIntValue());
                EXPECT_EQ(labels[labels.size() - 1].getIntValue(), cols[5].getIntValue());
            }
            stepped += cols[7] != "continuous";
        }
        EXPECT_EQ(stepped, 36 + 21 + 11);
    }
}

// What an LV2 host lists of the bundle: no empty IRI (a reader resolves <> to the description
// file itself and showed its path as the maker's e-mail and homepage), and a named preset.
TEST(HostBundles, Lv2DescriptionHasNoEmptyField)
{
    const juce::File bundle(TALVEK_LV2_PATH);
    for (const char* name : { "manifest.ttl", "dsp.ttl", "ui.ttl" })
    {
        const auto text = bundle.getChildFile(name).loadFileAsString();
        ASSERT_TRUE(text.isNotEmpty()) << name;
        EXPECT_FALSE(text.contains("<>")) << name;
    }
    const auto manifest = bundle.getChildFile("manifest.ttl").loadFileAsString();
    EXPECT_TRUE(manifest.contains("a pset:Preset"));
    EXPECT_FALSE(manifest.contains("rdfs:label \"\"")) << manifest;
}

TEST(HostRender, WritesAFloatStereoWav)
{
    const juce::File out = juce::File::createTempFile(".wav");
    for (const char* extra : { "", "--standalone" })
    {
        juce::StringArray args { "render", "--out", out.getFullPathName(), "--seconds", "0.5", "--sr", "44100", "--block", "100" };
        if (*extra != 0)
            args.add(extra);
        const auto r = runHost(args);
        ASSERT_EQ(r.exitCode, 0) << r.output;

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader(wav.createReaderFor(new juce::FileInputStream(out), true));
        ASSERT_NE(reader, nullptr);
        EXPECT_EQ(reader->numChannels, 2u);
        EXPECT_EQ(reader->sampleRate, 44100.0);
        EXPECT_EQ(reader->bitsPerSample, 32u);
        EXPECT_TRUE(reader->usesFloatingPointData);
        EXPECT_EQ(reader->lengthInSamples, 22050);
    }
    out.deleteFile();
}

TEST(HostRender, OutputsReplaceOldFilesOnlyWhenWhole)
{
    talvek::test::TempDir t;
    const juce::String old = "an earlier render";
    ASSERT_TRUE(t.file("r.wav").replaceWithText(old));
    ASSERT_TRUE(t.file("r.mid").replaceWithText(old));
    const juce::StringArray render { "render", "--out", t.path("r.wav"), "--midi-out", t.path("r.mid"), "--seconds", "1" };

    // Cut short by a file-size limit (as by a full disk): both old files stay as they were.
    juce::StringArray cut { "/bin/bash", "-c", "ulimit -f 20; trap '' XFSZ; exec \"$0\" \"$@\"", TALVEK_HOST_PATH };
    cut.addArray(render);
    const auto r = runCommand(cut);
    EXPECT_NE(r.exitCode, 0) << r.output;
    EXPECT_TRUE(r.output.contains("cannot write")) << r.output;
    EXPECT_EQ(t.file("r.wav").loadFileAsString(), old);
    EXPECT_EQ(t.file("r.mid").loadFileAsString(), old);
    EXPECT_EQ(t.dir.findChildFiles(juce::File::findFiles, false).size(), 2) << "a temporary file left behind";

    // A folder is refused, for either output.
    ASSERT_TRUE(t.file("folder").createDirectory());
    EXPECT_NE(runHost({ "render", "--out", t.path("folder"), "--seconds", "0.1" }).exitCode, 0);
    EXPECT_NE(runHost({ "render", "--out", t.path("x.wav"), "--midi-out", t.path("folder"), "--seconds", "0.1" }).exitCode, 0);
    EXPECT_TRUE(t.file("folder").isDirectory());

    // Through a link, and whole: the link stays and its target holds the render.
    ASSERT_TRUE(t.file("r.wav").createSymbolicLink(t.file("link.wav"), false));
    const auto linked = runHost({ "render", "--out", t.path("link.wav"), "--seconds", "0.1" });
    ASSERT_EQ(linked.exitCode, 0) << linked.output;
    EXPECT_TRUE(t.file("link.wav").isSymbolicLink());
    EXPECT_TRUE(t.file("r.wav").loadFileAsString().startsWith("RIFF"));
    EXPECT_GT(t.file("r.wav").getSize(), 4800 * 8);
}

TEST(HostCommands, HelpAndErrors)
{
    const auto help = runHost({ "--help" });
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.output.contains("render"));
    EXPECT_NE(runHost({ "nonsense" }).exitCode, 0);
    EXPECT_NE(runHost({ "render" }).exitCode, 0); // no --out
    EXPECT_NE(runHost({ "params", "--plugin", "/nonexistent/TALVEK.vst3" }).exitCode, 0);
}
