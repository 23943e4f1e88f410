#pragma once
// The one way the instrument's tools write a file: the bytes go to a temporary file beside the
// target, which takes the target's place only once every byte is written and flushed, so a write
// that fails part-way (a full disk) leaves the old file as it was. A symbolic link is followed
// and its target replaced (the link stays a link); a folder is refused.

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

namespace talvek
{
// A file written piece by piece (a render that streams out as it goes). Dropped without a
// successful commit(), it leaves the target as it was.
class FileReplacement
{
public:
    explicit FileReplacement(const juce::File& target);
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // Where the content goes; null when the target is refused or no temporary file could be
    // made (commit() says why). It stays owned here.
    juce::OutputStream* stream() noexcept;
    // Why stream() is null: the target is refused or cannot be written beside.
    const juce::Result& opening() const noexcept { return refused; }
    // Puts the written content in the target's place; a failure's message says why, for the
    // user. Nothing may be written after it.
    juce::Result commit();

private:
    class CheckedStream;
    juce::Result refused = juce::Result::ok();
    juce::File target;
    std::unique_ptr<juce::TemporaryFile> temp;
    std::unique_ptr<CheckedStream> out;
};

// data as the whole content of file, through a FileReplacement.
juce::Result writeFileSafely(const juce::File& file, const void* data, size_t size);
} // namespace talvek
