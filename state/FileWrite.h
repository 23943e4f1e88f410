#pragma once
// The one way the instrument's tools write a file: the bytes go to a temporary file beside the
// target, which takes the target's place only once every byte is written and flushed, so a write
// that fails part-way (a full disk) leaves the old file as it was.

#include <juce_core/juce_core.h>

#include <cstddef>

namespace talvek
{
// Writes data as the whole content of file. A symbolic link is followed and its target replaced
// (the link stays a link); a folder is refused. A failure's message says why, for the user.
juce::Result writeFileSafely(const juce::File& file, const void* data, size_t size);
} // namespace talvek
