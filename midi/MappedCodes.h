#pragma once
// The numbers of the MIDI map, without JUCE: a source key, a target code and the key kind that
// together make a map code, as the audio thread reads them and the text forms (midi/MidiMap.h)
// spell them.
//
// Map key: number + 128 x (channel - 1), plus 2048 for notes. Map code: target code + 512 x
// key kind, -1 unmapped; actions (256 + action) and slots (320 + slot) always have kind 0.

#include <cstdint>

namespace talvek
{
constexpr int mapKeys = 4096;
constexpr int noteKeyBase = 2048;
constexpr int actionBase = 256;
constexpr int slotBase = 320;
constexpr int numActions = 16;
constexpr int numMappedSlots = 8;
constexpr int kindStride = 512;

enum KeyKind : int32_t
{
    kindAbsolute = 0, // "cc": absolute controller, and every note
    kindTwos = 1,     // "r2": relative, two's complement
    kindCentred = 2   // "rb": relative around 64
};

// The key of a controller or a note (channel 1..16, number 0..127).
constexpr int controllerKey(int channel, int number) noexcept
{
    return number + 128 * (channel - 1);
}
constexpr int noteKey(int channel, int number) noexcept
{
    return noteKeyBase + controllerKey(channel, number);
}

constexpr int mapCodeTarget(int code) noexcept
{
    return code % kindStride;
}
constexpr int mapCodeKind(int code) noexcept
{
    return code / kindStride;
}
constexpr bool isParameterTarget(int target) noexcept
{
    return target >= 0 && target < actionBase;
}
} // namespace talvek
