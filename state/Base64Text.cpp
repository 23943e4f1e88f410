/*
 * Tests the length and the place of any "=" before JUCE decodes, and fills out last, once
 * everything has passed.
 */
#include "state/Base64Text.h"

namespace talvek
{
bool decodeBase64(const juce::String& text, juce::MemoryBlock& out)
{
    out.reset();
    const int length = text.length();
    if (length % 4 != 0)
        return false;
    const int fill = text.indexOfChar('=');
    if (fill >= 0)
    {
        // At most two fill characters fit: in 8 characters the first "=" may stand at index 6 or
        // 7.
        if (fill < length - 2)
            return false;
        for (int i = fill; i < length; ++i)
            if (text[i] != '=')
                return false;
    }
    // Decoded aside, so bytes written before a failure never reach out.
    juce::MemoryOutputStream bytes;
    if (!juce::Base64::convertFromBase64(bytes, text))
        return false;
    out.replaceAll(bytes.getData(), bytes.getDataSize());
    return true;
}
} // namespace talvek
