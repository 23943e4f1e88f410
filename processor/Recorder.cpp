#include "processor/Recorder.h"

namespace talvek
{
Recorder::BufferedWriter::BufferedWriter(juce::TimeSliceThread& t, std::unique_ptr<juce::AudioFormatWriter> w,
                                         int bufferFrames)
    : fifo(bufferFrames), buffer(2, bufferFrames), thread(t), writer(std::move(w))
{
    thread.addTimeSliceClient(this);
}

Recorder::BufferedWriter::~BufferedWriter()
{
    thread.removeTimeSliceClient(this); // waits for a drain in progress
    drain();
}

bool Recorder::BufferedWriter::write(const float* const* channels, int numFrames) noexcept
{
    int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
    fifo.prepareToWrite(numFrames, start1, size1, start2, size2);
    if (size1 + size2 < numFrames)
        return false;
    for (int ch = 0; ch < 2; ++ch)
    {
        buffer.copyFrom(ch, start1, channels[ch], size1);
        if (size2 > 0)
            buffer.copyFrom(ch, start2, channels[ch] + size1, size2);
    }
    fifo.finishedWrite(numFrames);
    return true;
}

int Recorder::BufferedWriter::useTimeSlice()
{
    drain();
    return drainIntervalMs;
}

void Recorder::BufferedWriter::drain()
{
    int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
    fifo.prepareToRead(fifo.getNumReady(), start1, size1, start2, size2);
    if (size1 > 0)
        writer->writeFromAudioSampleBuffer(buffer, start1, size1);
    if (size2 > 0)
        writer->writeFromAudioSampleBuffer(buffer, start2, size2);
    fifo.finishedRead(size1 + size2);
}

Recorder::Recorder() : juce::TimeSliceThread("TALVEK recorder")
{
    startThread(juce::Thread::Priority::normal);
}

Recorder::~Recorder()
{
    stop();
    stopThread(2000);
}

bool Recorder::start(const juce::File& file, double sampleRate, int bufferFrames)
{
    auto fileStream = std::make_unique<juce::FileOutputStream>(file);
    if (!fileStream->openedOk())
        return false;
    fileStream->setPosition(0);
    fileStream->truncate();

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::OutputStream> stream = std::move(fileStream); // taken by the writer
    const auto options = juce::AudioFormatWriterOptions {}
                             .withSampleRate(sampleRate > 0 ? sampleRate : 44100.0)
                             .withNumChannels(2)
                             .withBitsPerSample(24);
    std::unique_ptr<juce::AudioFormatWriter> w = wav.createWriterFor(stream, options);
    if (w == nullptr)
        return false;

    auto buffered = std::make_unique<BufferedWriter>(*this, std::move(w), std::max(bufferFrames, 2));
    std::unique_ptr<BufferedWriter> previous;
    {
        const juce::ScopedLock sl(lock);
        previous = std::move(writer);
        writer = std::move(buffered);
        path = file.getFullPathName();
        framesWritten = 0;
        frameLimit = defaultFrameLimit;
        limitHit = false;
        active = true;
    }
    return true; // previous (if any) finishes its file here, outside the lock
}

void Recorder::feed(const float* left, const float* right, int numFrames) noexcept
{
    if (!active.load() || numFrames <= 0)
        return;
    const juce::ScopedTryLock sl(lock);
    if (!sl.isLocked())
        return; // busy: this block is dropped, nothing counted
    if (writer != nullptr && !limitHit.load())
    {
        const float* channels[2] = { left, right != nullptr ? right : left };
        writer->write(channels, numFrames); // drops the block when the buffer lacks room
        if ((framesWritten += numFrames) >= frameLimit)
            limitHit = true;
    }
}

juce::File Recorder::stop()
{
    std::unique_ptr<BufferedWriter> taken;
    juce::String takenPath;
    {
        const juce::ScopedLock sl(lock);
        if (!active.load() && writer == nullptr)
            return {};
        active = false;
        limitHit = false;
        taken = std::move(writer);
        takenPath = path;
        path.clear();
    }
    taken.reset(); // flushes what is buffered and finishes the WAV header
    return takenPath.isEmpty() ? juce::File() : juce::File(takenPath);
}

juce::String Recorder::getPath() const
{
    const juce::ScopedLock sl(lock);
    return path;
}
} // namespace talvek
