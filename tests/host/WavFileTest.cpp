// The WAV files render writes: a header that strict readers (sox, soxi) take without a warning,
// with the samples exactly where and as JUCE's writer put them.
#include "host/WavStream.h"

#include "support/HostRun.h"
#include "support/TempDir.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cstring>
#include <map>

namespace
{
struct Chunk
{
    size_t at = 0; // offset of the chunk's body
    juce::uint32 size = 0;
};

// The top-level chunks of a RIFF file by id.
std::map<juce::String, Chunk> chunksOf(const juce::MemoryBlock& file)
{
    std::map<juce::String, Chunk> out;
    const auto* b = static_cast<const juce::uint8*>(file.getData());
    for (size_t at = 12; at + 8 <= file.getSize();)
    {
        const juce::uint32 size = juce::ByteOrder::littleEndianInt(b + at + 4);
        out[juce::String(reinterpret_cast<const char*>(b + at), 4)] = { at + 8, size };
        at += 8 + size + (size & 1);
    }
    return out;
}

juce::uint16 short16(const juce::MemoryBlock& file, size_t at)
{
    return juce::ByteOrder::littleEndianShort(static_cast<const juce::uint8*>(file.getData()) + at);
}

// A float file's format chunk carries its extension size and its frame count is stated.
void expectStrictFloatHeader(const juce::MemoryBlock& file, juce::uint32 frames, const juce::String& what)
{
    auto chunks = chunksOf(file);
    ASSERT_TRUE(chunks.count("fmt ") && chunks.count("fact") && chunks.count("data")) << what;
    const Chunk fmt = chunks["fmt "];
    EXPECT_EQ(fmt.size, 18u) << what;
    EXPECT_EQ(short16(file, fmt.at), 3) << what;       // IEEE float
    EXPECT_EQ(short16(file, fmt.at + 16), 0) << what;  // no extension
    EXPECT_EQ(chunks["fact"].size, 4u) << what;
    EXPECT_EQ(juce::ByteOrder::littleEndianInt(static_cast<const char*>(file.getData()) + chunks["fact"].at), frames)
        << what;
    EXPECT_EQ(chunks["data"].size, frames * 8u) << what;
}

// Writes n frames of a stereo ramp through JUCE's writer and the render's stream, optionally
// mending the header as render does.
juce::MemoryBlock writeWav(int bits, bool floating, int frames, bool mend)
{
    juce::MemoryOutputStream memory;
    juce::MemoryBlock head;
    {
        std::unique_ptr<juce::OutputStream> stream = std::make_unique<WavStream>(memory, head);
        const auto options = juce::AudioFormatWriterOptions {}
                                 .withSampleRate(48000)
                                 .withNumChannels(2)
                                 .withBitsPerSample(bits)
                                 .withSampleFormat(floating ? juce::AudioFormatWriterOptions::SampleFormat::floatingPoint
                                                            : juce::AudioFormatWriterOptions::SampleFormat::integral);
        auto writer = juce::WavAudioFormat().createWriterFor(stream, options);
        juce::AudioBuffer<float> buffer(2, frames);
        for (int i = 0; i < frames; ++i)
        {
            buffer.setSample(0, i, float(i) / float(frames) - 0.5f);
            buffer.setSample(1, i, -0.25f * float(i % 7));
        }
        writer->writeFromAudioSampleBuffer(buffer, 0, frames);
    }
    if (mend)
    {
        EXPECT_TRUE(rewriteMendedHeader(memory, head));
    }
    return memory.getMemoryBlock();
}
} // namespace

TEST(WavHeader, MendedFloatHeaderKeepsEverySampleInPlace)
{
    // Odd and even frame counts, and one longer than the kept header bytes.
    for (int frames : { 1, 2, 1000 })
    {
        const auto what = juce::String(frames) + " frames";
        const auto plain = writeWav(32, true, frames, false);
        const auto mended = writeWav(32, true, frames, true);
        ASSERT_EQ(mended.getSize(), plain.getSize()) << what;
        expectStrictFloatHeader(mended, juce::uint32(frames), what);

        // The data chunk where it was, and every byte of it unchanged.
        const Chunk before = chunksOf(plain)["data"], after = chunksOf(mended)["data"];
        ASSERT_EQ(after.at, before.at) << what;
        EXPECT_EQ(std::memcmp(static_cast<const char*>(mended.getData()) + after.at,
                              static_cast<const char*>(plain.getData()) + before.at, size_t(frames) * 8u),
                  0)
            << what;

        // JUCE reads it back as the float stereo file it wrote.
        std::unique_ptr<juce::AudioFormatReader> reader(juce::WavAudioFormat().createReaderFor(
            new juce::MemoryInputStream(mended, false), true));
        ASSERT_NE(reader, nullptr) << what;
        EXPECT_TRUE(reader->usesFloatingPointData) << what;
        EXPECT_EQ(reader->lengthInSamples, frames) << what;
    }
}

TEST(WavHeader, IntegerHeadersAreLeftAsWritten)
{
    // PCM's 16-byte format chunk is complete as it is.
    for (int bits : { 16, 24 })
    {
        const auto plain = writeWav(bits, false, 100, false);
        EXPECT_EQ(writeWav(bits, false, 100, true), plain) << bits << " bits";
        juce::MemoryBlock header(plain);
        EXPECT_FALSE(mendFloatWavHeader(header)) << bits << " bits";
        EXPECT_EQ(header, plain) << bits << " bits";
    }
}

TEST(WavHeader, SoxReadsARenderWithoutAWarning)
{
    talvek::test::TempDir t;
    const auto r = runHost({ "render", "--out", t.path("r.wav"), "--seconds", "0.5", "--seed", "3" });
    ASSERT_EQ(r.exitCode, 0) << r.output;
    expectStrictFloatHeader(t.bytes("r.wav"), 24000, "render");

    // sox comes with the test packages (scripts/deps.sh).
    for (const juce::StringArray& tool : { juce::StringArray { "soxi", t.path("r.wav") },
                                           juce::StringArray { "sox", t.path("r.wav"), "-n", "stat" } })
    {
        const auto run = runCommand(tool);
        ASSERT_EQ(run.exitCode, 0) << tool.joinIntoString(" ") << " (is sox installed? scripts/deps.sh)\n" << run.output;
        EXPECT_FALSE(run.output.containsIgnoreCase("warn")) << tool[0] << ":\n" << run.output;
    }
    EXPECT_TRUE(runCommand({ "soxi", "-t", t.path("r.wav") }).output.startsWith("wav"));
}
