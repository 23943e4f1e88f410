/*
 * Runs the built talvek-host as a separate process and checks its exit codes, what it prints and
 * what it leaves on disk. Parameter listings are cut into tab-separated rows and held against the
 * parameters.tsv fixture, for the host's own layout and for the VST3 and LV2 bundles. The render
 * tests read the written WAV back, or look at which files a folder holds after a failure. The
 * table of command lines runs in one shared folder, so its order matters: lines that may write
 * files stand after those that must not. The paths of the host and the bundles are compile-time
 * macros.
 */
#include "support/Fixtures.h"
#include "support/HostRun.h"
#include "support/TempDir.h"
#include "editor/BuildStamp.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <map>

namespace
{
// Trims the ends of the whole text, not of each line, so the tabs inside a row stay and column
// numbers hold. An empty last column of the last row is lost, but for the fixture and the output
// alike, and reading a StringArray past its end gives an empty string.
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
    // The count is settled first, so a listing cut short stops the test here. Rows are then
    // compared as whole lines, which covers every column and the order.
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
            // Presence is all that is asked here: a bundle may list its parameters in another
            // order than the layout, or list more of them.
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
        // Keyed by name, since the order of a bundle's rows is not relied on. The whole row is
        // kept, so the columns have the same numbers as in the fixture.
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
            // Has to stop the test when the name is absent: operator[] on the map would otherwise
            // insert an empty row, and the checks below would report wrong columns instead of a
            // missing parameter.
            ASSERT_EQ(hosted.count(name), 1u);
            const auto& got = hosted[name];
            EXPECT_EQ(got[7], cols[7]);
            // Choice labels must match the layout word for word. Integers are checked by value
            // below, because their labels are the printed values and getIntValue() reads just the
            // leading number, so a unit after it does no harm.
            if (cols[3] == "choice")
            {
                EXPECT_EQ(got[8], cols[8]);
            }
            if (cols[3] == "int")
            {
                // Each step reads as the plug-in prints its value: min, min + 1, ..., max.
                const auto labels = juce::StringArray::fromTokens(got[8], "|", "");
                // A range of 0 to 3 has 4 steps and would read "0|1|2|3": the count, the first and
                // the last label are compared, not those between. The count comes first so that
                // the last index is meaningful.
                ASSERT_EQ(labels.size(), cols[7].getIntValue());
                EXPECT_EQ(labels[0].getIntValue(), cols[4].getIntValue());
                EXPECT_EQ(labels[labels.size() - 1].getIntValue(), cols[5].getIntValue());
            }
            // The comparison adds 1 for a stepped row and 0 for a continuous one. It counts the
            // fixture's rows, not the bundle's.
            stepped += cols[7] != "continuous";
        }
        // 68 in all, which leaves 91 continuous ones of the 159 rows. This also keeps a fixture
        // that failed to load from passing: with no rows the loop above checks nothing and the sum
        // is 0.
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
        // loadFileAsString() gives an empty string for a file that cannot be read, and an empty
        // string holds no "<>" either. Without this check a bundle that lacks the file would pass
        // the next line.
        ASSERT_TRUE(text.isNotEmpty()) << name;
        EXPECT_FALSE(text.contains("<>")) << name;
    }
    const auto manifest = bundle.getChildFile("manifest.ttl").loadFileAsString();
    // Both lines are needed: a manifest with no preset at all has no empty label either.
    EXPECT_TRUE(manifest.contains("a pset:Preset"));
    EXPECT_FALSE(manifest.contains("rdfs:label \"\"")) << manifest;
}

