#pragma once
// Shared set-up for the engine tests: an engine seeded the way the processor seeds it, and
// small readers of the resulting music.

#include "engine/Engine.h"

#include <cstdint>

namespace talvek::test
{
inline Engine seededEngine(uint32_t rngState, uint32_t seed, const Knobs& knobs = defaultKnobs)
{
    Engine e;
    e.rng = rngState;
    e.regen(seed, knobs);
    return e;
}

inline Pattern playing(const Engine& e, const Knobs& knobs = defaultKnobs)
{
    return computePattern(e.lat, knobs, &e.ovr);
}

// rng after n draws from state s.
inline uint32_t rngAfter(uint32_t s, uint32_t n) { return s + n * 0x6D2B79F5u; }

inline int64_t genSum(const Engine& e)
{
    int64_t sum = 0;
    for (int32_t g : e.gen)
        sum += g;
    return sum;
}

// Bit f set when field f of any step differs between a and b.
inline uint32_t changedFields(const Latents& a, const Latents& b)
{
    uint32_t mask = 0;
    for (int i = 0; i < numSteps; ++i)
        for (int f = 0; f < numFields; ++f)
            if (a[i][f] != b[i][f])
                mask |= 1u << f;
    return mask;
}

// Bit i set when any field of step i differs between a and b.
inline uint32_t changedSteps(const Latents& a, const Latents& b)
{
    uint32_t mask = 0;
    for (int i = 0; i < numSteps; ++i)
        if (a[i] != b[i])
            mask |= 1u << i;
    return mask;
}

// The bits of a step mask at n and above.
inline uint32_t stepsFrom(uint32_t mask, int n) { return n >= 32 ? 0u : mask >> n; }

// An override record with every row filled, so clearing shows.
inline Overrides fullOverrides()
{
    Overrides o;
    o.acid.fill(1);
    o.dub.fill(-1);
    o.acc.fill(1);
    o.cond.fill(2);
    o.condDub.fill(3);
    return o;
}
} // namespace talvek::test
