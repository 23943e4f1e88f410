/*
 * Turns project objects into file text and back. Both writers end in writeFileSafely, while
 * reading goes through parseProjectText, which refuses bad input in steps (size, encoding, then
 * JSON) and answers each refusal with void.
 */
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

juce::Result writeProjectText(const juce::File& file, const juce::String& text)
{
    // Byte by byte: CR LF, a lone CR and a lone LF each become one CR LF (UTF-8 never uses
    // these bytes inside a character).
    const char* in = text.toRawUTF8();
    const size_t size = text.getNumBytesAsUTF8();
    juce::MemoryOutputStream out(size + size / 16 + 16);
    for (size_t i = 0; i < size; ++i)
    {
        if (in[i] == '\r' || in[i] == '\n')
        {
            // Steps over the LF of a pair so that it isn't counted as a second line end: CR LF CR
            // gives two line ends, not three.
            if (in[i] == '\r' && i + 1 < size && in[i + 1] == '\n')
                ++i;
            out.write("\r\n", 2);
        }
        else
            out.writeByte(in[i]);
    }
    return writeFileSafely(file, out.getData(), out.getDataSize());
}

juce::var parseProjectText(const void* data, size_t size)
{
    if (data == nullptr || size > maxTextBytes)
        return {};
    const auto* text = static_cast<const char*>(data);
    // The size is tested first because the mark check reads three bytes.
    if (size >= 3 && juce::CharPointer_UTF8::isByteOrderMark(text))
    {
        text += 3;
        size -= 3;
    }
    // Checked before the conversion, so damaged bytes give void instead of altered text.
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
