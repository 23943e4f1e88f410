#pragma once
// Which addresses the online services of an instance use. The build fixes them (CMake cache
// settings TALVEK_SITE_ROOT and TALVEK_PING_URL, both empty unless set); only an instance that
// one of the plug-in wrappers or the standalone app made goes online. talvek-host and the
// tests make instances with JUCE's wrapper type set but not through a wrapper, and get none.

#include "state/OnlineServices.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace talvek
{
// The addresses this build was configured with.
ServiceSettings builtServiceSettings();

// The settings for an instance of wrapperType made while loadedAs was the wrapper that loads
// the library (juce::PluginHostType::getPluginLoadedAs()): built for a VST3, LV2 or standalone
// instance that its own wrapper made, empty for every other.
ServiceSettings serviceSettingsFor(juce::AudioProcessor::WrapperType wrapperType,
                                   juce::AudioProcessor::WrapperType loadedAs, const ServiceSettings& built);

// The usage ping's "f": "vst3", "lv2", "app" for the standalone app; "" for any other.
juce::String pingFormat(juce::AudioProcessor::WrapperType wrapperType);
} // namespace talvek
