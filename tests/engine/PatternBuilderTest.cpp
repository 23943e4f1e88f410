// The builder against the whole generator: after an edit of any one latent, the steps it
// rebuilds must make exactly the pattern computePattern makes from the edited latents. A step
// that reads a latent the builder does not route to it (the sub's hat and rim gates, the sub
// following the chord moves, a walk carrying its notes on) shows here as a stale step, and a
// step it changes without reporting it (which mutation's and drift's comparisons would then
// skip) as a difference outside the reported steps.
#include "engine/Pattern.h"

#include <gtest/gtest.h>

#include <string>

#include <cmath>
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
    { "pulse, no idiom, rotated, bar-long chord segments", { { kIdiom, 0 }, { kSteps, 24 }, { kAcidOffset, 7 }, { kDubOffset, 5 }, { kDubSteps, 20 }, { kDubSpread, 2 } }, true },
    { "walk, one step", { { kAlgo, 1 }, { kSteps, 1 } }, false },
    { "arp, two steps, offbeat feel", { { kAlgo, 2 }, { kSteps, 2 }, { kFeel, 1 } }, true },
    { "motif, long cell, pedal sub follows", { { kAlgo, 4 }, { kCell, 8 }, { kSteps, 32 }, { kBassStyle, 0 }, { kBassDensity, 0.6 }, { kDubSteps, 32 }, { kSubFollow, 1 } }, true },
    { "call, five steps, roll sub", { { kAlgo, 3 }, { kSteps, 5 }, { kBassStyle, 2 }, { kBassDensity, 0.7 } }, true },
    { "pulse, sub follows the moves", { { kColor, 1 }, { kSubFollow, 1 }, { kBassStyle, 1 }, { kBassDensity, 0.8 }, { kDubOffset, 2 } }, false },
    { "walk, everything on, wide", { { kAlgo, 1 }, { kDensity, 1 }, { kColor, 1 }, { kRange, 1 }, { kAccent, 1 }, { kSlide, 1 }, { kSteps, 32 }, { kAcid2Density, 1 } }, false },
};

Knobs knobsOf(const Case& c)
{
    Knobs k = defaultKnobs;
    for (const auto& [i, v] : c.knobs)
        k[i] = v;
    return k;
}

Overrides handEdits()
{
    Overrides ov {};
    ov.acid[2] = 1, ov.acid[7] = -1, ov.acc[2] = 1, ov.dub[0] = -1, ov.dub[9] = 1;
    return ov;
}

// Steps of row b that differ from row a outside the steps in mask, as a bit mask.
template <typename Row>
uint32_t unreported(const Row& a, const Row& b, uint32_t mask)
{
    uint32_t out = 0;
    for (size_t i = 0; i < a.size(); ++i)
        if ((mask >> i & 1u) == 0 && !(a[i] == b[i]))
            out |= 1u << i;
    return out;
}

TEST(PatternBuilder, BuildingSomeLinesGivesThoseLinesOfTheWholePattern)
{
    const Overrides ov = handEdits();
    const Latents lat = makeLatents(3);
    bool followedAMove = false; // the fixture must have a sub that follows a chord move
    for (const Case& c : cases)
    {
        const Knobs k = knobsOf(c);
        const Overrides* o = c.overrides ? &ov : nullptr;
        const PatternBuilder builder(k, o);
        const Pattern whole = computePattern(lat, k, o);
        ASSERT_EQ(builder.build(lat), whole) << c.name;
        const Pattern acid = builder.build(lat, PatternBuilder::lineAcid | PatternBuilder::linePerc);
        EXPECT_TRUE(acid.acid == whole.acid && acid.perc == whole.perc) << c.name;
        EXPECT_EQ(acid.acid2, AcidRow {}) << c.name;
        // The sub alone still follows the chord moves when it is set to.
        EXPECT_EQ(builder.build(lat, PatternBuilder::lineSub).bass, whole.bass) << c.name;
        EXPECT_EQ(builder.build(lat, PatternBuilder::lineAcid2 | PatternBuilder::lineChords).dub, whole.dub) << c.name;
        for (int i = 0; i < whole.dubLen; ++i)
            followedAMove = followedAMove || (k[kSubFollow] != 0 && whole.bass[size_t(i)].degree != 0);
    }
    EXPECT_TRUE(followedAMove);
}
} // namespace

TEST(PatternBuilder, RebuildingTheStepsOfAnEditedLatentGivesTheWholePatternAndReportsEveryChange)
{
    const Overrides ov = handEdits();
    Mulberry32 rng { 2718 };
    // Mostly fresh draws (gates and notes flip often), and the edges a latent can hold.
    const double edges[] = { 0.0, latentMax, std::nan("") };
    int edit = 0;
    constexpr uint32_t mutationLines = PatternBuilder::lineAcid | PatternBuilder::lineChords;
    constexpr uint32_t driftLines = mutationLines | PatternBuilder::lineAcid2 | PatternBuilder::lineSub;
    for (const Case& c : cases)
    {
        const Knobs k = knobsOf(c);
        const Overrides* o = c.overrides ? &ov : nullptr;
        const PatternBuilder builder(k, o);
        Latents lat = makeLatents(4711);
        Pattern p = builder.build(lat);
        ASSERT_EQ(p, computePattern(lat, k, o)) << c.name;
        Pattern mutation = p, drift = p; // kept up to date in the lines those callers compare
        Pattern sub = p;                 // the sub alone, bringing the chords it follows
        // Every field at every step, each edit building on the last; then the same again, so
        // edits land on rows that earlier edits have changed.
        for (int round = 0; round < 2; ++round)
            for (int f = 0; f < numFields; ++f)
                for (int step = 0; step < numSteps; ++step)
                {
                    ++edit;
                    lat[size_t(step)][f] = edit % 23 == 0 ? edges[size_t(edit / 23 % 3)] : rng.next();
                    const Pattern was = p;
                    const PatternBuilder::Changes ch = builder.rebuildStep(lat, step, f, p);
                    builder.rebuildStep(lat, step, f, mutation, mutationLines);
                    builder.rebuildStep(lat, step, f, drift, driftLines);
                    builder.rebuildStep(lat, step, f, sub, PatternBuilder::lineSub);
                    const Pattern whole = computePattern(lat, k, o);
                    const auto where = [&] {
                        return std::string(c.name) + ", field " + fieldNames[f] + ", step " + std::to_string(step);
                    };
                    ASSERT_EQ(p, whole) << where();
                    EXPECT_EQ(unreported(was.acid, p.acid, ch.acid), 0u) << where();
                    EXPECT_EQ(unreported(was.acid2, p.acid2, ch.acid2), 0u) << where();
                    EXPECT_EQ(unreported(was.perc, p.perc, ch.perc), 0u) << where();
                    EXPECT_EQ(unreported(was.dub, p.dub, ch.dub), 0u) << where();
                    EXPECT_EQ(unreported(was.bass, p.bass, ch.bass), 0u) << where();
                    ASSERT_TRUE(mutation.acid == whole.acid && mutation.dub == whole.dub) << "mutation lines, " << where();
                    ASSERT_TRUE(drift.acid == whole.acid && drift.acid2 == whole.acid2 && drift.dub == whole.dub
                                && drift.bass == whole.bass)
                        << "drift lines, " << where();
                    ASSERT_EQ(sub.bass, whole.bass) << "sub alone, " << where();
                }
    }
}
