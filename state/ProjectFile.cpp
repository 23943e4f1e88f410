#include "state/ProjectFile.h"

#include "state/FileRead.h"
#include "state/FileWrite.h"
#include "state/JsonText.h"

namespace talvek
{
juce::String projectToText(const juce::var& project)
{
    return toJsonText(project);
}

juce::Result writeProjectFile(const juce::File& file, const juce::var& project)
{
    const juce::String text = projectToText(project);
    return writeFileSafely(file, text.toRawUTF8(), text.getNumBytesAsUTF8());
}

juce::var parseProjectText(const void* data, size_t size)
{
    if (data == nullptr || size > maxTextBytes)
        return {};
    const auto* text = static_cast<const char*>(data);
    if (size >= 3 && juce::CharPointer_UTF8::isByteOrderMark(text))
    {
        text += 3;
        size -= 3;
    }
    if (!juce::CharPointer_UTF8::isValidString(text, int(size)))
        return {};
    return parseJson(juce::String::fromUTF8(text, int(size)));
}

juce::var readProjectFile(const juce::File& file)
{
    juce::MemoryBlock block;
    if (!readFileWithin(file, maxTextBytes, block))
        return {};
    return parseProjectText(block.getData(), block.getSize());
}
} // namespace talvek
