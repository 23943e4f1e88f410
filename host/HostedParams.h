#pragma once
// A built bundle's parameters by the ids the in-process processor gives them. The hosting
// classes name a parameter as its format does: the VST3 wrapper by a hash of the id, the LV2
// wrapper by a URI that ends in it.

#include <juce_audio_processors/juce_audio_processors.h>

// The parameter of a loaded bundle that carries the in-process parameter id, or null.
juce::AudioProcessorParameter* hostedParameter(juce::AudioProcessor& bundle, const juce::String& id);
