#pragma once
// The live MIDI map: one map code per map key (-1 unmapped), the counter that tells the page the
// map changed, and what the last completed learn bound (for the page's message). The audio
// thread reads single entries while the message thread or a state load writes them one at a
// time, so every entry is an atomic of its own.

#include "midi/MidiMap.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace talvek
{
struct MapState
{
    MapState() noexcept
    {
        for (auto& code : midiMap)
            code.store(-1);
    }

    std::array<std::atomic<int32_t>, mapKeys> midiMap;
    std::atomic<int32_t> mapRevision { 0 }; // bumped on every change of midiMap
    // Bumped on every completed learn, before mapRevision, so a reader that takes the counter
    // first and then the revision never pairs a new map with an old learn.
    std::atomic<int32_t> learnCounter { 0 };
    juce::String lastLearned; // "target|key" of the last completed learn; message thread only
};
} // namespace talvek
