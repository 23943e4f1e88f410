/*
 * Recording state passes between threads by swapping one writer pointer under the lock. start
 * builds the new writer before locking, feed pushes blocks into whichever writer is installed, and
 * stop takes it out. File opening and flushing happen outside the lock, so feed loses few blocks
 * to contention.
 */
#include "sound/Recorder.h"

namespace talvek
{
Recorder::Recorder() : juce::TimeSliceThread("TALVEK recorder")
{
    startThread(juce::Thread::Priority::normal);
}

Recorder::~Recorder()
{
    // The writer is serviced by this thread, so it is finished and destroyed before the thread
    // ends.
    stop();
    stopThread(2000);
}

bool Recorder::start(const juce::File& file, double sampleRate, int bufferFrames)
{
    auto stream = std::make_unique<juce::FileOutputStream>(file);
    if (!stream->openedOk())
        return false;
    // JUCE opens an existing file positioned at its end; rewinding and truncating discards the old
    // contents.
    stream->setPosition(0);
    stream->truncate();

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> w(wav.createWriterFor(
        stream.get(), sampleRate > 0 ? sampleRate : 44100.0, 2, 24, {}, 0));
    if (w == nullptr)
        return false;
    stream.release(); // the writer owns the stream now

    auto threaded = std::make_unique<juce::AudioFormatWriter::ThreadedWriter>(w.release(), *this, bufferFrames);
    std::unique_ptr<juce::AudioFormatWriter::ThreadedWriter> previous;
    {
        const juce::ScopedLock sl(lock);
        previous = std::move(writer);
        writer = std::move(threaded);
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
    // Checked again under the lock, since stop may have taken the writer after the active test.
    if (writer != nullptr && !limitHit.load())
    {
        const float* channels[2] = { left, right != nullptr ? right : left };
        writer->write(channels, numFrames); // drops the block when the buffer lacks room
        // The crossing block is still written whole; later ones are skipped, but the file stays
        // open until stop or another start. At 6 bytes per frame, 650000000 frames make 3.9 GB,
        // below the 4 GiB a 32-bit WAV size can express.
        if ((framesWritten += numFrames) >= frameLimit)
            limitHit = true;
    }
}

juce::File Recorder::stop()
{
    std::unique_ptr<juce::AudioFormatWriter::ThreadedWriter> taken;
    juce::String takenPath;
    {
        const juce::ScopedLock sl(lock);
        if (!active.load() && writer == nullptr)
            return {};
        // framesWritten keeps its value until the next start.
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
