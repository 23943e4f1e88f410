// The WAV recorder: what reaches the file, the frame limit, dropped blocks and the header.
#include "processor/Recorder.h"
#include "support/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
struct RecorderFiles : ::testing::Test
{
    juce::TemporaryFile temp { ".wav" };
    juce::File file = temp.getFile();
    talvek::Recorder recorder;

    static std::vector<float> ramp(int n, float scale)
    {
        std::vector<float> v(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            v[size_t(i)] = scale * float((i % 97) - 48) / 64.0f;
        return v;
    }

    std::unique_ptr<juce::AudioFormatReader> openReader() const
    {
        juce::WavAudioFormat wav;
        return std::unique_ptr<juce::AudioFormatReader>(wav.createReaderFor(file.createInputStream().release(), true));
    }
};

// Little-endian 16- and 32-bit fields of a byte block.
juce::uint32 le32(const juce::MemoryBlock& m, size_t at)
{
    const auto* b = static_cast<const juce::uint8*>(m.getData()) + at;
    return juce::uint32(b[0]) | juce::uint32(b[1]) << 8 | juce::uint32(b[2]) << 16 | juce::uint32(b[3]) << 24;
}
juce::uint16 le16(const juce::MemoryBlock& m, size_t at)
{
    const auto* b = static_cast<const juce::uint8*>(m.getData()) + at;
    return juce::uint16(b[0] | b[1] << 8);
}
} // namespace

TEST_F(RecorderFiles, StopWithNothingRecordingChangesNothing)
{
    EXPECT_EQ(recorder.stop(), juce::File());
    EXPECT_FALSE(recorder.isActive());
    EXPECT_EQ(recorder.getFramesWritten(), 0);
    const auto left = ramp(64, 1.0f);
    recorder.feed(left.data(), left.data(), 64); // not recording: ignored
    EXPECT_EQ(recorder.getFramesWritten(), 0);
}

TEST_F(RecorderFiles, Valid24BitStereoWavAfterStop)
{
    ASSERT_TRUE(recorder.start(file, 48000.0));
    EXPECT_TRUE(recorder.isActive());
    EXPECT_EQ(recorder.getPath(), file.getFullPathName());
    const auto left = ramp(480, 0.5f), right = ramp(480, -0.25f);
    for (int block = 0; block < 10; ++block)
        recorder.feed(left.data(), right.data(), 480);
    EXPECT_EQ(recorder.getFramesWritten(), 4800);
    EXPECT_EQ(recorder.stop(), file);
    EXPECT_FALSE(recorder.isActive());
    EXPECT_EQ(recorder.getPath(), "");

    juce::MemoryBlock bytes;
    ASSERT_TRUE(file.loadFileAsData(bytes));
    ASSERT_GE(bytes.getSize(), size_t(44));
    const auto* text = static_cast<const char*>(bytes.getData());
    EXPECT_EQ(std::string(text, 4), "RIFF");
    EXPECT_EQ(le32(bytes, 4), bytes.getSize() - 8);
    EXPECT_EQ(std::string(text + 8, 4), "WAVE");
    // Walk the chunks: the format chunk says stereo 24-bit 48 kHz, the data chunk holds all frames.
    size_t at = 12;
    bool sawFormat = false, sawData = false;
    while (at + 8 <= bytes.getSize())
    {
        const std::string id(text + at, 4);
        const auto size = le32(bytes, at + 4);
        if (id == "fmt ")
        {
            sawFormat = true;
            const auto tag = le16(bytes, at + 8);
            EXPECT_TRUE(tag == 1 || tag == 0xFFFE) << tag; // PCM or extensible PCM
            EXPECT_EQ(le16(bytes, at + 10), 2);
            EXPECT_EQ(le32(bytes, at + 12), 48000u);
            EXPECT_EQ(le32(bytes, at + 16), 48000u * 6u); // bytes per second
            EXPECT_EQ(le16(bytes, at + 20), 6);           // block align
            EXPECT_EQ(le16(bytes, at + 22), 24);
        }
        else if (id == "data")
        {
            sawData = true;
            EXPECT_EQ(size, 4800u * 6u);
            EXPECT_EQ(at + 8 + size, bytes.getSize());
        }
        at += 8 + size + (size & 1);
    }
    EXPECT_TRUE(sawFormat);
    EXPECT_TRUE(sawData);

    auto reader = openReader();
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->lengthInSamples, 4800);
    juce::AudioBuffer<float> back(2, 4800);
    reader->read(&back, 0, 4800, 0, true, true);
    for (int i = 0; i < 4800; i += 37)
    {
        EXPECT_NEAR(back.getSample(0, i), left[size_t(i % 480)], 1e-6);
        EXPECT_NEAR(back.getSample(1, i), right[size_t(i % 480)], 1e-6);
    }
}

