// The line-by-line builder against the whole generator: after an edit of any one field, the
// lines it rebuilds must make exactly the pattern computePattern makes from the edited latents.
// A line that reads a field the builder does not route to it (the sub's hat and rim gates, the
// sub following the chord moves) shows here as a stale row.
#include "engine/Pattern.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace talvek;

namespace
{
struct Case
{
    const char* name;
    std::vector<std::pair<int, double>> knobs;
    bool overrides;
};

const Case cases[] = {
    { "default", {}, false },
    { "walk, rotated, own chord length", { { kAlgo, 1 }, { kSteps, 32 }, { kAcidOffset, 5 }, { kDubOffset, 3 }, { kDubSteps, 12 } }, true },
    { "arp, spread, sub follows, gen sub", { { kAlgo, 2 }, { kDubSpread, 3 }, { kSubFollow, 1 }, { kBassStyle, 4 }, { kBassDensity, 0.9 } }, false },
    { "call, pedal sub, offbeat feel", { { kAlgo, 3 }, { kBassStyle, 0 }, { kBassDensity, 1 }, { kFeel, 1 }, { kDubSteps, 24 } }, true },
    { "motif, psy sub, open hats", { { kAlgo, 4 }, { kCell, 3 }, { kBassStyle, 5 }, { kPercDensity, 1 }, { kPercOpen, 1 }, { kColor, 1 } }, false },
};

TEST(PatternBuilder, RebuildingTheLinesOfAnEditedFieldGivesTheWholePattern)
{
    Overrides ov {};
    ov.acid[2] = 1, ov.acid[7] = -1, ov.acc[2] = 1, ov.dub[0] = -1, ov.dub[9] = 1;
    Mulberry32 rng { 5150 };
    for (const Case& c : cases)
    {
        Knobs k = defaultKnobs;
        for (const auto& [i, v] : c.knobs)
            k[i] = v;
        const Overrides* o = c.overrides ? &ov : nullptr;
        const PatternBuilder builder(k, o);
        Latents lat = makeLatents(31337);
        Pattern p = builder.build(lat);
        ASSERT_EQ(p, computePattern(lat, k, o)) << c.name;
        // Every field at steps early, late and at segment starts; each edit builds on the last.
        for (int f = 0; f < numFields; ++f)
            for (int step : { 0, 1, 8, 13, 16, 23, 31 })
            {
                lat[size_t(step)][f] = rng.next();
                builder.rebuild(lat, f, p);
                ASSERT_EQ(p, computePattern(lat, k, o)) << c.name << ", field " << fieldNames[f] << ", step " << step;
            }
    }
}
} // namespace
