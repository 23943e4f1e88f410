#include "processor/Recorder.h"

#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace talvek
{
namespace
{
constexpr int channels = 2, bitsPerSample = 24;
constexpr juce::int64 frameBytes = channels * bitsPerSample / 8;
// The stream under the WAV writer buffers this much before it goes to disk.
constexpr int streamBufferBytes = 32768;

void putLittleEndian32(unsigned char* at, juce::uint32 v)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<unsigned char>(v >> (8 * i));
}

// After a refused write the sizes JUCE's writer put in the header count what its stream had
// taken, some of which never reached the disk, and the disk may hold part of a frame. The file
// is cut back to the whole frames it holds and the two sizes are set to match. Without metadata
// the writer's header ends with the data chunk's id and size; a file that does not show that is
// left alone.
void fitSizesToDisk(const juce::File& file, juce::int64 headerBytes)
{
    const int fd = ::open(file.getFullPathName().toRawUTF8(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat st {};
    char id[4] = {};
    if (fstat(fd, &st) == 0 && st.st_size >= headerBytes && headerBytes >= 12
        && pread(fd, id, 4, off_t(headerBytes - 8)) == 4 && std::memcmp(id, "data", 4) == 0)
    {
        const juce::int64 dataBytes = (juce::int64(st.st_size) - headerBytes) / frameBytes * frameBytes;
        unsigned char riffSize[4], dataSize[4];
        putLittleEndian32(riffSize, juce::uint32(headerBytes + dataBytes - 8));
        putLittleEndian32(dataSize, juce::uint32(dataBytes));
        if (ftruncate(fd, off_t(headerBytes + dataBytes)) == 0)
        {
            [[maybe_unused]] const auto a = pwrite(fd, riffSize, 4, 4);
            [[maybe_unused]] const auto b = pwrite(fd, dataSize, 4, off_t(headerBytes - 4));
        }
    }
    ::close(fd);
}
} // namespace

Recorder::BufferedWriter::BufferedWriter(juce::TimeSliceThread& t, std::unique_ptr<juce::AudioFormatWriter> w,
                                         int bufferFrames, std::atomic<bool>& writeFailed)
    : fifo(bufferFrames), buffer(2, bufferFrames), thread(t), writer(std::move(w)), failed(writeFailed)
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

// What is read after a refused write is dropped: the file ends at the first write that failed.
void Recorder::BufferedWriter::drain()
{
    int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
    fifo.prepareToRead(fifo.getNumReady(), start1, size1, start2, size2);
    if (size1 > 0 && !failed.load() && !writer->writeFromAudioSampleBuffer(buffer, start1, size1))
        failed = true;
    if (size2 > 0 && !failed.load() && !writer->writeFromAudioSampleBuffer(buffer, start2, size2))
        failed = true;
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
    auto fileStream = std::make_unique<juce::FileOutputStream>(file, streamBufferBytes);
    if (!fileStream->openedOk())
        return false;
    fileStream->setPosition(0);
    fileStream->truncate();
    auto* onDisk = fileStream.get();

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::OutputStream> stream = std::move(fileStream); // taken by the writer
    const auto options = juce::AudioFormatWriterOptions {}
                             .withSampleRate(sampleRate > 0 ? sampleRate : 44100.0)
                             .withNumChannels(channels)
                             .withBitsPerSample(bitsPerSample);
    std::unique_ptr<juce::AudioFormatWriter> w = wav.createWriterFor(stream, options);
    if (w == nullptr)
    {
        stream.reset();
        file.deleteFile();
        return false;
    }
    // The writer wrote its header at construction; a disk that cannot take even that gives no
    // recording, and no file.
    onDisk->flush();
    const juce::int64 header = onDisk->getPosition();
    if (onDisk->getStatus().failed() || file.getSize() != header)
    {
        w.reset();
        file.deleteFile();
        return false;
    }

    // A recording still running ends first, whole, so that what its last writes report is
    // about its own file and not the new one.
    finishWriter();

    bufferFrames = std::max(bufferFrames, 2);
    auto buffered = std::make_unique<BufferedWriter>(*this, std::move(w), bufferFrames, writeFailed);
    {
        const juce::ScopedLock sl(lock);
        writer = std::move(buffered);
        path = file.getFullPathName();
        headerBytes = header;
        bufferSize = bufferFrames;
        framesWritten = 0;
        frameLimit = defaultFrameLimit;
        limitHit = false;
        writeFailed = false;
        active = true;
    }
    return true;
}

void Recorder::feed(const float* left, const float* right, int numFrames) noexcept
{
    if (!active.load() || numFrames <= 0)
        return;
    const juce::ScopedTryLock sl(lock);
    if (!sl.isLocked())
        return; // busy: this block is dropped, nothing counted
    if (writer != nullptr && !limitHit.load() && !writeFailed.load())
    {
        const float* channels[2] = { left, right != nullptr ? right : left };
        writer->write(channels, numFrames); // drops the block when the buffer lacks room
        if ((framesWritten += numFrames) >= frameLimit)
            limitHit = true;
    }
}

juce::File Recorder::finishWriter()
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
    if (takenPath.isEmpty())
        return {};
    const juce::File file(takenPath);
    if (writeFailed.load())
        fitSizesToDisk(file, headerBytes.load());
    return file;
}

juce::File Recorder::stop()
{
    return finishWriter();
}

bool Recorder::waitUntilDrained(int timeoutMs)
{
    const auto until = juce::Time::getMillisecondCounter() + juce::uint32(timeoutMs);
    for (;;)
    {
        {
            const juce::ScopedLock sl(lock);
            if (writer == nullptr || writer->pendingFrames() == 0)
                return true;
        }
        if (juce::Time::getMillisecondCounter() >= until)
            return false;
        juce::Thread::sleep(1);
    }
}

juce::String Recorder::getPath() const
{
    const juce::ScopedLock sl(lock);
    return path;
}
} // namespace talvek