TEST_F(RecorderFiles, MonoOutputIsCopiedToBothChannels)
{
    ASSERT_TRUE(recorder.start(file, 44100.0));
    const auto mono = ramp(256, 0.7f);
    for (int block = 0; block < 4; ++block)
        recorder.feed(mono.data(), nullptr, 256);
    recorder.stop();
    auto reader = openReader();
    ASSERT_NE(reader, nullptr);
    ASSERT_EQ(reader->numChannels, 2u);
    ASSERT_EQ(reader->lengthInSamples, 1024);
    juce::AudioBuffer<float> back(2, 1024);
    reader->read(&back, 0, 1024, 0, true, true);
    float peak = 0.0f;
    for (int i = 0; i < 1024; ++i)
    {
        ASSERT_EQ(back.getSample(0, i), back.getSample(1, i)) << i;
        peak = std::max(peak, std::abs(back.getSample(0, i)));
    }
    EXPECT_GT(peak, 0.5f);
}

TEST_F(RecorderFiles, FrameLimitStopsTakingAudioAfterOneSecond)
{
    ASSERT_TRUE(recorder.start(file, 48000.0));
    EXPECT_EQ(recorder.frameLimit, talvek::Recorder::defaultFrameLimit);
    recorder.frameLimit = 48000;
    const auto block = ramp(512, 0.3f);
    int blocksTaken = 0;
    for (int b = 0; b < 200; ++b)
    {
        const auto before = recorder.getFramesWritten();
        recorder.feed(block.data(), block.data(), 512);
        if (recorder.getFramesWritten() > before)
            ++blocksTaken;
    }
    EXPECT_EQ(blocksTaken, 94); // the 94th block reaches 48128 >= 48000
    EXPECT_TRUE(recorder.isLimitHit());
    EXPECT_TRUE(recorder.isActive()); // the recording control sees the flag and stops
    EXPECT_EQ(recorder.getFramesWritten(), 94 * 512);
    recorder.stop();
    EXPECT_FALSE(recorder.isLimitHit());
    auto reader = openReader();
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->lengthInSamples, 94 * 512);
}

TEST_F(RecorderFiles, BusyLockDropsTheBlock)
{
    ASSERT_TRUE(recorder.start(file, 48000.0));
    const auto block = ramp(128, 0.3f);
    recorder.feed(block.data(), block.data(), 128);
    {
        // The message thread holds the lock (a start or stop in progress): the audio thread's
        // block is dropped and not counted, and the feed returns at once.
        const juce::ScopedLock held(recorder.lock);
        std::thread audio([&] { recorder.feed(block.data(), block.data(), 128); });
        audio.join();
        EXPECT_EQ(recorder.getFramesWritten(), 128);
    }
    recorder.feed(block.data(), block.data(), 128);
    EXPECT_EQ(recorder.getFramesWritten(), 256);
    recorder.stop();
    auto reader = openReader();
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->lengthInSamples, 256);
}

TEST_F(RecorderFiles, FullWriterBufferDropsTheBlockButCountsIt)
{
    // A tiny buffer and a stalled writer thread: blocks that do not fit are dropped.
    recorder.stopThread(2000);
    ASSERT_TRUE(recorder.start(file, 48000.0, 1024));
    const auto block = ramp(512, 0.3f);
    for (int b = 0; b < 4; ++b)
        recorder.feed(block.data(), block.data(), 512);
    EXPECT_EQ(recorder.getFramesWritten(), 4 * 512);
    recorder.startThread();
    recorder.stop();
    auto reader = openReader();
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->lengthInSamples, 512); // one block fitted (a FIFO of 1024 holds 1023)
}

TEST_F(RecorderFiles, UnwritablePathFailsAndStaysIdle)
{
    const auto bad = juce::File::getSpecialLocation(juce::File::tempDirectory)
                         .getChildFile("talvek-no-such-dir-" + juce::String(juce::Random().nextInt(1 << 30)))
                         .getChildFile("x.wav");
    EXPECT_FALSE(recorder.start(bad, 48000.0));
    EXPECT_FALSE(recorder.isActive());
    EXPECT_EQ(recorder.stop(), juce::File());
}

TEST_F(RecorderFiles, StartingAgainFinishesThePreviousFile)
{
    juce::TemporaryFile second(".wav");
    ASSERT_TRUE(recorder.start(file, 48000.0));
    const auto block = ramp(300, 0.3f);
    recorder.feed(block.data(), block.data(), 300);
    ASSERT_TRUE(recorder.start(second.getFile(), 48000.0));
    EXPECT_EQ(recorder.getFramesWritten(), 0);
    recorder.feed(block.data(), block.data(), 300);
    recorder.feed(block.data(), block.data(), 300);
    EXPECT_EQ(recorder.stop(), second.getFile());
    auto first = openReader();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->lengthInSamples, 300);
}

