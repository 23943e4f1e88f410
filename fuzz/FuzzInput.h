#pragma once
// Turns a fuzzer's bytes into the engine's records: any double (NaN, infinities and huge values
// included, as files read unclamped can carry), any override byte.

#include <fuzzer/FuzzedDataProvider.h>

#include "engine/PatternDna.h"

#include <cstring>

namespace talvek::fuzz
{
inline double anyDouble(FuzzedDataProvider& in)
{
    // Mostly values near the ranges, sometimes any bit pattern.
    if (in.ConsumeBool())
        return in.ConsumeFloatingPointInRange(-2.0, 40.0);
    const auto bits = in.ConsumeIntegral<uint64_t>();
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

inline Knobs anyKnobs(FuzzedDataProvider& in)
{
    Knobs k = defaultKnobs;
    for (int i = 0; i < numKnobs; ++i)
        if (in.ConsumeBool())
            k[i] = anyDouble(in);
    return k;
}

inline Latents anyLatents(FuzzedDataProvider& in)
{
    Latents lat = makeLatents(in.ConsumeIntegral<uint32_t>());
    const int edits = in.ConsumeIntegralInRange(0, 64);
    for (int e = 0; e < edits; ++e)
    {
        const int s = in.ConsumeIntegralInRange(0, numSteps - 1);
        const int f = in.ConsumeIntegralInRange(0, numFields - 1);
        lat[size_t(s)][f] = anyDouble(in);
    }
    return lat;
}

inline Overrides anyOverrides(FuzzedDataProvider& in)
{
    Overrides o {};
    for (auto* row : { &o.acid, &o.dub, &o.acc, &o.cond, &o.condDub })
        for (auto& v : *row)
            v = in.ConsumeIntegral<int8_t>();
    return o;
}
} // namespace talvek::fuzz
