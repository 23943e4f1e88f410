// talvek-host compare: the null test of two renders, as the figures of a change meant to be
// inaudible are measured.
#include "support/HostRun.h"
#include "support/TempDir.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
// A float stereo WAV of frames samples: a 0.5-peak sine in both channels, then edit(buffer).
void writeRender(const juce::File& file, int frames, const std::function<void(juce::AudioBuffer<float>&)>& edit = {})
{
    juce::AudioBuffer<float> b(2, frames);
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < 2; ++c)
            b.setSample(c, i, float(0.5 * std::sin(0.05 * i)));
    if (edit)
        edit(b);
    file.deleteFile();
    std::unique_ptr<juce::OutputStream> out = file.createOutputStream();
    ASSERT_NE(out, nullptr);
    const auto options = juce::AudioFormatWriterOptions {}
                             .withSampleRate(48000.0)
                             .withNumChannels(2)
                             .withBitsPerSample(32)
                             .withSampleFormat(juce::AudioFormatWriterOptions::SampleFormat::floatingPoint);
    auto writer = juce::WavAudioFormat().createWriterFor(out, options);
    ASSERT_NE(writer, nullptr);
    ASSERT_TRUE(writer->writeFromAudioSampleBuffer(b, 0, frames));
}
} // namespace

// The residual's peak and RMS relative to the first file's peak, and where it starts; --max-db
// turns the figure into a pass or a fail.
TEST(HostCompare, ResidualRelativeToTheFirstPeak)
{
    talvek::test::TempDir t;
    writeRender(t.file("a.wav"), 1000);
    writeRender(t.file("same.wav"), 1000);
    // One sample 1e-5 off: 20 log10(1e-5 / 0.5) = -94.0 dB; rms over 2000 values 44.7 dB lower.
    writeRender(t.file("near.wav"), 1000, [](auto& b) { b.setSample(1, 700, b.getSample(1, 700) + 1.0e-5f); });

    const auto same = runHost({ "compare", t.path("a.wav"), t.path("same.wav"), "--max-db", "-200" });
    EXPECT_EQ(same.exitCode, 0) << same.output;
    EXPECT_EQ(same.output, "identical\n");

    const auto near = runHost({ "compare", t.path("a.wav"), t.path("near.wav") });
    EXPECT_EQ(near.exitCode, 0) << near.output;
    EXPECT_TRUE(near.output.startsWith("residual peak -94.0 dB, rms -127.0 dB")) << near.output;
    EXPECT_TRUE(near.output.contains("first difference at frame 700")) << near.output;

    EXPECT_EQ(runHost({ "compare", t.path("a.wav"), t.path("near.wav"), "--max-db", "-90" }).exitCode, 0);
    const auto over = runHost({ "compare", t.path("a.wav"), t.path("near.wav"), "--max-db", "-100" });
    EXPECT_EQ(over.exitCode, 1);
    EXPECT_TRUE(over.output.contains("above -100 dB")) << over.output;
}

// Renders that cannot be compared are refused, never measured as a match.
TEST(HostCompare, RefusesWhatItCannotCompare)
{
    talvek::test::TempDir t;
    writeRender(t.file("a.wav"), 1000);
    writeRender(t.file("short.wav"), 999);
    t.file("text.wav").replaceWithText("not a wav");
    for (const auto& second : { t.path("short.wav"), t.path("text.wav"), t.path("missing.wav") })
    {
        const auto r = runHost({ "compare", t.path("a.wav"), second });
        EXPECT_EQ(r.exitCode, 2) << second << "\n" << r.output;
    }
    EXPECT_EQ(runHost({ "compare", t.path("a.wav") }).exitCode, 2);
}
