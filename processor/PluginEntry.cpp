// JUCE's format wrappers (VST3, LV2, Standalone) create each instance through this function.
#include "processor/TalvekProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TalvekProcessor();
}
