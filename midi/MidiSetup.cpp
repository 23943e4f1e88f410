/*
 * Keeps the parallel lists of input names and filter masks in step, storing only masks below 7.
 */
#include "midi/MidiSetup.h"

namespace talvek
{
void setInputMask(MidiSetup& s, const juce::String& name, int32_t mask)
{
    setInputMask(s.inputNames, s.inputMasks, name, mask);
}

void setInputMask(juce::StringArray& names, juce::Array<int32_t>& masks, const juce::String& name, int32_t maskIn)
{
    // Clamped before any comparison: 9 becomes 7 and removes the name, -1 is stored as 0.
    const int32_t mask = clampInputMask(maskIn);
    const int i = names.indexOf(name);
    if (i >= 0)
    {
        if (mask == maskAll)
        {
            names.remove(i);
            masks.remove(i);
        }
        else
            masks.set(i, mask);
    }
    else if (name.isNotEmpty() && mask < maskAll)
    {
        names.add(name);
        masks.add(mask);
    }
}

} // namespace talvek
