#include "state/StateChunk.h"

#include "state/ChunkXml.h"
#include "state/JsonText.h"
#include "state/XmlLine.h"

#include <cstring>
#include <string>

namespace talvek
{
const char* const chunkAttributes[9] = {
    "ui", "engine", "midimap", "lfodraw", "clockport", "voiceports", "midisetup", "rootseq", "beat",
};

std::unique_ptr<juce::XmlElement> xmlFromChunk(const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes < 9)
        return nullptr;
    const auto* bytes = static_cast<const char*>(data);
    if (juce::ByteOrder::littleEndianInt(bytes) != chunkMagic)
        return nullptr;
    // Read as a signed number: a length with its top bit set is refused like 0.
    const auto length = juce::int32(juce::ByteOrder::littleEndianInt(bytes + 4));
    if (length <= 0)
        return nullptr;
    size_t n = size_t(juce::jmin(length, sizeInBytes - 8));
    if (n > maxTextBytes)
        return nullptr;
    // The text ends at its terminator, if one comes early.
    const char* text = bytes + 8;
    for (size_t i = 0; i < n; ++i)
        if (text[i] == 0)
        {
            n = i;
            break;
        }
    if (n == 0 || !juce::CharPointer_UTF8::isValidString(text, int(n)))
        return nullptr;
    // Read whole or refused whole: a chunk cut off inside its root element is not read in part.
    return readChunkXml(text, n, maxNesting);
}

void chunkFromXml(const juce::XmlElement& xml, juce::MemoryBlock& dest)
{
    std::string text(8, '\0');
    text.reserve(size_t(1) << 19); // a full state is about 440 KB
    appendXmlLine(text, xml);
    const auto length = juce::ByteOrder::swapIfBigEndian(juce::uint32(text.size() - 8));
    const auto magic = juce::ByteOrder::swapIfBigEndian(chunkMagic);
    std::memcpy(text.data(), &magic, 4);
    std::memcpy(text.data() + 4, &length, 4);
    dest.replaceAll(text.data(), text.size() + 1); // with the string's 0 terminator
}
} // namespace talvek
