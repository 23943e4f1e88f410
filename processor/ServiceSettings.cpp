/*
 * Turns the two address macros into a settings record and hands it only to an instance whose
 * wrapper type equals the one that loaded the library and has a name in pingFormat.
 */
#include "processor/ServiceSettings.h"

// Defined for this file alone (cmake/services.cmake), so changing an address rebuilds one file.
#ifndef TALVEK_SITE_ROOT
#define TALVEK_SITE_ROOT ""
#endif
#ifndef TALVEK_PING_URL
#define TALVEK_PING_URL ""
#endif

namespace talvek
{
ServiceSettings builtServiceSettings()
{
    return { juce::String::fromUTF8(TALVEK_SITE_ROOT), juce::String::fromUTF8(TALVEK_PING_URL) };
}

ServiceSettings serviceSettingsFor(juce::AudioProcessor::WrapperType wrapperType,
                                   juce::AudioProcessor::WrapperType loadedAs, const ServiceSettings& built)
{
    if (wrapperType != loadedAs || pingFormat(wrapperType).isEmpty())
        return {};
    return built;
}

juce::String pingFormat(juce::AudioProcessor::WrapperType wrapperType)
{
    using P = juce::AudioProcessor;
    switch (wrapperType)
    {
    case P::wrapperType_VST3: return "vst3";
    case P::wrapperType_LV2: return "lv2";
    case P::wrapperType_Standalone: return "app";
    // serviceSettingsFor takes an empty name as a refusal, so naming another wrapper here also
    // lets it have the addresses.
    default: break;
    }
    return {};
}
} // namespace talvek
