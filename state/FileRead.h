#pragma once
// Reading a whole file with its size limit applied while reading: at most limit + 1 bytes are
// read, so a file that grows, a device such as /dev/zero or a FIFO cannot make a reader wait or
// allocate without end.

#include <juce_core/juce_core.h>

namespace talvek
{
// The bytes of file into out; false (out empty) when it is no regular file, cannot be opened or
// holds more than limit bytes.
bool readFileWithin(const juce::File& file, size_t limit, juce::MemoryBlock& out);
} // namespace talvek
