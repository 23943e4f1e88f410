#pragma once
// What a controller's values say while it is being learned, and the small words that carry a
// learn between the audio thread and the message thread. No JUCE: plain rules on numbers.
//
// A knob sends values anywhere in 0..127; an encoder sends small steps around its rest value:
// 1..15 or 113..127 for a two's-complement encoder ("r2": 1 up, 127 down), 49..79 for one
// centred on 64 ("rb"). A first value that only a knob sends binds the controller as absolute at
// once; a first value an encoder could send waits as the candidate for the second: the same
// value again is an encoder turned the same way, anything else is a knob.

#include "midi/MappedCodes.h"

#include <cstdint>

namespace talvek
{
// Values an encoder could send: 1..15, 49..63, 65..79 and 113..127. The rest (0, 16..48, 64,
// 80..112) can only come from a knob or a button.
constexpr bool encoderLikeValue(int v) noexcept
{
    return (v >= 1 && v <= 15) || (v >= 49 && v <= 63) || (v >= 65 && v <= 79) || (v >= 113 && v <= 127);
}

// The kind a controller learns as from its first two values (the first encoder-like).
constexpr int encoderKind(int first, int second) noexcept
{
    if (second != first)
        return kindAbsolute;
    if ((second >= 1 && second <= 15) || (second >= 113 && second <= 127))
        return kindTwos;
    if (second >= 49 && second <= 79 && second != 64)
        return kindCentred;
    return kindAbsolute;
}

// The step a relative controller's value asks for; 0 = no change (and any absolute kind).
constexpr int relativeDelta(int kind, int v) noexcept
{
    if (kind == kindTwos)
        return v < 64 ? v : v - 128;
    if (kind == kindCentred)
        return v == 0 ? 0 : v - 64;
    return 0;
}

// The learn result word: kind | target << 2 | key << 11 (-1 = none).
constexpr int32_t learnResultWord(int kind, int target, int key) noexcept
{
    return int32_t(kind | target << 2 | key << 11);
}
constexpr int resultKind(int32_t word) noexcept
{
    return word & 3;
}
constexpr int resultTarget(int32_t word) noexcept
{
    return (word >> 2) & 511;
}
constexpr int resultKey(int32_t word) noexcept
{
    return word >> 11;
}

// The learn candidate word: key x 128 + the value it sent (-1 = none).
constexpr int32_t candidateWord(int key, int v) noexcept
{
    return int32_t(key * 128 + v);
}
constexpr int candidateKey(int32_t word) noexcept
{
    return word / 128;
}
constexpr int candidateValue(int32_t word) noexcept
{
    return word % 128;
}

// How long a candidate waits for its second value before it is taken as a knob, in ms.
constexpr uint32_t candidateWaitMs = 300;

// A controller used as a button: crossing 64 upwards presses it, downwards releases it; staying
// on one side is neither.
enum class Press
{
    none,
    pressed,
    released
};
constexpr Press controllerPress(int last, int v) noexcept
{
    if (v >= 64)
        return last < 64 ? Press::pressed : Press::none;
    return last >= 64 ? Press::released : Press::none;
}
} // namespace talvek
