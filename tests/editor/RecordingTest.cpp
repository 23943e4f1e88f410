// Recording the output from the page's Rec button: the file's name and format, what the page is
// told as it runs and when it ends, and what a failing disk gives. Every kept file is read back
// by sox's soxi and by JUCE's reader and must hold exactly the frames rendered, each sample the
// output as 24-bit integers.
#include "FilesFixture.h"

#include "support/FileSizeLimit.h"

#include <gtest/gtest.h>

using editortest::FilesRig;
using editortest::obj;

namespace
{
constexpr int blockSize = 512;

// The editor with its processor at a host rate (0: none given yet), rendering through
// processBlock on the internal clock and ticking the editor at 30 Hz of rendered time, as a
// running app would; the output is kept to compare with the file.
struct RecordRig : FilesRig
{
    explicit RecordRig(bool standalone, double rate = 48000.0) : FilesRig(standalone), sr(rate)
    {
        if (rate > 0)
        {
            proc().setRateAndBufferSizeDetails(rate, blockSize);
            proc().prepareToPlay(rate, blockSize);
        }
    }

    void record(const char* op) { rig.editor->handlePageEvent("record", obj({ { "op", op } })); }

    // Renders seconds of audio; the editor ticks every 1/30 s of it.
    void render(double seconds)
    {
        const auto frames = juce::int64(std::llround(seconds * sr));
        juce::AudioBuffer<float> buffer(2, blockSize);
        juce::MidiBuffer midi;
        for (juce::int64 done = 0; done < frames;)
        {
            const int n = int(juce::jmin<juce::int64>(blockSize, frames - done));
            buffer.setSize(2, n, false, false, true);
            buffer.clear();
            midi.clear();
            const bool taking = proc().recorder.isActive() && !proc().recorder.isLimitHit() && !proc().recorder.hasWriteFailed();
            proc().processBlock(buffer, midi);
            if (taking)
                for (int ch = 0; ch < 2; ++ch)
                    out[size_t(ch)].insert(out[size_t(ch)].end(), buffer.getReadPointer(ch), buffer.getReadPointer(ch) + n);
            // Faster than real time: let the recorder's thread keep up, as talvek-host does.
            proc().recorder.waitUntilDrained(10000);
            done += n;
            rendered += n;
            for (; double(ticks) * sr / 30.0 <= double(rendered); ++ticks)
                tick();
        }
    }

    // The "record" events since the last call, as {"sec": N} -> "N" and {"text": T} -> T.
    juce::StringArray recordEvents()
    {
        juce::StringArray outEvents;
        for (; recordSeen < rig.page.events.size(); ++recordSeen)
        {
            const auto& e = rig.page.events[recordSeen];
            if (e.name == "record")
                outEvents.add(e.payload.hasProperty("sec") ? e.payload["sec"].toString() : e.payload["text"].toString());
        }
        return outEvents;
    }

    juce::File recordings() const { return TalvekEditor::recordingsFolder(); }
    juce::StringArray wavFiles() const
    {
        juce::StringArray names;
        for (const auto& file : recordings().findChildFiles(juce::File::findFiles, false, "*"))
            names.add(file.getFileName());
        names.sort(false);
        return names;
    }

    const double sr;
    std::array<std::vector<float>, 2> out; // the output while the recorder took audio
    juce::int64 rendered = 0, ticks = 1;
    size_t recordSeen = 0;
};

juce::StringArray texts(std::initializer_list<juce::String> items)
{
    juce::StringArray a;
    for (const auto& item : items)
        a.add(item);
    return a;
}

const juce::String stamp = juce::Time(editortest::clockStartMs).formatted(" %Y-%m-%d %H%M");
const juce::String savedPlace = juce::String(juce::CharPointer_UTF8(" (Music \xe2\x80\xba TALVEK \xe2\x80\xba Recordings)."));

juce::String soxi(const char* option, const juce::File& file)
{
    juce::ChildProcess p;
    if (!p.start(juce::StringArray { "soxi", option, file.getFullPathName() }))
        return "no soxi";
    const auto text = p.readAllProcessOutput().trim();
    return p.getExitCode() == 0 ? text : "soxi failed: " + text;
}

// A float sample as JUCE's WAV writer stores it in 24 bits: scaled to the 32-bit range
// (2^31 - 1, clipped at full scale), rounded, then its low byte dropped.
int as24Bits(float x)
{
    const double v = x;
    const juce::int32 i32 = v <= -1.0 ? std::numeric_limits<juce::int32>::min()
                          : v >= 1.0  ? std::numeric_limits<juce::int32>::max()
                                      : juce::roundToInt(double(std::numeric_limits<juce::int32>::max()) * v);
    return i32 >> 8;
}

// The file as sox and JUCE read it: two channels of 24 bits at rate, exactly the frames given,
// each sample the given output's.
void expectRecordingOf(const juce::File& file, double rate, const std::array<std::vector<float>, 2>& output)
{
    SCOPED_TRACE(file.getFileName());
    const auto frames = juce::int64(output[0].size());
    EXPECT_EQ(soxi("-c", file), "2");
    EXPECT_EQ(soxi("-b", file), "24");
    EXPECT_EQ(soxi("-r", file), juce::String(int(rate)));
    EXPECT_EQ(soxi("-s", file), juce::String(frames));

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader(wav.createReaderFor(file.createInputStream().release(), true));
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->numChannels, 2u);
    EXPECT_EQ(reader->bitsPerSample, 24u);
    EXPECT_EQ(reader->sampleRate, rate);
    ASSERT_EQ(reader->lengthInSamples, frames);
    std::vector<int> left(static_cast<size_t>(frames)), right(static_cast<size_t>(frames));
    int* channels[] = { left.data(), right.data() };
    ASSERT_TRUE(reader->read(channels, 2, 0, int(frames), false));
    for (size_t i = 0; i < size_t(frames); ++i)
    {
        ASSERT_EQ(left[i] >> 8, as24Bits(output[0][i])) << i;
        ASSERT_EQ(right[i] >> 8, as24Bits(output[1][i])) << i;
    }
}

