#include "midi/MidiSetup.h"

namespace talvek
{
void setInputMask(MidiSetup& s, const juce::String& name, int32_t maskIn)
{
    const int32_t mask = clampInputMask(maskIn);
    const int i = s.inputNames.indexOf(name);
    if (i >= 0)
    {
        if (mask == maskAll)
        {
            s.inputNames.remove(i);
            s.inputMasks.remove(i);
        }
        else
            s.inputMasks.set(i, mask);
    }
    else if (name.isNotEmpty() && mask < maskAll)
    {
        s.inputNames.add(name);
        s.inputMasks.add(mask);
    }
}

} // namespace talvek
