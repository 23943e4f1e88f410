#pragma once
// Records the final output to a 24-bit stereo WAV file. The audio thread feeds finished blocks
// to a buffered writer (it only ever tries the lock, so it never waits); this object's own
// thread writes them to disk.

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <memory>

namespace talvek
{
class Recorder : public juce::TimeSliceThread
{
public:
    Recorder();
    ~Recorder() override;

    // Message thread: opens FILE and starts taking audio; false if the file cannot be written.
    // A running recording is replaced. bufferFrames is the writer's FIFO size.
    bool start(const juce::File& file, double sampleRate, int bufferFrames = 1 << 17);

    // Audio thread: offers one block (channel 0 and 1, or channel 0 twice for mono).
    void feed(const float* left, const float* right, int numFrames) noexcept;

    // Ends the recording and returns its file (an empty File when nothing was recording).
    juce::File stop();

    bool isActive() const noexcept { return active.load(); }
    bool isLimitHit() const noexcept { return limitHit.load(); }
    juce::int64 getFramesWritten() const noexcept { return framesWritten.load(); }
    juce::String getPath() const;

    juce::CriticalSection lock;
    std::unique_ptr<juce::AudioFormatWriter::ThreadedWriter> writer;
    juce::String path;
    std::atomic<bool> active { false }, limitHit { false };
    std::atomic<juce::int64> framesWritten { 0 };
    juce::int64 frameLimit = 0;

    // About 3 hours 45 minutes at 48 kHz.
    static constexpr juce::int64 defaultFrameLimit = 650000000;
};
} // namespace talvek
