/*
 * Finds a loaded bundle's parameter by walking its list and comparing each hosted id with the
 * given id, put into the form its plug-in format uses; the first match wins.
 */
#include "host/HostedParams.h"

namespace
{
bool carries(const juce::AudioPluginInstance& bundle, const juce::String& hostedId, const juce::String& id)
{
    const auto& description = bundle.getPluginDescription();
    if (description.pluginFormatName == "VST3")
        // The plug-in wrapper's hash, in the form that keeps the top bit clear (JUCE's default).
        return hostedId == juce::String(juce::VST3ClientExtensions::convertJuceParameterId(id, true));
    // The colon belongs to the suffix, so the id "rate" does not match a parameter whose URI ends
    // in ":subrate".
    if (description.pluginFormatName == "LV2")
        return hostedId.endsWith(description.fileOrIdentifier + ":" + id);
    return hostedId == id;
}
} // namespace

juce::AudioProcessorParameter* hostedParameter(juce::AudioProcessor& bundle, const juce::String& id)
{
    auto* instance = dynamic_cast<juce::AudioPluginInstance*>(&bundle);
    if (instance == nullptr || id.isEmpty())
        return nullptr;
    for (auto* param : bundle.getParameters())
        if (auto* withId = dynamic_cast<juce::HostedAudioProcessorParameter*>(param))
            if (carries(*instance, withId->getParameterID(), id))
                return param;
    return nullptr;
}
