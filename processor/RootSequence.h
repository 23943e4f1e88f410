#pragma once
// The root sequence: eight roots (-1 empty, else 0..11) that step playback walks through bar by
// bar. Written by the page and a state load, read by the audio thread one entry at a time.

#include <array>
#include <atomic>
#include <cstdint>

namespace talvek
{
struct RootSequence
{
    RootSequence() noexcept
    {
        for (auto& r : rootSeq)
            r.store(-1);
    }

    std::array<std::atomic<int32_t>, 8> rootSeq;
};
} // namespace talvek
