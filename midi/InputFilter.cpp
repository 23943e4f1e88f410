/*
 * Turns a status byte into a filter bit, then finds the source by name and tests that bit in the
 * mask at the same index.
 */
#include "midi/InputFilter.h"

namespace talvek
{
int32_t inputMaskBit(juce::uint8 status) noexcept
{
    if (status >= 0x80 && status <= 0xaf)
        return inputPassesNotes;
    if (status >= 0xb0 && status <= 0xbf)
        return inputPassesControllers;
    if (status == 0xf8 || status == 0xfa || status == 0xfb || status == 0xfc)
        return inputPassesClock;
    return 0;
}

bool inputPasses(const juce::String& source, const juce::uint8* data, int size, const juce::StringArray& names,
                 const juce::Array<int32_t>& masks) noexcept
{
    if (data == nullptr || size < 1)
        return true;
    const int32_t bit = inputMaskBit(data[0]);
    if (bit == 0)
        return true;
    // A name with no mask at its index, as when masks is the shorter list, passes.
    const int i = names.indexOf(source);
    if (i < 0 || i >= masks.size())
        return true;
    return (masks.getUnchecked(i) & bit) != 0;
}
} // namespace talvek
