/*
 * Brings a local file or a remote stream into one block of bytes, then derives the project and the
 * text from it separately, so either can be empty without the other. Reading happens on the
 * caller's thread, which waits for it.
 */
#include "editor/ProjectLocation.h"

#include "state/FileRead.h"
#include "state/JsonText.h"
#include "state/ProjectFile.h"

namespace talvek
{
namespace
{
constexpr int connectionTimeoutMs = 10000;

juce::MemoryBlock readStream(const juce::URL& location)
{
    juce::MemoryBlock bytes;
    auto in = location.createInputStream(juce::URL::InputStreamOptions(juce::URL::ParameterHandling::inAddress)
                                             .withConnectionTimeoutMs(connectionTimeoutMs));
    // A location that can't be opened gives an empty block, not an error.
    if (in == nullptr)
        return bytes;
    juce::MemoryOutputStream out(bytes, false);
    // One byte beyond the limit is requested, so content of exactly maxTextBytes is told apart
    // from anything longer.
    if (out.writeFromInputStream(*in, juce::int64(maxTextBytes) + 1) > juce::int64(maxTextBytes))
        bytes.reset();
    return bytes;
}
} // namespace

ProjectLocation readProjectLocation(const juce::URL& location)
{
    ProjectLocation read;
    juce::MemoryBlock bytes;
    if (location.isLocalFile())
    {
        const auto file = location.getLocalFile();
        readFileWithin(file, maxTextBytes, bytes);
        read.displayName = file.getFileName();
    }
    else
    {
        bytes = readStream(location);
        // An address ending in "/songs/My%20Song" yields "My%20Song" here; the query is left out.
        read.displayName = location.toString(false).fromLastOccurrenceOf("/", false, false);
    }
    read.displayName = juce::URL::removeEscapeChars(read.displayName);
    read.project = parseProjectText(bytes.getData(), bytes.getSize());
    // Bytes that aren't valid UTF-8 leave text empty.
    if (bytes.getSize() > 0 && juce::CharPointer_UTF8::isValidString(static_cast<const char*>(bytes.getData()), int(bytes.getSize())))
        read.text = juce::String::fromUTF8(static_cast<const char*>(bytes.getData()), int(bytes.getSize()));
    return read;
}
} // namespace talvek
