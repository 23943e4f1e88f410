#include "state/PingFile.h"

#include "state/FileRead.h"
#include "state/FileWrite.h"
#include "state/JsonText.h"
#include "state/VarRead.h"

#include <cerrno>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace talvek
{
namespace
{
// How often a waiting writer tries the lock again.
constexpr auto retryEvery = std::chrono::milliseconds(5);

// An exclusive flock on the lock file, through a descriptor of its own. flock belongs to the
// open file description, so two descriptors exclude each other whether they are held by two
// threads of one process or by two processes; an fcntl lock (JUCE's InterProcessLock) is owned
// by the process and lets its other threads straight in. The lock file is never removed:
// removing it would let a writer that opened the old one and a writer that made a new one both
// hold "the" lock.
class HeldLock
{
public:
    HeldLock(const juce::File& file, int waitMs)
    {
        fd = ::open(file.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0)
            return;
        // flock itself cannot time out: it is tried without blocking until the time is up.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        for (;;)
        {
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            {
                held = true;
                return;
            }
            if (errno != EWOULDBLOCK && errno != EINTR)
                return;
            if (std::chrono::steady_clock::now() >= giveUp)
                return;
            std::this_thread::sleep_for(retryEvery);
        }
    }

    ~HeldLock()
    {
        if (fd >= 0)
            ::close(fd); // lets the lock go
    }

    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;

    bool isHeld() const noexcept { return held; }

private:
    int fd = -1;
    bool held = false;
};
// A file whose permission bits let no one write. The file is replaced by a rename, which its own
// bits do not stop (and the super-user is let through anyway), so they are asked here: a user
// who made the file read-only keeps it as it is.
bool markedReadOnly(const juce::File& file)
{
    struct stat st {};
    return ::stat(file.getFullPathName().toRawUTF8(), &st) == 0 && S_ISREG(st.st_mode)
           && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}
} // namespace

PingFile::PingFile(const juce::File& dataFolder)
    : folder(dataFolder), json(dataFolder.getChildFile("ping.json")),
      // Beside the file rather than on it: the file is replaced by a rename, and a lock on the
      // replaced file would guard nothing.
      lock(dataFolder.getChildFile("ping.json.lock"))
{
}

juce::var PingFile::read() const
{
    juce::MemoryBlock bytes;
    if (readFileWithin(json, maxTextBytes, bytes))
    {
        juce::var parsed = parseJson(juce::String::fromUTF8(static_cast<const char*>(bytes.getData()), int(bytes.getSize())));
        if (isJsonObject(parsed))
            return parsed;
    }
    return new juce::DynamicObject();
}

bool PingFile::set(const juce::NamedValueSet& keys, int lockWaitMs) const
{
    return update(
        [&keys](juce::DynamicObject& state) {
            for (const auto& key : keys)
                state.setProperty(key.name, key.value);
        },
        lockWaitMs);
}

bool PingFile::update(const std::function<void(juce::DynamicObject&)>& edit, int lockWaitMs) const
{
    if (folder.createDirectory().failed())
        return false;
    const HeldLock held(lock, lockWaitMs);
    if (!held.isHeld() || markedReadOnly(json))
        return false;
    // Read inside the lock: the copy a writer changes is always the file as the last writer left it.
    const juce::var state = read();
    edit(*state.getDynamicObject());
    const juce::String text = toJsonText(state);
    return writeFileSafely(json, text.toRawUTF8(), text.getNumBytesAsUTF8()).wasOk();
}

bool pingFlag(const juce::var& state, const juce::Identifier& key)
{
    const juce::var value = state.getProperty(key, {});
    return value.isBool() && bool(value);
}
} // namespace talvek
