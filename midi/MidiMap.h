#pragma once
// The MIDI map's codes and their text forms: a source key (kind, channel and number joined by
// "|") and a target ("k:" parameter id, "a:" action name, "s:" slot), as MIDI learn reports
// them and the map object (state/MidiJson.h) joins them.
//
// Map key: number + 128 x (channel - 1), plus 2048 for notes. Map code: target code + 512 x
// key kind, -1 unmapped; actions (256 + action) and slots (320 + slot) always have kind 0.

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <functional>

namespace talvek
{
constexpr int mapKeys = 4096;
constexpr int noteKeyBase = 2048;
constexpr int actionBase = 256;
constexpr int slotBase = 320;
constexpr int numActions = 16;
constexpr int kindStride = 512;

enum KeyKind : int32_t
{
    kindAbsolute = 0, // "cc": absolute controller, and every note
    kindTwos = 1,     // "r2": relative, two's complement
    kindCentred = 2   // "rb": relative around 64
};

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
