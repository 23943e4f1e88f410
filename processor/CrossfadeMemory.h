#pragma once
// What the timer's slot crossfade last applied: the position and both slots (-1 before the first
// tick). A state load writes it from the host's thread, so each value is an atomic.

#include <atomic>
#include <cstdint>

namespace talvek
{
struct CrossfadeMemory
{
    std::atomic<float> lastXfade { -1.0f };
    std::atomic<int32_t> lastXfadeA { -1 }, lastXfadeB { -1 };
};
} // namespace talvek
