#pragma once
// The MIDI map's codes and their text forms: a source key (kind, channel and number joined by
// "|") and a target ("k:" parameter id, "a:" action name, "s:" slot), as MIDI learn reports
// them and the map object (state/MidiJson.h) joins them.
// The numbers themselves are in midi/MappedCodes.h.

#include <juce_core/juce_core.h>

#include "midi/MappedCodes.h"

#include <array>
#include <cstdint>
#include <functional>

namespace talvek
{
extern const char* const keyKinds[3];
extern const char* const actNames[numActions];

using MapCodes = std::array<int32_t, mapKeys>;
// Parameter id -> its index in the processor's parameter list, or -1.
using ParamLookup = std::function<int(const juce::String&)>;
// Parameter index -> its id, or the empty string beyond the list.
using ParamName = std::function<juce::String(int)>;

juce::String keyString(int key, int kind);
int targetCode(const juce::String& text, const ParamLookup& paramIndexOf);
juce::String targetString(int code, const ParamName& paramId);

// Key and kind of a key text, or false for anything malformed ("cc|0|5", "cc|1|128", ...).
bool parseKeyString(const juce::String& text, int& key, int& kind);

} // namespace talvek
