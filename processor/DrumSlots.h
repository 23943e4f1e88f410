#pragma once
// The drum data kept beside each pattern slot, and the slot the drum module last loaded from.
// Guarded by the engine lock, like the pattern slots they belong to.

#include "engine/Beat.h"

#include <array>
#include <cstdint>

namespace talvek
{
struct DrumSlots
{
    std::array<BeatSlot, 8> beatSlots {};
    int32_t currentBeatSlot = -1; // -1: none
};
} // namespace talvek
