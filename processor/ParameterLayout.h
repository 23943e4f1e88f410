#pragma once
// The 159 host parameters. Their order is their parameter index (MIDI-map target codes and the
// processor's kind table are indexed by it), so it is fixed: append nothing in the middle.

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace talvek
{
enum class ParamKind
{
    floating,
    integer,
    choice,
    toggle
};

enum class ParamText
{
    library,    // JUCE's default text for the kind
    hundredths, // floats: value x 100 without decimals ("35" for 0.35)
    signedInt   // integers: "+2", "0", "-1"
};

struct ParamDef
{
    juce::String id, name;
    ParamKind kind;
    float minValue, maxValue, defaultValue; // plain values; a choice's default is its index
    juce::StringArray labels;               // choices only
    ParamText text;
};

constexpr int numParams = 159;

// The layout as data, in index order (built once).
const std::vector<ParamDef>& parameterTable();

// The layout handed to the parameter tree.
juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

// The text functions of the float and signed-integer parameters.
juce::String hundredthsText(float value);
float hundredthsValue(const juce::String& text);
juce::String signedIntText(int value);

// Kind names as the host tools print them: "float", "int", "choice", "switch".
const char* kindName(ParamKind kind);
} // namespace talvek
