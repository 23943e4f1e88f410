#pragma once
// The drum machine's persistent form (the live lanes and the drum data of the eight pattern
// slots) as JSON-like values and back.
//
// Reading goes through plain records first, so a caller can validate everything before it
// changes anything, and then apply the record in one go.

#include <juce_core/juce_core.h>

#include "engine/Beat.h"

#include <array>

namespace talvek
{
// Everything the beat state object carries, as the module and slot records will hold it.
struct BeatImage
{
    std::array<int32_t, numBeatLanes> len {};
    std::array<uint32_t, numBeatLanes> seeds {};
    std::array<int32_t, numBeatCells> edits {};
    std::array<float, numBeatCells> lat {};
    std::array<int32_t, numBeatCells> cond {};
    std::array<int32_t, numBeatCells> rat {};
    int32_t mute = 0;
    int32_t drift = 0;
    std::array<BeatSlot, 8> slots {};

    bool operator==(const BeatImage&) const = default;
};

using BeatSlots = std::array<BeatSlot, 8>;

juce::var beatSlotToVar(const BeatSlot& s);
// The record a slot object gives; a cleared record (not filled) unless it holds at least five
// lanes of data.
BeatSlot beatSlotFromVar(const juce::var& v);

// The beat state object of the live module and the given slot records.
juce::var beatStateToVar(const mod::Beat& beat, const BeatSlots& slots);
// A value that is not an object reads as if every key were absent (the default module).
BeatImage beatImageFromVar(const juce::var& v);
// The live half of an image into the module, one atomic at a time; the hold mask is cleared.
void applyBeatLanes(mod::Beat& beat, const BeatImage& image) noexcept;

} // namespace talvek
