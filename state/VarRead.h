#pragma once
// Reading numbers from JSON-like values the way every reader of the instrument does: the class
// library's conversion (a string's leading number, a bool as 0/1, arrays and objects as 0), but
// without undefined conversions: a non-finite number counts as absent and integers saturate.

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace talvek
{
// JUCE's text-to-number reader accumulates a decimal exponent in an int, which more than nine
// significant exponent digits overflow. Whether text's leading number stays within that.
inline bool juceReadsExponent(const juce::String& text)
{
    auto p = text.getCharPointer().findEndOfWhitespace();
    if (*p == '-' || *p == '+')
        ++p;
    while ((*p >= '0' && *p <= '9') || *p == '.')
        ++p;
    if (*p != 'e' && *p != 'E')
        return true;
    ++p;
    if (*p == '-' || *p == '+')
        ++p;
    while (*p == '0')
        ++p;
    int significant = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        ++significant;
    return significant <= 9;
}

// A text's leading number as JUCE reads it; an exponent past its reader is zero when negative
// (or when the digits before it are all zeros) and an infinity of the number's sign otherwise.
inline double textNumber(const juce::String& text)
{
    if (juceReadsExponent(text))
        return text.getDoubleValue();
    auto p = text.getCharPointer().findEndOfWhitespace();
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    bool zero = true;
    for (; (*p >= '0' && *p <= '9') || *p == '.'; ++p)
        zero = zero && (*p == '0' || *p == '.');
    ++p; // the exponent's letter
    const double magnitude = zero || *p == '-' ? 0.0 : std::numeric_limits<double>::infinity();
    return negative ? -magnitude : magnitude;
}

// The value as a finite number, or nothing when it is void or not finite.
inline std::optional<double> finiteNumber(const juce::var& v)
{
    if (v.isVoid() || v.isUndefined())
        return std::nullopt;
    const double d = v.isString() ? textNumber(v.toString()) : double(v);
    if (!std::isfinite(d))
        return std::nullopt;
    return d;
}

// Truncated toward zero and saturated to the 32-bit range; fallback when absent or not finite.
inline int32_t varInt(const juce::var& v, int32_t fallback = 0)
{
    const auto d = finiteNumber(v);
    if (!d)
        return fallback;
    const double t = std::trunc(*d);
    if (t >= 2147483647.0)
        return 2147483647;
    if (t <= -2147483648.0)
        return int32_t(-2147483647 - 1);
    return int32_t(t);
}

inline int32_t varIntClamped(const juce::var& v, int32_t lo, int32_t hi, int32_t fallback)
{
    return juce::jlimit(lo, hi, varInt(v, fallback));
}

// A seed: truncated toward zero and taken modulo 2^32; fallback when absent or not finite.
inline uint32_t varSeed(const juce::var& v, uint32_t fallback = 0)
{
    const auto d = finiteNumber(v);
    if (!d)
        return fallback;
    double m = std::fmod(std::trunc(*d), 4294967296.0);
    if (m < 0.0)
        m += 4294967296.0;
    return uint32_t(m);
}

// A single-precision number; fallback when absent, not finite or beyond the float range.
inline float varFloat(const juce::var& v, float fallback)
{
    const auto d = finiteNumber(v);
    if (!d || std::abs(*d) > 3.4028234663852886e38)
        return fallback;
    return float(*d);
}

// A single-precision number whose magnitude beyond the float range saturates to the largest
// float of its sign; fallback when absent or not finite.
inline float varFloatSaturated(const juce::var& v, float fallback = 0.0f)
{
    const auto d = finiteNumber(v);
    if (!d)
        return fallback;
    constexpr double most = std::numeric_limits<float>::max();
    return float(std::clamp(*d, -most, most));
}

// A JSON object (JUCE also counts arrays as objects).
inline bool isJsonObject(const juce::var& v)
{
    return v.getDynamicObject() != nullptr && !v.isArray();
}

// Entry i of an array value, void when v is no array or i is beyond it.
inline juce::var entry(const juce::var& v, int i)
{
    if (const auto* a = v.getArray())
        if (i >= 0 && i < a->size())
            return a->getReference(i);
    return {};
}

inline int arraySize(const juce::var& v)
{
    const auto* a = v.getArray();
    return a != nullptr ? a->size() : -1;
}
} // namespace talvek
