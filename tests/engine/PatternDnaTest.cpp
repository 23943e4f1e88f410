/*
 * Checks the seeded random generator, the latent table built from it and the knob and field
 * tables. The latent test recomputes each value on its own through drawAt, which jumps straight to
 * a numbered draw, so a changed draw order or stream seed shows up as a mismatch. Comparisons are
 * exact, with no tolerance.
 */
#include "engine/PatternDna.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace talvek;

namespace
{
// The draw n steps ahead of state s, computed from s + n * increment (the only state).
double drawAt(uint32_t seed, uint32_t n)
{
    // next() adds the increment before it mixes, so the start state sits n - 1 increments on: n =
    // 1 starts at the seed itself. Unsigned wraparound keeps this exact for large n.
    Mulberry32 g { seed + (n - 1u) * 0x6D2B79F5u };
    return g.next();
}
} // namespace

TEST(Mulberry32, KnownSequenceAndWrap)
{
    // Reference values of mulberry32 for seed 0 and for a state that wraps on the first step.
    Mulberry32 g { 0 };
    EXPECT_EQ(g.next(), 1144304738.0 / 4294967296.0);
    EXPECT_EQ(g.next(), 1416247.0 / 4294967296.0);
    Mulberry32 w { 0xFFFFFFFFu };
    double x = w.next();
    EXPECT_GE(x, 0.0);
    EXPECT_LT(x, 1.0);
    // The sum wraps modulo 2^32 to 0x6D2B79F4.
    EXPECT_EQ(w.state, 0xFFFFFFFFu + 0x6D2B79F5u);
}

TEST(Mulberry32, NeverReturnsOne)
{
    Mulberry32 g { 12345 };
    for (int i = 0; i < 100000; ++i)
        ASSERT_LE(g.next(), 4294967295.0 / 4294967296.0);
}

TEST(MakeLatents, EachFieldComesFromItsStreamAndDraw)
{
    for (uint32_t seed : { 0u, 1u, 13606u, 999999999u, 0xFFFFFFFFu })
    {
        const Latents l = makeLatents(seed);
        for (uint32_t k = 0; k < 32; ++k)
        {
            // Eight draws per step in step order: step 2, field 3 is draw 20.
            for (uint32_t f = 0; f < 8; ++f)
                ASSERT_EQ(l[k][int(f)], drawAt(seed, 8 * k + f + 1)) << seed << " " << k << " " << f;
            // Fields 8 to 10 use a separate stream, three draws per step, so they leave the first
            // stream's numbering alone.
            for (uint32_t f = 0; f < 3; ++f)
                ASSERT_EQ(l[k][int(8 + f)], drawAt(seed ^ 0x9E3779B9u, 3 * k + f + 1));
            for (uint32_t f = 0; f < 6; ++f)
                ASSERT_EQ(l[k][int(11 + f)], drawAt(seed ^ 0x85EBCA6Bu, 6 * k + f + 1));
        }
    }
}

TEST(MakeLatents, DeterministicAndSeedSensitive)
{
    EXPECT_EQ(makeLatents(42), makeLatents(42));
    EXPECT_NE(makeLatents(42), makeLatents(43));
}

TEST(Tables, NamesAndDefaults)
{
    EXPECT_STREQ(fieldNames[0], "on");
    EXPECT_STREQ(fieldNames[16], "sl2");
    EXPECT_EQ(fieldNames[17], nullptr);
    EXPECT_EQ(knobIndex("algo"), 0);
    EXPECT_EQ(knobIndex("dubSpread"), 29);
    EXPECT_EQ(knobIndex("nope"), -1);
    EXPECT_EQ(knobIndex(nullptr), -1);

    struct Case { const char* id; double value; };
    // Fractions are widened from float because double(0.65f) differs from 0.65 and the comparison
    // is exact.
    const Case cases[] = {
        { "root", 9 }, { "steps", 16 }, { "density", double(0.65f) }, { "gate", double(0.55f) },
        { "acid2Oct", 2 }, { "cell", 5 }, { "idiom", 1 }, { "bassStyle", 0 }, { "percOpen", double(0.25f) },
    };
    for (const auto& c : cases)
        EXPECT_EQ(defaultKnobs[knobIndex(c.id)], c.value) << c.id;
    for (int i = 0; i < numKnobs; ++i)
    {
        EXPECT_GE(defaultKnobs[i], knobRanges[i].min) << knobIds[i];
        EXPECT_LE(defaultKnobs[i], knobRanges[i].max) << knobIds[i];
    }
}
