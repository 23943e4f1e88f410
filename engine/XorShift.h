#pragma once
// The xorshift32 step (shifts 13, 17, 5) shared by the drum module and the sound's noise and
// chance sources. The state must never be 0.

#include <cstdint>

namespace talvek
{
constexpr uint32_t xorshift32(uint32_t x) noexcept
{
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
}
} // namespace talvek