TEST(HostRender, WritesAFloatStereoWav)
{
    // Both passes write to this one path, so the second render also has to replace the file of the
    // first.
    const juce::File out = juce::File::createTempFile(".wav");
    for (const char* extra : { "", "--standalone" })
    {
        // The block size is chosen not to divide the length: 0.5 s at 44100 Hz is 22050 frames, or
        // 220 blocks of 100 and a rest of 50. The length check below thus fails if the last block
        // is written whole or dropped.
        juce::StringArray args { "render", "--out", out.getFullPathName(), "--seconds", "0.5", "--sr", "44100", "--block", "100" };
        // The empty string stands for the plain run. It must not be passed on, as an empty
        // argument is still an argument.
        if (*extra != 0)
            args.add(extra);
        const auto r = runHost(args);
        ASSERT_EQ(r.exitCode, 0) << r.output;

        juce::WavAudioFormat wav;
        // The reader takes over the stream, and the true has the format delete it when it cannot
        // open the file. Both are gone at the end of the loop body, so the file is closed before
        // the next pass renders over it.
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
    // bash takes the first word after the script as $0, here the host, and the render line as $@.
    // The limit counts units of 1024 bytes, so writing fails after 20480 bytes, while one second
    // of stereo float at 48000 Hz needs 384000. Without the trap the signal XFSZ would kill the
    // process; ignored, and it stays ignored through exec, it turns into a write error the host
    // can report.
    cut.addArray(render);
    const auto r = runCommand(cut);
    EXPECT_NE(r.exitCode, 0) << r.output;
    // Shows that the host met the error and ended by itself, rather than being ended by the
    // signal.
    EXPECT_TRUE(r.output.contains("cannot write")) << r.output;
    EXPECT_EQ(t.file("r.wav").loadFileAsString(), old);
    EXPECT_EQ(t.file("r.mid").loadFileAsString(), old);
    // The two old files are all that may be there. The count holds at this point because the
    // folder and the link are made further down.
    EXPECT_EQ(t.dir.findChildFiles(juce::File::findFiles, false).size(), 2) << "a temporary file left behind";

    // A folder is refused, for either output.
    ASSERT_TRUE(t.file("folder").createDirectory());
    EXPECT_NE(runHost({ "render", "--out", t.path("folder"), "--seconds", "0.1" }).exitCode, 0);
    EXPECT_NE(runHost({ "render", "--out", t.path("x.wav"), "--midi-out", t.path("folder"), "--seconds", "0.1" }).exitCode, 0);
    // The folder must outlive the refusal, not be swapped for a file of that name.
    EXPECT_TRUE(t.file("folder").isDirectory());

    // Through a link, and whole: the link stays and its target holds the render.
    ASSERT_TRUE(t.file("r.wav").createSymbolicLink(t.file("link.wav"), false));
    const auto linked = runHost({ "render", "--out", t.path("link.wav"), "--seconds", "0.1" });
    ASSERT_EQ(linked.exitCode, 0) << linked.output;
    // Putting a finished file in place by renaming it onto the link would leave a regular file
    // here and the old text in r.wav. This line and the next tell the two apart.
    EXPECT_TRUE(t.file("link.wav").isSymbolicLink());
    EXPECT_TRUE(t.file("r.wav").loadFileAsString().startsWith("RIFF"));
    // 0.1 s at 48000 Hz is 4800 frames of two 4-byte floats, 38400 bytes. The comparison is strict
    // because the WAV header comes on top.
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

    // The version line is the build's own stamp.
    const auto& stamp = talvek::buildStamp();
    const auto version = runHost({ "--version" });
    EXPECT_EQ(version.exitCode, 0);
    // Compared whole, up to the single line end, so any further output with the version would fail
    // as well.
    EXPECT_EQ(version.output, juce::String("TALVEK ") + stamp.version + " (" + stamp.commit + ", " + stamp.date + ")\n");
}

namespace
{
// Runs talvek-host in a folder, so that a value taken for a file name shows up there.
HostResult runHostIn(const juce::File& dir, const juce::StringArray& args)
{
    // Here $0 is the folder and $@ begins with the host's path. The quotes keep empty arguments
    // and spaces intact, which the cases with "" rely on. With && nothing runs if the folder
    // cannot be entered, and exec makes the exit code the host's own.
    juce::StringArray cmd { "/bin/bash", "-c", "cd \"$0\" && exec \"$@\"", dir.getFullPathName(), TALVEK_HOST_PATH };
    cmd.addArray(args);
    return runCommand(cmd);
}

// Lists names, folders included, but does not go into subfolders. They are sorted because the
// order in which a folder is read is not fixed, and two lists are compared as they stand.
juce::StringArray filesIn(const juce::File& dir)
{
    juce::StringArray names;
    for (const auto& f : dir.findChildFiles(juce::File::findFilesAndDirectories, false))
        names.add(f.getFileName());
    names.sort(false);
    return names;
}
} // namespace

// Every command refuses what it cannot take with exit code 2 and one line saying what, before it
// writes anything; the lines it takes still work.
TEST(HostCommands, ArgumentLinesAndExitCodes)
{
    // One command line and its outcome. The text in says has to occur somewhere in the output, so
    // a case can give just the part of a message that matters.
    struct Case
    {
        juce::StringArray args;
        int exitCode;
        const char* says;
    };
    // Pairs of cases mark the edges. "--out --seconds 1" lacks a value, since an option name is
    // not taken as one, yet "--seconds -1" is refused for its range and "--seed -3" is taken, so a
    // leading dash alone does not make an option. The seed 4294967301 is 2^32 + 5, past 32 bits,
    // and is still accepted. Add a line that writes files among the last group: a refused line
    // after it would find its files and fail.
    const Case cases[] = {
        // Values missing, not numbers, or out of range.
        { { "render", "--seconds", "1", "--out" }, 2, "render: --out needs a value" },
        { { "render", "--out", "--seconds", "1" }, 2, "render: --out needs a value" },
        { { "render", "--out", "" }, 2, "render: --out needs a value" },
        { { "render", "--out", "x.wav", "--seconds", "-1" }, 2, "--seconds must be a number above 0" },
        { { "render", "--out", "x.wav", "--seconds", "abc" }, 2, "--seconds must be a number above 0" },
        { { "render", "--out", "x.wav", "--seconds", "0" }, 2, "--seconds must be a number above 0" },
        { { "render", "--out", "x.wav", "--seconds", "nan" }, 2, "--seconds must be a number" },
        { { "render", "--out", "x.wav", "--seconds", "1e9" }, 2, "and at most 86400, not '1e9'" },
        { { "render", "--out", "x.wav", "--sr", "0" }, 2, "--sr must be a number from 8000 to 384000, not '0'" },
        { { "render", "--out", "x.wav", "--sr", "48k" }, 2, "--sr must be a number" },
        { { "render", "--out", "x.wav", "--block", "0" }, 2, "--block must be a whole number from 1 to 65536" },
        { { "render", "--out", "x.wav", "--block", "2.5" }, 2, "--block must be a whole number" },
        { { "render", "--out", "x.wav", "--seed", "5x" }, 2, "--seed must be a number, not '5x'" },
        { { "render", "--out", "x.wav", "--seed" }, 2, "--seed needs a value" },
        { { "render" }, 2, "render: --out FILE.wav is required" },
        // Options a command does not take, and words it does not take.
        { { "render", "--out", "x.wav", "--loud", "3" }, 2, "render: unknown option --loud (render takes --out," },
        { { "render", "--out", "x.wav", "--Seed", "3" }, 2, "unknown option --Seed" },
        { { "render", "--out", "x.wav", "--seed", "1", "--seed", "2" }, 2, "--seed is given more than once" },
        { { "render", "--out", "x.wav", "--standalone", "yes" }, 2, "render: unexpected argument 'yes'" },
        { { "params", "--sr", "48000" }, 2, "params: unknown option --sr" },
        { { "render", "--out", "x.wav", "--version" }, 2, "render: unknown option --version" },
        { { "latents" }, 2, "latents: --seed N is required" },
        { { "latents", "--seed", "abc" }, 2, "latents: --seed must be a number" },
        { { "latents", "--seed", "1", "--plugin", "x.vst3" }, 2, "latents: unknown option --plugin" },
        { { "pattern", "--seed", "1", "--knobs" }, 2, "pattern: --knobs needs a value" },
        { { "pattern", "--seed", "1", "--knobs", "{\"loud\": 1}" }, 2, "unknown knob id 'loud'" },
        { { "validate", "--seed", "x" }, 2, "validate: --seed must be a number" },
        { { "validate", "--editor" }, 2, "validate: unknown option --editor" },
        { { "soak", "--minutes", "-1" }, 2, "soak: --minutes must be a number above 0" },
        { { "soak", "--block", "0" }, 2, "soak: --block must be a whole number from 1 to 8192" },
        { { "soak", "--tolerance", "abc" }, 2, "soak: --tolerance must be a number" },
        { { "soak", "--minutes", "1", "--window", "1" }, 2, "soak: --window must be at most half of --minutes" },
        { { "state", "load" }, 2, "state: use 'state save FILE' or 'state load FILE [--save FILE2]'" },
        { { "state", "save", "a.bin", "b.bin" }, 2, "state: use 'state save FILE'" },
        { { "state", "frobnicate", "x" }, 2, "state: use 'state save FILE'" },
        { { "state", "load", "text.txt", "--save" }, 2, "state: --save needs a value" },
        { { "project", "load" }, 2, "project: use 'project save FILE" },
        { { "nonsense" }, 2, "talvek-host: unknown command 'nonsense'" },
        { { "params", "--plugin", "missing.vst3" }, 2, "params: --plugin names no file or folder, not 'missing.vst3'" },
        { { "bridge", "--sr", "0" }, 2, "bridge: --sr must be a number from 8000 to 384000, not '0'" },
        { { "bridge", "--block", "0" }, 2, "bridge: --block must be a whole number from 1 to 65536" },
        { { "bridge", "--hidden", "yes" }, 2, "bridge: unexpected argument 'yes'" },
        { { "bridge", "--site-root" }, 2, "bridge: --site-root needs a value" },
        { { "bridge", "--feedback-address", "" }, 2, "bridge: --feedback-address needs a value" },
        { { "bridge", "--update", "[1]" }, 2, "bridge: --update must be a JSON object, not '[1]'" },
        { { "bridge", "--update", "{nope" }, 2, "bridge: --update must be a JSON object" },
        { { "bridge", "--plugin", "text.txt" }, 2, "bridge: unknown option --plugin" },
        { { "bridge", "--script", "text.txt" }, 2, "bridge: unknown option --script" },
        // Files that are not what the command reads.
        { { "state", "load", "text.txt" }, 2, "text.txt is not a TALVEK state chunk" },
        { { "state", "load", "missing.bin" }, 2, "cannot read" },
        { { "state", "load", "." }, 2, "cannot read" },
        { { "project", "load", "text.txt" }, 2, "text.txt is not a TALVEK project" },
        { { "project", "load", "missing.talvek" }, 2, "cannot read" },
        { { "project", "save", "p.talvek", "--state", "text.txt" }, 2, "is not a TALVEK state chunk" },
        { { "render", "--out", "x.wav", "--state", "text.txt" }, 2, "is not a TALVEK state chunk" },
        { { "render", "--out", "x.wav", "--project", "text.txt" }, 2, "is not a TALVEK project" },
        { { "bridge", "--state", "text.txt" }, 2, "is not a TALVEK state chunk" },
        { { "bridge", "--project", "text.txt" }, 2, "is not a TALVEK project" },
        { { "render", "--out", "x.wav", "--script", "text.txt" }, 2, "render: script is not JSON" },
        { { "render", "--out", "x.wav", "--script", "missing.json" }, 2, "render: no script file" },
        { { "resource" }, 2, "resource: use 'resource PATH [--out FILE]'" },
        { { "resource", "/", "/talv.js" }, 2, "resource: use 'resource PATH [--out FILE]'" },
        { { "resource", "/", "--out" }, 2, "resource: --out needs a value" },
        { { "resource", "/", "--seed", "1" }, 2, "resource: unknown option --seed (resource takes --out" },
        { { "resource", "/", "--standalone" }, 2, "resource: unknown option --standalone" },
        // A path that names no page file: "-" and exit code 1, and --out writes nothing.
        { { "resource", "/Index.html" }, 1, "-\n" },
        { { "resource", "/fonts/", "--out", "n.bin" }, 1, "-\n" },
        // Lines that are taken.
        { { "render", "--out", "ok.wav", "--seconds", "0.1", "--sr", "44100", "--block", "64", "--seed", "-3" }, 0, "wrote " },
        { { "render", "--standalone", "--out", "ok.wav", "--seconds", "1e-1" }, 0, "(0.1 s at 48000 Hz)" },
        { { "latents", "--seed", "4294967301" }, 0, "[[" },
        { { "state", "save", "s.bin" }, 0, "saved " },
        { { "resource", "/?x=1" }, 0, "text/html\t" },
        { { "resource", "/fonts/Geist-Variable.woff2", "--out", "g.woff2" }, 0, "font/woff2\t69652\n" },
        { { "--help" }, 0, "usage: talvek-host" },
        { { "--version" }, 0, "TALVEK 0.2.1 (" },
        { {}, 2, "usage: talvek-host" },
    };
    talvek::test::TempDir t;
    // A file that exists but is of no known kind, so the cases naming it fail on content. The
    // missing.* names must stay absent for the "cannot read" cases.
    ASSERT_TRUE(t.file("text.txt").replaceWithText("This is a text file, not a state chunk or a project.\n"
                                                    "It has a few lines of words in it.\nThe end.\n"));
    // Taken once, before the first command, and compared after each refused one.
    const auto inputs = filesIn(t.dir);
    for (const auto& c : cases)
    {
        const auto line = c.args.joinIntoString(" ");
        const auto r = runHostIn(t.dir, c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << line << "\n" << r.output;
        EXPECT_TRUE(r.output.contains(c.says)) << line << "\n" << r.output;
        // Lines that succeed may write files and print more than one line. The bare call exits
        // with 2 but prints the usage, so it is let off too.
        if (c.exitCode == 0 || c.args.isEmpty())
            continue;
        // Holds for the cases with exit code 1 as well, whose whole output is "-". Blank lines are
        // not counted, as rows() drops them.
        EXPECT_EQ(rows(r.output).size(), 1) << line << "\n" << r.output;
        EXPECT_EQ(filesIn(t.dir), inputs) << line << ": a refused line wrote a file";
    }
}