TEST_F(RecorderFiles, WriterThreadDrainsAWrappingBufferInOrder)
{
    // A buffer of 32768 frames wraps twice while the recorder's thread empties it. Fed at about
    // twice real time, the thread has a third of a second to run between drains before a block
    // would be dropped: enough on a machine busy with other test processes.
    ASSERT_TRUE(recorder.start(file, 48000.0, 32768));
    constexpr int block = 300, blocks = 300;
    std::vector<float> left(size_t(block * blocks)), right(left.size());
    for (size_t i = 0; i < left.size(); ++i)
    {
        left[i] = float(int(i % 4001) - 2000) / 2048.0f;
        right[i] = -left[i] * 0.5f;
    }
    for (int b = 0; b < blocks; ++b)
    {
        recorder.feed(left.data() + b * block, right.data() + b * block, block);
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    recorder.stop();
    auto reader = openReader();
    ASSERT_NE(reader, nullptr);
    ASSERT_EQ(reader->lengthInSamples, block * blocks); // nothing dropped at this pace
    juce::AudioBuffer<float> back(2, block * blocks);
    reader->read(&back, 0, block * blocks, 0, true, true);
    for (int i = 0; i < block * blocks; ++i)
    {
        ASSERT_NEAR(back.getSample(0, i), left[size_t(i)], 1e-6) << i;
        ASSERT_NEAR(back.getSample(1, i), right[size_t(i)], 1e-6) << i;
    }
}

TEST_F(RecorderFiles, StartAndStopWhileTheAudioThreadFeeds)
{
    // The audio thread feeds without pause while the message thread starts and stops recordings:
    // every file comes out whole and valid, and the feed never blocks on the lock.
    std::atomic<bool> running { true };
    const auto block = ramp(256, 0.4f);
    std::thread audio([&] {
        while (running.load())
        {
            recorder.feed(block.data(), block.data(), 256);
            std::this_thread::yield();
        }
    });
    std::vector<std::unique_ptr<juce::TemporaryFile>> files;
    for (int take = 0; take < 20; ++take)
    {
        files.push_back(std::make_unique<juce::TemporaryFile>(".wav"));
        ASSERT_TRUE(recorder.start(files.back()->getFile(), 48000.0));
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
        EXPECT_EQ(recorder.stop(), files.back()->getFile());
    }
    running = false;
    audio.join();
    juce::WavAudioFormat wav;
    for (const auto& f : files)
    {
        std::unique_ptr<juce::AudioFormatReader> reader(wav.createReaderFor(f->getFile().createInputStream().release(), true));
        ASSERT_NE(reader, nullptr) << f->getFile().getFullPathName();
        EXPECT_EQ(reader->numChannels, 2u);
        EXPECT_EQ(reader->bitsPerSample, 24u);
        EXPECT_EQ(reader->lengthInSamples % 256, 0); // whole blocks only
    }
}

TEST_F(RecorderFiles, ADiskThatFillsStopsTheTakingAndLeavesTheWholeFramesItTookAsAValidFile)
{
    const auto block = ramp(480, 0.5f);
    {
        // Room for the header and 1000 frames and a half: the disk refuses the write that
        // crosses it, after taking what fitted of it.
        const talvek::test::FileSizeLimit full(104 + 1000 * 6 + 3);
        ASSERT_TRUE(recorder.start(file, 48000.0, 32768));
        EXPECT_EQ(recorder.getHeaderBytes(), 104);
        for (int b = 0; b < 100 && !recorder.hasWriteFailed(); ++b)
        {
            recorder.feed(block.data(), block.data(), 480);
            recorder.waitUntilDrained(10000);
        }
        EXPECT_TRUE(recorder.hasWriteFailed());
        const auto counted = recorder.getFramesWritten();
        recorder.feed(block.data(), block.data(), 480); // taken no more
        EXPECT_EQ(recorder.getFramesWritten(), counted);
        EXPECT_EQ(recorder.stop(), file);
    }
    EXPECT_TRUE(recorder.hasWriteFailed()); // the finished take's outcome, until the next start
    EXPECT_EQ(file.getSize(), 104 + 1000 * 6);
    auto reader = openReader();
    ASSERT_NE(reader, nullptr);
    ASSERT_EQ(reader->lengthInSamples, 1000);
    juce::AudioBuffer<float> back(2, 1000);
    reader->read(&back, 0, 1000, 0, true, true);
    for (int i = 0; i < 1000; ++i)
        ASSERT_NEAR(back.getSample(0, i), block[size_t(i % 480)], 1e-6) << i;
}

TEST_F(RecorderFiles, AStartWhoseHeaderDoesNotReachTheDiskLeavesNoFile)
{
    file.deleteFile();
    {
        const talvek::test::FileSizeLimit full(50);
        EXPECT_FALSE(recorder.start(file, 48000.0));
    }
    EXPECT_FALSE(recorder.isActive());
    EXPECT_FALSE(file.exists());
}