float peakOf(const std::vector<float>& samples)
{
    float peak = 0.0f;
    for (const float x : samples)
        peak = std::max(peak, std::abs(x));
    return peak;
}
} // namespace

TEST(Recording, NamedByProjectAndMinuteAtTheHostsRate)
{
    const struct
    {
        bool standalone;
        double rate;
        const char* name; // before the stamp
        int bufferFrames;
        double fileRate;
    } cases[] = {
        { true, 48000.0, "Untitled", 96000, 48000.0 },
        { false, 44100.0, "TALVEK", 88200, 44100.0 },
        { false, 8000.0, "TALVEK", 32768, 8000.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.rate);
        RecordRig f(c.standalone, c.rate);
        f.record("toggle");
        EXPECT_EQ(f.recordEvents(), juce::StringArray("0"));
        EXPECT_TRUE(f.proc().recorder.isActive());
        EXPECT_EQ(f.proc().recorder.getBufferFrames(), c.bufferFrames);
        f.record("start"); // any other op while recording: nothing
        f.render(1.25);
        f.record("toggle");
        const auto file = f.recordings().getChildFile(c.name + stamp + ".wav");
        EXPECT_EQ(f.recordEvents(), texts({ "1", "-1", "Saved " + file.getFileName() + savedPlace }));
        EXPECT_EQ(f.wavFiles(), juce::StringArray(file.getFileName()));
        ASSERT_FALSE(f.desktop->requests.empty());
        EXPECT_EQ(f.desktop->requests.back()["reveal"].toString(), file.getFullPathName());
        expectRecordingOf(file, c.fileRate, f.out);
        if (!c.standalone) // the default pattern plays from the start: the file holds sound
        {
            EXPECT_GT(peakOf(f.out[0]), 0.01f);
        }
    }
}

TEST(Recording, WithoutAHostRateTheFileIs48000Hz)
{
    RecordRig f(false, 0.0);
    f.record("toggle");
    EXPECT_EQ(f.proc().recorder.getBufferFrames(), 96000);
    // No host drives this processor: the output arrives as the audio thread hands it over.
    std::array<std::vector<float>, 2> fed;
    for (int i = 0; i < 4800; ++i)
    {
        fed[0].push_back(float(i % 200 - 100) / 128.0f);
        fed[1].push_back(-fed[0].back() * 0.5f);
    }
    f.proc().recorder.feed(fed[0].data(), fed[1].data(), 4800);
    f.record("stop");
    expectRecordingOf(f.recordings().getChildFile("TALVEK" + stamp + ".wav"), 48000.0, fed);
}

TEST(Recording, ProgressCountsWholeSecondsAndASecondTakeInTheMinuteGetsTwo)
{
    RecordRig f(true);
    f.record("stop"); // idle: nothing happens, nothing is sent
    EXPECT_TRUE(f.recordEvents().isEmpty());
    f.tick();
    EXPECT_EQ(f.recordEvents(), juce::StringArray("-1")); // the first tick says nothing is recording
    f.record("toggle");
    f.render(3.5);
    f.record("stop");
    EXPECT_EQ(f.recordEvents(), texts({ "0", "1", "2", "3", "-1", "Saved Untitled" + stamp + ".wav" + savedPlace }));
    f.out = {};
    f.record("toggle");
    f.render(0.5);
    f.record("toggle");
    EXPECT_EQ(f.recordEvents(), texts({ "0", "-1", "Saved Untitled" + stamp + "_2.wav" + savedPlace }));
    EXPECT_EQ(f.wavFiles(), texts({ "Untitled" + stamp + ".wav", "Untitled" + stamp + "_2.wav" }));
    expectRecordingOf(f.recordings().getChildFile("Untitled" + stamp + "_2.wav"), 48000.0, f.out);
}

