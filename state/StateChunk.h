#pragma once
// The container of the host's state chunk: the magic 0x21324356 ("VC2!") little-endian, the
// XML text length as unsigned 32-bit little-endian, one line of UTF-8 XML and one 0 byte.

#include <juce_core/juce_core.h>

#include <memory>

namespace talvek
{
constexpr juce::uint32 chunkMagic = 0x21324356u;

// The nine root attributes that carry what is not a host parameter, in the order written.
extern const char* const chunkAttributes[9];

// The XML of a chunk, or null when the block is shorter than 9 bytes, has another magic, a
// length field of 0 or with its top bit set, text that is not UTF-8, nests too deeply, does
// not parse or is cut off. The text is the first min(length, size - 8) bytes after the header.
std::unique_ptr<juce::XmlElement> xmlFromChunk(const void* data, int sizeInBytes);

// Replaces dest with the chunk that carries xml.
void chunkFromXml(const juce::XmlElement& xml, juce::MemoryBlock& dest);
} // namespace talvek
