#pragma once
// The service state file "ping.json" of the data folder, and its one writer. The statistics
// switch, the update check and the usage ping each set a few keys of the same small object, from
// the message thread, from detached threads and from other instances in other processes; each
// write re-reads the file inside an exclusive lock, so a writer that started from an older copy
// can never put back a key another writer has changed since (the user's opt-out above all).

#include <juce_core/juce_core.h>

#include <functional>

namespace talvek
{
// How long a writer waits for another one to finish before it gives up (milliseconds).
constexpr int pingLockWaitMs = 2000;

class PingFile
{
public:
    explicit PingFile(const juce::File& dataFolder);

    const juce::File& file() const noexcept { return json; }

    // The file's object; a new, empty object when the file is missing, unreadable or holds
    // anything but an object. Readers take no lock: the file is only ever replaced whole.
    juce::var read() const;

    // Sets keys on the file's current object, keeping every other key where it was, and
    // replaces the file. False, silently, when the data folder cannot be made, the lock is not
    // had within lockWaitMs, the file is marked read-only or cannot be written.
    bool set(const juce::NamedValueSet& keys, int lockWaitMs = pingLockWaitMs) const;

    // The same with any change: edit runs inside the lock on the object just read.
    bool update(const std::function<void(juce::DynamicObject&)>& edit, int lockWaitMs = pingLockWaitMs) const;

private:
    juce::File folder, json, lock;
};

// A flag of the service state: true only for a JSON true (a missing key or one of another type
// reads false).
bool pingFlag(const juce::var& state, const juce::Identifier& key);
} // namespace talvek