TEST(Recording, AFileWithOnlyItsHeaderIsNothingRecorded)
{
    RecordRig f(false);
    f.record("toggle");
    // What JUCE's writer puts before the audio of a 24-bit stereo file (a format chunk for
    // more than two channels' layout, and room to grow past 4 GB): far more than 44 bytes.
    EXPECT_EQ(f.proc().recorder.getHeaderBytes(), 104);
    f.record("toggle");
    EXPECT_EQ(f.recordEvents(), texts({ "0", "-1", "Nothing recorded." }));
    EXPECT_TRUE(f.wavFiles().isEmpty());
    EXPECT_TRUE(f.desktop->requests.empty()); // nothing to show

    // One frame is a recording.
    f.record("toggle");
    f.render(1.0 / 48000.0);
    f.record("toggle");
    EXPECT_EQ(f.recordEvents(), texts({ "0", "-1", "Saved TALVEK" + stamp + ".wav" + savedPlace }));
    expectRecordingOf(f.recordings().getChildFile("TALVEK" + stamp + ".wav"), 48000.0, f.out);
}

TEST(Recording, TheFrameLimitEndsItOnTheNextTick)
{
    RecordRig f(false);
    f.record("toggle");
    f.proc().recorder.frameLimit = 48000; // in place of about 3 h 45 min
    f.render(1.5);
    // Block by block the limit is reached after 94 blocks (48128 frames); the tick after ends it.
    EXPECT_EQ(f.recordEvents(), texts({ "0", "-1", "Saved TALVEK" + stamp + ".wav" + savedPlace }));
    EXPECT_FALSE(f.proc().recorder.isActive());
    EXPECT_EQ(f.out[0].size(), 94u * blockSize);
    expectRecordingOf(f.recordings().getChildFile("TALVEK" + stamp + ".wav"), 48000.0, f.out);
}

TEST(Recording, ADiskThatFillsEndsItAtTheFirstFailedWriteWithAValidFile)
{
    RecordRig f(false);
    constexpr int framesThatFit = 10000;
    const auto file = f.recordings().getChildFile("TALVEK" + stamp + ".wav");
    {
        // The limit falls in the middle of a frame: the file keeps the whole frames before it.
        const talvek::test::FileSizeLimit full(104 + framesThatFit * 6 + 3);
        f.record("toggle");
        f.render(1.0);
    }
    EXPECT_EQ(f.recordEvents(),
              texts({ "0", "-1", "Saved " + file.getFileName() + savedPlace + " Writing failed; the recording stopped early." }));
    EXPECT_FALSE(f.proc().recorder.isActive());
    EXPECT_EQ(f.desktop->requests.back()["reveal"].toString(), file.getFullPathName());
    for (auto& channel : f.out)
    {
        ASSERT_GT(channel.size(), size_t(framesThatFit));
        channel.resize(framesThatFit);
    }
    expectRecordingOf(file, 48000.0, f.out);
    EXPECT_GT(peakOf(f.out[0]), 0.01f);
}

TEST(Recording, AStartThatFailsLeavesNoFile)
{
    const auto productFolder = TalvekEditor::projectDir();
    const struct
    {
        const char* name;
        std::function<void()> breakIt;
        std::function<void()> mendIt;
    } cases[] = {
        { "the recordings folder is a file",
          [] { TalvekEditor::recordingsFolder().getParentDirectory().createDirectory();
               TalvekEditor::recordingsFolder().replaceWithText("not a folder"); },
          [] { TalvekEditor::recordingsFolder().deleteFile(); } },
        { "the product folder is a file",
          [productFolder] { productFolder.deleteRecursively(); productFolder.replaceWithText("not a folder"); },
          [productFolder] { productFolder.deleteFile(); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        RecordRig f(false);
        c.breakIt();
        f.record("toggle");
        EXPECT_EQ(f.recordEvents(), texts({ "Could not start recording.", "-1" }));
        EXPECT_FALSE(f.proc().recorder.isActive());
        f.render(0.2);
        EXPECT_TRUE(f.recordEvents().isEmpty());
        c.mendIt();
    }
    // A disk that cannot take even the header.
    RecordRig f(false);
    f.tick();
    f.recordEvents();
    {
        const talvek::test::FileSizeLimit full(50);
        f.record("toggle");
    }
    EXPECT_EQ(f.recordEvents(), juce::StringArray("Could not start recording."));
    EXPECT_FALSE(f.proc().recorder.isActive());
    EXPECT_TRUE(f.wavFiles().isEmpty());
}

TEST(Recording, ClosingTheWindowKeepsTheFileWhateverItHolds)
{
    RecordRig f(true);
    f.record("toggle");
    f.recordEvents();
    f.rig.editor.reset();
    EXPECT_FALSE(f.proc().recorder.isActive());
    EXPECT_TRUE(f.recordEvents().isEmpty());
    const auto file = f.recordings().getChildFile("Untitled" + stamp + ".wav");
    EXPECT_EQ(file.getSize(), 104);
    EXPECT_EQ(soxi("-s", file), "0");
}
