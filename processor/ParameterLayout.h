#pragma once
// The host parameters as the parameter tree holds them, made from the parameter table
// (processor/ParameterTable.h), and the text functions some of them print with.

#include <juce_audio_processors/juce_audio_processors.h>

namespace talvek
{
// The layout handed to the parameter tree: one parameter per table row, in row order.
juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

// The text functions of the float and signed-integer parameters.
juce::String hundredthsText(float value);
float hundredthsValue(const juce::String& text);
juce::String signedIntText(int value);
} // namespace talvek
