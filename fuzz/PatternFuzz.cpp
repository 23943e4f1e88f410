// Fuzzes the pattern generator with any latents, knobs and overrides: it must not read outside
// its tables, must keep every step inside the ranges its readers rely on, and must give the same
// pattern for the same input.
#include "engine/Pattern.h"
#include "fuzz/FuzzInput.h"

#include <cstdlib>

namespace
{
void check(bool ok)
{
    if (!ok)
        std::abort();
}

void checkAcid(const talvek::AcidRow& row, int len, int scaleCount)
{
    for (int i = 0; i < talvek::numSteps; ++i)
    {
        const auto& s = row[size_t(i)];
        check(s.oct >= -1 && s.oct <= 1);
        check(s.note >= -3 && s.note <= scaleCount + 2);
        if (i >= len)
            check(s == talvek::AcidStep {});
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    const auto lat = talvek::fuzz::anyLatents(in);
    const auto knobs = talvek::fuzz::anyKnobs(in);
    const auto ovr = talvek::fuzz::anyOverrides(in);
    const bool withOverrides = in.ConsumeBool();

    const auto p = talvek::computePattern(lat, knobs, withOverrides ? &ovr : nullptr);
    check(p.len >= 1 && p.len <= talvek::numSteps);
    check(p.dubLen >= 1 && p.dubLen <= talvek::numSteps);
    check(p.scaleCount >= 1 && p.scaleCount <= 7);
    checkAcid(p.acid, p.len, p.scaleCount);
    checkAcid(p.acid2, p.len, p.scaleCount);
    for (int i = 0; i < talvek::numSteps; ++i)
    {
        const auto& d = p.dub[size_t(i)];
        // Chord roots and a following sub bass are scale indices 0..6, also in five-note scales
        // (the players wrap them an octave up).
        check(d.move >= 0 && d.move <= 6 && d.spreadOct >= -1 && d.spreadOct <= 2);
        const auto& b = p.bass[size_t(i)];
        check(b.len >= 1 && b.len <= talvek::numSteps && b.degree >= 0 && b.degree <= 6);
        check(b.alt == 0 || b.alt == 1);
        check(p.perc[size_t(i)].hat >= 0 && p.perc[size_t(i)].hat <= 2);
    }
    check(talvek::computePattern(lat, knobs, withOverrides ? &ovr : nullptr) == p);
    return 0;
}
