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
        // failed is raised at the first write the disk refuses; nothing is written after it.
        BufferedWriter(juce::TimeSliceThread& thread, std::unique_ptr<juce::AudioFormatWriter> writer,
                       int bufferFrames, std::atomic<bool>& failed);
        ~BufferedWriter() override;

        // Audio thread: copies the block in; false (and nothing copied) when it lacks room.
        bool write(const float* const* channels, int numFrames) noexcept;
        // Frames copied in and not yet handed to the file.
        int pendingFrames() const noexcept { return fifo.getNumReady(); }

    private:
        int useTimeSlice() override;
        void drain();

        juce::AbstractFifo fifo;
        juce::AudioBuffer<float> buffer;
        juce::TimeSliceThread& thread;
        std::unique_ptr<juce::AudioFormatWriter> writer;
        std::atomic<bool>& failed;
    };

    Recorder();
    ~Recorder() override;

    // Message thread: opens FILE and starts taking audio; false if the file cannot be written,
    // and then no file is left. The header is on disk before it returns. A running recording is
    // replaced. bufferFrames is the writer's FIFO size.
    bool start(const juce::File& file, double sampleRate, int bufferFrames = 1 << 17);

    // Audio thread: offers one block (channel 0 and 1, or channel 0 twice for mono).
    void feed(const float* left, const float* right, int numFrames) noexcept;

    // Ends the recording and returns its file (an empty File when nothing was recording). After
    // a failed write the file is cut back to the whole frames the disk took and its sizes made
    // to match, so it stays a valid WAV file.
    juce::File stop();

    // Offline rendering only (tools and tests, which outrun real time): waits until the writer's
    // thread has taken every frame fed so far, at most timeoutMs; false when it did not.
    bool waitUntilDrained(int timeoutMs);

    bool isActive() const noexcept { return active.load(); }
    bool isLimitHit() const noexcept { return limitHit.load(); }
    // The disk refused a write (full, or over the file-size limit): the recording takes no more
    // audio and waits to be stopped.
    bool hasWriteFailed() const noexcept { return writeFailed.load(); }
    // The bytes the WAV writer put in front of the audio in the last file started: a file of
    // this size holds no audio.
    juce::int64 getHeaderBytes() const noexcept { return headerBytes.load(); }
    // The FIFO size, in frames, of the last recording started.
    int getBufferFrames() const noexcept { return bufferSize.load(); }
    juce::int64 getFramesWritten() const noexcept { return framesWritten.load(); }
    juce::String getPath() const;

    juce::CriticalSection lock;
    std::unique_ptr<BufferedWriter> writer;
    juce::String path;
    std::atomic<bool> active { false }, limitHit { false }, writeFailed { false };
    std::atomic<juce::int64> headerBytes { 0 };
    std::atomic<int> bufferSize { 0 };
    std::atomic<juce::int64> framesWritten { 0 };
    juce::int64 frameLimit = 0;

    // About 3 hours 45 minutes at 48 kHz.
    static constexpr juce::int64 defaultFrameLimit = 650000000;
    // How often the recorder's thread drains the buffer; 2.7 s of buffer at 48 kHz leaves room.
    static constexpr int drainIntervalMs = 5;

private:
    // Takes the writer out and finishes its file (fitted after a refused write); its file, or
    // an empty File when nothing was recording.
    juce::File finishWriter();
};
} // namespace talvek
