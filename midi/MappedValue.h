#pragma once
// The value a bound controller or note gives a parameter, without JUCE. The parameter is known
// by its kind (the number of choices, 2 for a switch, -1 an integer, 0 a float) and its current
// normalised value; an integer parameter also by its range, through two conversions the caller
// passes (plain = range.toPlain(normalised), normalised = range.toNormalised(plain)).
//
// An absolute controller picks a choice by where its value falls in 0..127 and sets anything
// else to value / 127; a note press steps a choice on, wrapping, and leaves other kinds alone. A
// relative controller moves by its steps: a choice or an integer by whole steps, a float by 1 %.

#include "midi/LearnValues.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace talvek
{
// The current step of a stepped parameter (kind >= 2) from its normalised value.
constexpr int currentStep(int paramKind, float normalised) noexcept
{
    const int last = paramKind - 1;
    const float s = normalised * float(last);
    return std::clamp(int(s + 0.5f), 0, last);
}

// The new normalised value, or none when the message changes nothing.
template <typename Range>
std::optional<float> mappedParamValue(int paramKind, float current, int keyKind, bool isController, int v,
                                      const Range& range)
{
    const bool stepped = paramKind >= 2;
    const int last = paramKind - 1;
    if (!isController || keyKind == kindAbsolute)
    {
        if (stepped)
        {
            const int step = isController ? std::min(paramKind * v / 128, last) : (currentStep(paramKind, current) + 1) % paramKind;
            return float(step) / float(last);
        }
        if (!isController)
            return std::nullopt; // a note has no place on a continuous range
        const float u = float(v) / 127.0f;
        if (paramKind == -1)
            return range.toNormalised(std::round(range.toPlain(u)));
        return u;
    }

    const int d = relativeDelta(keyKind, v);
    if (d == 0)
        return std::nullopt;
    if (stepped)
        return float(std::clamp(currentStep(paramKind, current) + d, 0, last)) / float(last);
    if (paramKind == -1)
        return std::clamp(range.toNormalised(std::round(range.toPlain(current)) + float(d)), 0.0f, 1.0f);
    return std::clamp(current + 0.01f * float(d), 0.0f, 1.0f);
}
} // namespace talvek
