#pragma once
// Records the final output to a 24-bit stereo WAV file. The audio thread feeds finished blocks
// into a lock-free buffer (it only ever tries the recorder's lock, and it never wakes a thread,
// so it never waits); this object's own thread drains the buffer to disk every few milliseconds.

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <memory>

namespace talvek
{
class Recorder : public juce::TimeSliceThread
{
public:
    // The buffered writer: a single-producer FIFO of bufferFrames stereo frames in front of a WAV
    // writer. Destroying it writes out what it still holds and finishes the file.
    class BufferedWriter : private juce::TimeSliceClient
    {
    public:
        BufferedWriter(juce::TimeSliceThread& thread, std::unique_ptr<juce::AudioFormatWriter> writer,
                       int bufferFrames);
        ~BufferedWriter() override;

        // Audio thread: copies the block in; false (and nothing copied) when it lacks room.
        bool write(const float* const* channels, int numFrames) noexcept;

    private:
        int useTimeSlice() override;
        void drain();

        juce::AbstractFifo fifo;
        juce::AudioBuffer<float> buffer;
        juce::TimeSliceThread& thread;
        std::unique_ptr<juce::AudioFormatWriter> writer;
    };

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
    std::unique_ptr<BufferedWriter> writer;
    juce::String path;
    std::atomic<bool> active { false }, limitHit { false };
    std::atomic<juce::int64> framesWritten { 0 };
    juce::int64 frameLimit = 0;

    // About 3 hours 45 minutes at 48 kHz.
    static constexpr juce::int64 defaultFrameLimit = 650000000;
    // How often the recorder's thread drains the buffer; 2.7 s of buffer at 48 kHz leaves room.
    static constexpr int drainIntervalMs = 5;
};
} // namespace talvek
