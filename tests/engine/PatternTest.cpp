#include "engine/Pattern.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <utility>

using namespace talvek;

namespace
{
using KnobSet = std::initializer_list<std::pair<KnobIndex, double>>;

Knobs knobsWith(KnobSet set)
{
    Knobs k = defaultKnobs;
    for (const auto& [i, v] : set)
        k[i] = v;
    return k;
}

// Every step holds the same value in each listed field; the rest take `rest`.
Latents flatLatents(std::initializer_list<std::pair<Field, double>> set, double rest = 0.5)
{
    Latents l {};
    for (auto& step : l)
    {
        step.v.fill(rest);
        for (const auto& [f, v] : set)
            step[f] = v;
    }
    return l;
}

// Bit n set when step n of the row is on.
template <typename Row, typename Pred>
uint32_t mask(const Row& row, int len, Pred on)
{
    uint32_t m = 0;
    for (int n = 0; n < len; ++n)
        if (on(row[size_t(n)]))
            m |= 1u << n;
    return m;
}

uint32_t bits(std::initializer_list<int> steps)
{
    uint32_t m = 0;
    for (int s : steps)
        m |= 1u << s;
    return m;
}

uint32_t acidMask(const Pattern& p) { return mask(p.acid, p.len, [](const AcidStep& s) { return s.on; }); }

// A spread of knob records that exercises every algorithm, feel, style and offset.
Knobs variedKnobs(uint32_t seed)
{
    Mulberry32 g { seed * 7919u + 1u };
    Knobs k {};
    for (int i = 0; i < numKnobs; ++i)
    {
        const auto& r = knobRanges[i];
        double v = r.min + g.next() * (r.max - r.min);
        k[i] = r.integral ? std::floor(v + 0.5) : v;
    }
    return k;
}
} // namespace

TEST(PatternSetup, LengthsScaleAndRotationFromKnobs)
{
    struct Case
    {
        double steps, dubSteps, scale;
        int len, dubLen, scaleCount;
    };
    const Case cases[] = {
        { 16, 0, 0, 16, 16, 7 },    // chord row follows "steps"
        { 16, 24, 6, 16, 24, 5 },   // its own length; pentatonic has 5 notes
        { 1, 0, 3, 1, 1, 7 },
        { 32, 32, 5, 32, 32, 7 },
        { 12.49, 7.5, 2.5, 12, 8, 7 }, // rounding is floor(x + 0.5)
    };
    for (const auto& c : cases)
    {
        const Pattern p = computePattern(makeLatents(5), knobsWith({ { kSteps, c.steps }, { kDubSteps, c.dubSteps }, { kScale, c.scale } }));
        EXPECT_EQ(p.len, c.len) << c.steps;
        EXPECT_EQ(p.dubLen, c.dubLen) << c.dubSteps;
        EXPECT_EQ(p.scaleCount, c.scaleCount) << c.scale;
        EXPECT_EQ(p.scale, scales[size_t(std::floor(c.scale + 0.5))].data());
    }
}

TEST(PatternSetup, StepsPastTheLengthStayCleared)
{
    for (uint32_t seed = 0; seed < 50; ++seed)
    {
        const Pattern p = computePattern(makeLatents(seed), variedKnobs(seed));
        for (int n = p.len; n < numSteps; ++n)
        {
            EXPECT_EQ(p.acid[size_t(n)], AcidStep {});
            EXPECT_EQ(p.acid2[size_t(n)], AcidStep {});
            EXPECT_EQ(p.perc[size_t(n)], PercStep {});
        }
        for (int n = p.dubLen; n < numSteps; ++n)
        {
            EXPECT_EQ(p.dub[size_t(n)], DubStep {});
            EXPECT_EQ(p.bass[size_t(n)], BassStep {});
        }
    }
}

// Ranges every consumer relies on, over many seeds and knob records.
TEST(PatternSetup, StepValuesStayInTheirRanges)
{
    for (uint32_t seed = 0; seed < 400; ++seed)
    {
        const Pattern p = computePattern(makeLatents(seed), variedKnobs(seed));
        const int S = p.scaleCount;
        for (const AcidRow* row : { &p.acid, &p.acid2 })
            for (int n = 0; n < p.len; ++n)
            {
                const AcidStep& s = (*row)[size_t(n)];
                ASSERT_GE(s.note, -3);
                ASSERT_LE(s.note, S + 2);
                ASSERT_GE(s.oct, -1);
                ASSERT_LE(s.oct, 1);
                ASSERT_TRUE(s.on || (!s.acc && !s.slide));
            }
        for (int n = 0; n < p.len; ++n)
        {
            const PercStep& s = p.perc[size_t(n)];
            ASSERT_GE(s.hat, 0);
            ASSERT_LE(s.hat, 2);
            ASSERT_TRUE(s.hat != 2 || s.openPos); // open hats only on the third sixteenth
        }
        for (int n = 0; n < p.dubLen; ++n)
        {
            const int m = p.dub[size_t(n)].move;
            ASSERT_TRUE(m == 0 || m == 3 || m == 4 || m == 5 || m == 6) << m;
            ASSERT_GE(p.dub[size_t(n)].spreadOct, -1);
            ASSERT_LE(p.dub[size_t(n)].spreadOct, 2);
            ASSERT_GE(p.bass[size_t(n)].len, 1);
            ASSERT_LE(p.bass[size_t(n)].len, 16);
            ASSERT_TRUE(p.bass[size_t(n)].alt == 0 || p.bass[size_t(n)].alt == 1);
        }
    }
}

TEST(AcidGate, FeelShapesTheGate)
{
    // Uniform gate latent 0.5 and density 0.5: a step sounds where its feel weight exceeds 1.
    struct Case
    {
        int feel;
        uint32_t expected; // steps 0..15
    };
    const Case cases[] = {
        { 0, bits({ 0, 4, 8, 12 }) },                         // Straight: the beats
        { 1, bits({ 2, 6, 10, 14 }) },                        // Offbeat: step 2 instead of the one
        { 2, bits({ 0, 3, 6, 8, 11, 14 }) },                  // 3-3-2
        { 3, bits({ 0, 2, 3, 4, 6, 7, 8, 10, 11, 12, 14, 15 }) }, // Gallop
        { 4, bits({ 0, 4, 8, 12 }) },                         // Rolling
        { 5, bits({ 0, 3, 10 }) },                            // Broken
    };
    const Latents lat = flatLatents({ { fOn, 0.5 } });
    for (const auto& c : cases)
    {
        const Pattern p = computePattern(lat, knobsWith({ { kFeel, double(c.feel) }, { kDensity, 0.5 } }));
        EXPECT_EQ(acidMask(p), c.expected) << "feel " << c.feel;
    }
}

TEST(AcidGate, FirstStepRules)
{
    // Nothing passes the weight test here, so only forced steps sound.
    struct Case
    {
        double steps, feel;
        uint32_t expected;
    };
    const Case cases[] = {
        { 16, 0, bits({ 0 }) },
        { 16, 1, bits({ 2 }) }, // Offbeat moves the forced step to the offbeat
        { 3, 1, bits({ 2 }) },
        { 2, 1, bits({ 0 }) },  // too short for the Offbeat exception
        { 1, 1, bits({ 0 }) },
        { 1, 0, bits({ 0 }) },
    };
    const Latents lat = flatLatents({ { fOn, 0.99 }, { fSl, 0.0 } });
    for (const auto& c : cases)
    {
        const Pattern p = computePattern(lat, knobsWith({ { kSteps, c.steps }, { kFeel, c.feel }, { kDensity, 0.1 }, { kSlide, 1 } }));
        EXPECT_EQ(acidMask(p), c.expected) << c.steps << " " << c.feel;
        if (p.len == 1)
        {
            EXPECT_FALSE(p.acid[0].slide); // a one-step loop never slides into itself
        }
    }
}

TEST(AcidNotes, PulseAndMotifSitOnTheRootWithoutColor)
{
    for (double algo : { 0.0, 3.0, 4.0 })
        for (uint32_t seed = 0; seed < 30; ++seed)
        {
            const Pattern p = computePattern(makeLatents(seed), knobsWith({ { kAlgo, algo }, { kColor, 0 }, { kDensity, 1 } }));
            for (int n = 0; n < p.len; ++n)
                ASSERT_EQ(p.acid[size_t(n)].note, 0) << algo << " " << seed << " " << n;
        }
}

TEST(AcidNotes, PulseReadsTheNoteTable)
{
    // p1 above 1 - 0.85 color leaves the root; p2 picks among round(6 color) + 2 table entries.
    struct Case
    {
        double color, p2;
        int note;
    };
    const Case cases[] = {
        { 1.0, 0.0, 4 }, { 1.0, 0.12, 4 }, { 1.0, 0.13, 2 }, { 1.0, 0.25, 6 }, { 1.0, 0.5, 1 },
        { 1.0, 0.99, -1 }, { 0.5, 0.99, 1 }, { 0.5, 0.6, -3 }, { 1.0, 0.7, 5 },
        { 0.25, 0.5, 6 }, { 0.25, 0.76, -3 }, // 6 x 0.25 = 1.5 rounds up: four entries
    };
    for (const auto& c : cases)
    {
        const Pattern p = computePattern(flatLatents({ { fOn, 0 }, { fP1, 0.999 }, { fP2, c.p2 } }),
                                         knobsWith({ { kColor, c.color } }));
        EXPECT_EQ(p.acid[0].note, 0); // step 0 always on the root
        for (int n = 1; n < p.len; ++n)
            ASSERT_EQ(p.acid[size_t(n)].note, c.note) << c.color << " " << c.p2;
    }
}

TEST(AcidNotes, ArpeggioFollowsTheFinalGate)
{
    struct Case
    {
        double color, p2;
        std::initializer_list<int> notes; // of the sounding steps, in order
    };
    const Case cases[] = {
        { 1.0, 0.2, { 0, 2, 4, 6, 7, 0, 2, 4 } },  // up over five tones
        { 1.0, 0.8, { 7, 6, 4, 2, 0, 7, 6, 4 } },  // down
        { 0.0, 0.2, { 0, 2, 0, 2, 0, 2, 0, 2 } },  // no color: root and third
        { 0.5, 0.8, { 6, 4, 2, 0, 6, 4, 2, 0 } },  // round(1.5) = 2: four tones down
    };
    Overrides ov {};
    ov.acid[1] = -1; // a muted step does not advance the counter
    for (const auto& c : cases)
    {
        Latents lat = flatLatents({ { fOn, 0 }, { fP2, 0.2 } });
        lat[0][fP2] = c.p2; // only step 0 sets the direction
        const Pattern p = computePattern(lat, knobsWith({ { kAlgo, 2 }, { kColor, c.color }, { kSteps, 9 } }), &ov);
        EXPECT_FALSE(p.acid[1].on);
        EXPECT_EQ(p.acid[1].note, 0);
        int n = 0;
        for (int expected : c.notes)
        {
            if (n == 1)
                ++n;
            EXPECT_EQ(p.acid[size_t(n)].note, expected) << c.color << " " << c.p2 << " step " << n;
            ++n;
        }
    }
}

TEST(AcidNotes, WalkMovesOnSoundingStepsAndStaysInRange)
{
    struct Case
    {
        double p1, color, scale;
        std::initializer_list<int> notes; // steps 0..
    };
    const Case cases[] = {
        { 0.99, 0.0, 0, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 9, 9 } }, // capped at S + 2
        { 0.99, 0.0, 6, { 0, 1, 2, 3, 4, 5, 6, 7, 7, 7 } },       // pentatonic cap
        { 0.0, 0.0, 0, { 0, -1, -2, -3, -3, -3 } },               // below -2 drops to -3
        { 0.25, 0.0, 0, { 0, 0, 0, 0 } },                         // a step of -0.5 rounds to 0
        { 0.0, 1.0, 0, { 0, -3, -3 } },                           // a step of -3
        { 0.9, 1.0, 0, { 0, 2, 4, 6, 8, 9 } },                    // round(0.8 * 3) = 2
    };
    for (const auto& c : cases)
    {
        const Pattern p = computePattern(flatLatents({ { fOn, 0 }, { fP1, c.p1 } }),
                                         knobsWith({ { kAlgo, 1 }, { kColor, c.color }, { kScale, c.scale } }));
        int n = 0;
        for (int expected : c.notes)
            EXPECT_EQ(p.acid[size_t(n++)].note, expected) << c.p1 << " " << c.color << " step " << n - 1;
    }

    // Silent steps hold the position; a forced-on step moves it.
    Overrides ov {};
    ov.acid[2] = 1;
    Latents lat = flatLatents({ { fOn, 0.99 }, { fP1, 0.99 } });
    const Pattern p = computePattern(lat, knobsWith({ { kAlgo, 1 }, { kColor, 0 }, { kDensity, 0.1 } }), &ov);
    const int expected[] = { 0, 0, 1, 1, 1 };
    for (int n = 0; n < 5; ++n)
        EXPECT_EQ(p.acid[size_t(n)].note, expected[n]) << n;
}

TEST(AcidNotes, CallAndMotifRepeatTheirSource)
{
    for (uint32_t seed = 0; seed < 40; ++seed)
    {
        const Latents lat = makeLatents(seed);
        for (double cell : { 2.0, 3.0, 5.0, 8.0 })
        {
            const Pattern p = computePattern(lat, knobsWith({ { kAlgo, 4 }, { kCell, cell }, { kSteps, 32 }, { kColor, 0.8 }, { kFeel, 4 } }));
            const int c = int(cell);
            // Rolling weighs steps n and n mod cell alike whenever both are odd or both even and
            // off the beat; compare pitch and gate only where the weights agree.
            for (int n = c; n < 32; ++n)
            {
                const int m = n % c;
                if (m == 0 || feelW[4][size_t(n % 16)] != feelW[4][size_t(m)])
                    continue;
                ASSERT_EQ(p.acid[size_t(n)].on, p.acid[size_t(m)].on) << seed << " " << n;
                ASSERT_EQ(p.acid[size_t(n)].note, p.acid[size_t(m)].note) << seed << " " << n;
                ASSERT_EQ(p.acid[size_t(n)].oct, p.acid[size_t(m)].oct) << seed << " " << n;
            }
        }
        // call, 16 steps: steps 8..11 answer steps 0..3 (step 0 itself is forced, so from 9).
        const Pattern p = computePattern(lat, knobsWith({ { kAlgo, 3 }, { kColor, 0.8 } }));
        for (int n = 9; n < 12; ++n)
        {
            if (feelW[0][size_t(n)] != feelW[0][size_t(n - 8)])
                continue;
            ASSERT_EQ(p.acid[size_t(n)].on, p.acid[size_t(n - 8)].on);
            ASSERT_EQ(p.acid[size_t(n)].note, p.acid[size_t(n - 8)].note);
        }
    }
}

TEST(AcidLine, OctaveAccentAndSlideThresholds)
{
    struct Case
    {
        const char* what;
        KnobSet knobs;
        std::initializer_list<std::pair<Field, double>> lat;
        int oct;
        uint32_t acc, slide; // steps 0..7
    };
    const uint32_t all = 0xFFu;
    const uint32_t odd = bits({ 1, 3, 5, 7 });
    const Case cases[] = {
        { "octave up", { { kRange, 1 } }, { { fOct, 0.29 } }, 1, 0, 0 },
        { "octave down", { { kRange, 1 } }, { { fOct, 0.91 } }, -1, 0, 0 },
        { "no octave", { { kRange, 1 } }, { { fOct, 0.5 } }, 0, 0, 0 },
        // 303 idiom accents: 0.75 on beats, 1.1 on the third sixteenth, 1.4 on odd steps.
        { "idiom accents", { { kAccent, 0.5 } }, { { fAcc, 0.5 } }, 0, odd | bits({ 2, 6 }), 0 },
        { "idiom odd only", { { kAccent, 0.5 } }, { { fAcc, 0.6 } }, 0, odd, 0 },
        { "flat accents", { { kAccent, 0.5 }, { kIdiom, 0 } }, { { fAcc, 0.49 } }, 0, all, 0 },
        // Equal pitches weigh 0.5 with the idiom.
        { "same-pitch slide", { { kSlide, 0.8 } }, { { fSl, 0.39 } }, 0, 0, all },
        { "same-pitch no slide", { { kSlide, 0.8 } }, { { fSl, 0.41 } }, 0, 0, 0 },
        { "flat slide", { { kSlide, 0.8 }, { kIdiom, 0 } }, { { fSl, 0.79 } }, 0, 0, all },
    };
    for (const auto& c : cases)
    {
        auto latSet = c.lat;
        Latents lat = flatLatents(latSet, 0.5);
        for (auto& s : lat)
        {
            s[fOn] = 0;
            s[fP1] = 0;
        }
        Knobs k = knobsWith({ { kSteps, 8 }, { kColor, 0 }, { kRange, 0 }, { kAccent, 0 }, { kSlide, 0 }, { kDensity, 1 } });
        for (const auto& [i, v] : c.knobs)
            k[i] = v;
        const Pattern p = computePattern(lat, k);
        for (int n = 0; n < 8; ++n)
            EXPECT_EQ(p.acid[size_t(n)].oct, c.oct) << c.what;
        EXPECT_EQ(mask(p.acid, 8, [](const AcidStep& s) { return s.acc; }), c.acc) << c.what;
        EXPECT_EQ(mask(p.acid, 8, [](const AcidStep& s) { return s.slide; }), c.slide) << c.what;
    }
}

TEST(AcidLine, SlideWeightFollowsTheInterval)
{
    // Walk with p1 high climbs one scale step per step; the last step leaps back to step 0.
    // Slide 0.6 against latent 0.59: weight 1.0 (1..3 steps) slides, 0.5 (same) would not,
    // 1.8 (the leap of 7) does.
    const Latents lat = flatLatents({ { fOn, 0 }, { fP1, 0.99 }, { fSl, 0.59 }, { fOct, 0.5 } });
    const Knobs k = knobsWith({ { kAlgo, 1 }, { kColor, 0 }, { kSteps, 8 }, { kSlide, 0.6 }, { kRange, 0 } });
    Pattern p = computePattern(lat, k);
    EXPECT_EQ(p.acid[7].note, 7);
    EXPECT_EQ(mask(p.acid, 8, [](const AcidStep& s) { return s.slide; }), 0xFFu);
    // Against 0.61 only the leap (1.8 x 0.6 = 1.08) slides.
    Latents lat2 = lat;
    for (auto& s : lat2)
        s[fSl] = 0.61;
    p = computePattern(lat2, k);
    EXPECT_EQ(mask(p.acid, 8, [](const AcidStep& s) { return s.slide; }), bits({ 7 }));
    // A silent next step stops the slide.
    Overrides ov {};
    ov.acid[3] = -1;
    p = computePattern(lat, k, &ov);
    EXPECT_EQ(mask(p.acid, 8, [](const AcidStep& s) { return s.slide; }), 0xFFu & ~bits({ 2, 3 }));
}

// Raising any density knob only ever adds notes.
TEST(PatternProperty, RaisingADensityNeverRemovesANote)
{
    struct Case
    {
        KnobIndex knob;
        uint32_t (*onMask)(const Pattern&);
    };
    const Case cases[] = {
        { kDensity, [](const Pattern& p) { return acidMask(p); } },
        { kAcid2Density, [](const Pattern& p) { return mask(p.acid2, p.len, [](const AcidStep& s) { return s.on; }); } },
        { kDubDensity, [](const Pattern& p) { return mask(p.dub, p.dubLen, [](const DubStep& s) { return s.on; }); } },
        { kBassDensity, [](const Pattern& p) { return mask(p.bass, p.dubLen, [](const BassStep& s) { return s.on; }); } },
        { kPercDensity, [](const Pattern& p) { return mask(p.perc, p.len, [](const PercStep& s) { return s.hat != 0; }); } },
        { kPercDensity, [](const Pattern& p) { return mask(p.perc, p.len, [](const PercStep& s) { return s.rim; }); } },
        { kPercOpen, [](const Pattern& p) { return mask(p.perc, p.len, [](const PercStep& s) { return s.hat == 2; }); } },
    };
    for (const auto& c : cases)
        for (uint32_t seed = 0; seed < 300; ++seed)
        {
            const Latents lat = makeLatents(seed * 2654435761u);
            Knobs k = variedKnobs(seed);
            uint32_t before = 0;
            for (int level = 0; level <= 20; ++level)
            {
                k[c.knob] = level / 20.0;
                const uint32_t now = c.onMask(computePattern(lat, k));
                ASSERT_EQ(before & ~now, 0u) << knobIds[c.knob] << " seed " << seed << " level " << level;
                before = now;
            }
        }
}

TEST(PatternRotation, OffsetsRotateTheirLinesOnly)
{
    struct Case
    {
        double steps, dubSteps, acidOffset, dubOffset;
    };
    const Case cases[] = {
        { 16, 0, 3, 0 }, { 16, 0, 0, 5 }, { 12, 24, 31, 17 }, { 7, 3, 9, 4 }, { 32, 32, 1, 31 }, { 1, 1, 5, 5 },
    };
    for (uint32_t seed = 0; seed < 20; ++seed)
        for (const auto& c : cases)
        {
            const Latents lat = makeLatents(seed);
            Knobs k = variedKnobs(seed);
            k[kSteps] = c.steps;
            k[kDubSteps] = c.dubSteps;
            k[kAcidOffset] = 0;
            k[kDubOffset] = 0;
            k[kSubFollow] = 0;
            const Pattern base = computePattern(lat, k);
            k[kAcidOffset] = c.acidOffset;
            k[kDubOffset] = c.dubOffset;
            const Pattern p = computePattern(lat, k);
            const int ar = int(c.acidOffset) % base.len, dr = int(c.dubOffset) % base.dubLen;
            for (int g = 0; g < base.len; ++g)
            {
                const size_t at = size_t((g + ar) % base.len);
                ASSERT_EQ(p.acid[at], base.acid[size_t(g)]);
                ASSERT_EQ(p.acid2[at], base.acid2[size_t(g)]);
                ASSERT_EQ(p.perc[at], base.perc[size_t(g)]); // openPos travels with its step
            }
            for (int g = 0; g < base.dubLen; ++g)
                ASSERT_EQ(p.dub[size_t((g + dr) % base.dubLen)], base.dub[size_t(g)]);
            ASSERT_EQ(p.bass, base.bass); // the sub stays on the one
        }
}

TEST(PatternOverrides, ForceGatesAndAccentsAtPlayedPositions)
{
    // Nothing sounds but the forced first step; overrides sit at played positions.
    const Latents lat = flatLatents({ { fOn, 0.99 }, { fDub, 0.99 }, { fAcc, 0.99 }, { fOn2, 0.99 } });
    struct Case
    {
        double acidOffset, dubOffset;
    };
    for (const Case c : { Case { 0, 0 }, Case { 3, 0 }, Case { 0, 6 }, Case { 13, 29 } })
    {
        const Knobs k = knobsWith({ { kDensity, 0.1 }, { kDubDensity, 0.1 }, { kAcid2Density, 0.1 },
                                    { kAccent, 0 }, { kAcidOffset, c.acidOffset }, { kDubOffset, c.dubOffset } });
        const int ar = int(c.acidOffset) % 16, dr = int(c.dubOffset) % 16;
        Overrides ov {};
        ov.acid[size_t(ar)] = -1;             // mutes generator step 0, wherever it is heard
        ov.acid[size_t((ar + 5) % 16)] = 1;   // forces generator step 5
        ov.acc[size_t((ar + 5) % 16)] = 1;    // accent on a sounding step
        ov.acc[size_t((ar + 6) % 16)] = 1;    // accent on a silent step: no effect
        ov.dub[size_t((dr + 4) % 16)] = 1;
        ov.dub[size_t((dr + 9) % 16)] = 2;
        const Pattern p = computePattern(lat, k, &ov);
        EXPECT_EQ(acidMask(p), bits({ (ar + 5) % 16 })) << c.acidOffset;
        EXPECT_EQ(mask(p.acid, 16, [](const AcidStep& s) { return s.acc; }), bits({ (ar + 5) % 16 }));
        EXPECT_EQ(mask(p.dub, 16, [](const DubStep& s) { return s.on; }), bits({ (dr + 4) % 16, (dr + 9) % 16 }));
        // Acid 2 has no overrides: its forced first step is still heard.
        EXPECT_EQ(mask(p.acid2, 16, [](const AcidStep& s) { return s.on; }), bits({ ar }));
    }

    // Forcing accents off on a busy line.
    const Latents busy = flatLatents({ { fOn, 0 }, { fAcc, 0 }, { fDub, 0 } });
    Overrides ov {};
    ov.acc[2] = -1;
    ov.dub[2] = -1;
    const Pattern p = computePattern(busy, knobsWith({ { kAccent, 1 }, { kDubDensity, 1 } }), &ov);
    EXPECT_EQ(mask(p.acid, 16, [](const AcidStep& s) { return s.acc; }), 0xFFFFu & ~bits({ 2 }));
    EXPECT_EQ(mask(p.dub, 16, [](const DubStep& s) { return s.on; }), 0xFFFFu & ~bits({ 2 }));
}

TEST(PatternOverrides, EmptyOverridesChangeNothing)
{
    const Overrides none {};
    for (uint32_t seed = 0; seed < 50; ++seed)
    {
        const Latents lat = makeLatents(seed);
        const Knobs k = variedKnobs(seed);
        ASSERT_EQ(computePattern(lat, k, &none), computePattern(lat, k));
    }
}

TEST(DubChords, MovesBySegment)
{
    struct Case
    {
        double steps, dubSteps;
        int segment;
    };
    for (const Case c : { Case { 16, 0, 8 }, Case { 16, 24, 16 }, Case { 32, 0, 16 }, Case { 8, 16, 8 } })
        for (uint32_t seed = 0; seed < 60; ++seed)
        {
            const Pattern p = computePattern(makeLatents(seed), knobsWith({ { kSteps, c.steps }, { kDubSteps, c.dubSteps }, { kColor, 1 } }));
            for (int i = 0; i < p.dubLen; ++i)
            {
                const int start = i - i % c.segment;
                if (start == 0)
                    ASSERT_EQ(p.dub[size_t(i)].move, 0) << "the first segment stays on the tonic";
                else
                    ASSERT_EQ(p.dub[size_t(i)].move, p.dub[size_t(start)].move) << seed << " " << i;
            }
        }
}

TEST(DubChords, MoveAndSpreadFromTheChordLatent)
{
    struct Case
    {
        double color, chord;
        int move;
    };
    // Threshold c = 0.6 color; move = dubMoves[floor(chord / c * 6)].
    const Case cases[] = {
        { 0.0, 0.0, 0 }, { 1.0, 0.0, 3 }, { 1.0, 0.11, 4 }, { 1.0, 0.25, 6 }, { 1.0, 0.35, 3 },
        { 1.0, 0.45, 4 }, { 1.0, 0.55, 5 }, { 1.0, 0.6, 0 }, { 0.5, 0.29, 5 },
    };
    for (const auto& c : cases)
    {
        const Pattern p = computePattern(flatLatents({ { fChord, c.chord } }), knobsWith({ { kColor, c.color } }));
        EXPECT_EQ(p.dub[8].move, c.move) << c.color << " " << c.chord;
        EXPECT_EQ(p.dub[0].move, 0);
    }

    // Spread: spreadOcts[floor(chord * 4096) mod (min(spread, 3) + 1)].
    struct SpreadCase
    {
        double spread, chord;
        int oct;
    };
    const SpreadCase spreads[] = {
        { 0, 3.0 / 4096, 0 }, { 1, 3.0 / 4096, 1 }, { 2, 3.0 / 4096, 0 }, { 2, 5.0 / 4096, -1 },
        { 3, 3.0 / 4096, 2 }, { 3, 4096.5 / 4096 * 0.5, 0 },
    };
    for (const auto& c : spreads)
    {
        const Pattern p = computePattern(flatLatents({ { fChord, c.chord } }), knobsWith({ { kDubSpread, c.spread } }));
        for (int i = 0; i < p.dubLen; ++i)
            ASSERT_EQ(p.dub[size_t(i)].spreadOct, c.oct) << c.spread << " " << c.chord;
    }
}

TEST(DubChords, FeelAndCallAnswer)
{
    const Latents lat = flatLatents({ { fDub, 0.5 } });
    struct Case
    {
        double dubFeel;
        uint32_t expected; // at density 0.99 against 0.5: weights above 0.505
    };
    const Case cases[] = {
        { 0, bits({ 2, 6, 10, 14 }) },
        { 1, bits({ 0 }) },
        { 2, bits({ 3, 11 }) },
        { 3, bits({ 2 }) },
    };
    for (const auto& c : cases)
    {
        const Pattern p = computePattern(lat, knobsWith({ { kDubFeel, c.dubFeel }, { kDubDensity, 0.99 } }));
        EXPECT_EQ(mask(p.dub, 16, [](const DubStep& s) { return s.on; }), c.expected) << c.dubFeel;
    }

    // call: the third quarter answers the first.
    for (uint32_t seed = 0; seed < 40; ++seed)
    {
        const Pattern p = computePattern(makeLatents(seed), knobsWith({ { kAlgo, 3 }, { kDubDensity, 0.8 }, { kDubFeel, 2 }, { kDubSpread, 3 } }));
        for (int i = 8; i < 12; ++i)
        {
            if (dubFeelW[2][size_t(i)] != dubFeelW[2][size_t(i - 8)])
                continue;
            ASSERT_EQ(p.dub[size_t(i)].on, p.dub[size_t(i - 8)].on) << seed << " " << i;
            ASSERT_EQ(p.dub[size_t(i)].spreadOct, p.dub[size_t(i - 8)].spreadOct);
        }
    }
}

TEST(SubBass, RhythmByStyleAndFullness)
{
    struct Case
    {
        int style;
        double w;
        uint32_t expected; // steps 0..15
    };
    const Case cases[] = {
        { 0, 0.1, bits({ 0 }) },
        { 0, 0.3, bits({ 0, 8 }) },
        { 0, 0.5, bits({ 0, 4, 8, 12 }) },
        { 0, 0.999, bits({ 0, 4, 8, 12, 14 }) },
        { 1, 0.1, bits({ 2, 10 }) },
        { 1, 0.3, bits({ 2, 6, 10, 14 }) },
        { 1, 0.5, bits({ 2, 6, 10, 14, 15 }) },
        { 1, 0.8, bits({ 2, 3, 6, 10, 11, 14, 15 }) },
        { 2, 0.1, bits({ 2, 6, 10, 14 }) },
        { 2, 0.3, bits({ 2, 3, 6, 7, 10, 11, 14, 15 }) },
        { 2, 0.5, bits({ 1, 2, 3, 6, 7, 9, 10, 11, 14, 15 }) },
        { 2, 0.8, bits({ 1, 2, 3, 5, 6, 7, 9, 10, 11, 13, 14, 15 }) },
        { 3, 0.1, bits({ 3, 7, 11, 15 }) },
        { 3, 0.3, bits({ 1, 3, 5, 7, 9, 11, 13, 15 }) },
        { 3, 0.5, bits({ 1, 3, 5, 7, 9, 11, 13, 14, 15 }) },
        { 3, 0.8, bits({ 1, 3, 5, 6, 7, 9, 11, 13, 14, 15 }) },
        { 5, 0.1, bits({ 1, 9 }) },
        { 5, 0.3, bits({ 1, 5, 9, 13 }) },
        { 5, 0.5, bits({ 1, 5, 6, 9, 13, 14 }) },
        { 5, 0.8, bits({ 1, 2, 3, 5, 6, 7, 9, 10, 11, 13, 14, 15 }) },
        // Gen against a hat latent of 0.5: weights 0.6, 1.0, 0.8 by step mod 4, never the beat.
        { 4, 0.9, bits({ 1, 2, 3, 5, 6, 7, 9, 10, 11, 13, 14, 15 }) },
        { 4, 0.7, bits({ 2, 3, 6, 7, 10, 11, 14, 15 }) },
        { 4, 0.55, bits({ 2, 6, 10, 14 }) },
        { 4, 0.45, 0 },
    };
    const Latents lat = flatLatents({ { fHat, 0.5 } });
    for (const auto& c : cases)
    {
        const Pattern p = computePattern(lat, knobsWith({ { kBassStyle, double(c.style) }, { kBassDensity, c.w } }));
        EXPECT_EQ(mask(p.bass, 16, [](const BassStep& s) { return s.on; }), c.expected) << c.style << " " << c.w;
    }
    for (int style = 0; style < 6; ++style)
    {
        const Pattern p = computePattern(makeLatents(1), knobsWith({ { kBassStyle, double(style) }, { kBassDensity, 0 } }));
        EXPECT_EQ(mask(p.bass, 32, [](const BassStep& s) { return s.on; }), 0u) << style;
    }
}

TEST(SubBass, PedalHoldsUntilTheNextNote)
{
    struct Case
    {
        double w, dubSteps;
        std::initializer_list<int> lens; // steps 0..
    };
    const Case cases[] = {
        { 0.5, 16, { 4, 3, 2, 1, 4 } },
        { 0.999, 16, { 4, 3, 2, 1, 4, 3, 2, 1, 4, 3, 2, 1, 2, 1, 2, 1 } },
        { 0.1, 16, { 16, 15, 14 } },       // only the one: the whole bar
        // The one of each 16-step segment hits; a note holds at most a bar.
        { 0.1, 24, { 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 8 } },
        { 0.3, 4, { 4, 3, 2, 1 } },
        { 0.3, 1, { 1 } },
        { 0.0, 8, { 8, 8, 8 } },           // nothing sounds: every step the longest
    };
    for (const auto& c : cases)
    {
        const Pattern p = computePattern(makeLatents(3), knobsWith({ { kBassDensity, c.w }, { kDubSteps, c.dubSteps } }));
        int n = 0;
        for (int expected : c.lens)
            EXPECT_EQ(p.bass[size_t(n++)].len, expected) << c.w << " " << c.dubSteps << " step " << n - 1;
    }
    const Pattern roll = computePattern(makeLatents(3), knobsWith({ { kBassStyle, 2 }, { kBassDensity, 1 } }));
    for (const auto& s : roll.bass)
        ASSERT_EQ(s.len, 1);
}

TEST(SubBass, OctaveAndFifthVariants)
{
    struct Case
    {
        int style;
        double rim, scale;
        int degree, alt;
    };
    const Case cases[] = {
        { 1, 0.2, 0, 0, 1 },  // 0.3 color passes: octave up
        { 1, 0.4, 0, 4, 1 },  // 0.45 color passes: the fifth, up
        { 1, 0.4, 6, 3, 1 },  // pentatonic fifth is index 3
        { 1, 0.5, 0, 0, 0 },
        { 0, 0.2, 0, 0, 0 },  // Pedal never varies
        { 4, 0.4, 2, 4, 1 },
    };
    for (const auto& c : cases)
    {
        const Pattern p = computePattern(flatLatents({ { fRim, c.rim } }),
                                         knobsWith({ { kBassStyle, double(c.style) }, { kColor, 1 }, { kScale, c.scale } }));
        for (int i = 0; i < p.dubLen; ++i) // silent steps too
        {
            ASSERT_EQ(p.bass[size_t(i)].degree, c.degree) << c.style << " " << c.rim;
            ASSERT_EQ(p.bass[size_t(i)].alt, c.alt) << c.style << " " << c.rim;
        }
    }
}

TEST(SubBass, FollowTakesTheRotatedChordMove)
{
    for (uint32_t seed = 0; seed < 40; ++seed)
    {
        Knobs k = knobsWith({ { kColor, 1 }, { kSubFollow, 1 }, { kBassStyle, 1 }, { kDubOffset, double(seed % 32) }, { kDubSteps, 32 } });
        const Pattern p = computePattern(makeLatents(seed), k);
        for (int i = 0; i < p.dubLen; ++i)
            ASSERT_EQ(p.bass[size_t(i)].degree, p.dub[size_t(i)].move) << seed << " " << i;
        k[kSubFollow] = 0;
        const Pattern q = computePattern(makeLatents(seed), k);
        for (int i = 0; i < p.dubLen; ++i)
            ASSERT_EQ(p.bass[size_t(i)].on, q.bass[size_t(i)].on);
    }
}

TEST(Percussion, HatsRimsAndOpenPositions)
{
    struct Case
    {
        double density, open, hat;
        int hats[4]; // by step mod 4
        bool rims[4];
    };
    const Case cases[] = {
        { 0.0, 1, 0.0, { 0, 0, 0, 0 }, { false, false, false, false } }, // off at zero density
        { 1.0, 0, 0.5, { 0, 1, 1, 1 }, { false, false, false, false } }, // 0.3 loses, the rest pass
        { 1.0, 1, 0.5, { 0, 1, 2, 1 }, { false, false, false, false } }, // the third sixteenth opens
        { 0.5, 1, 0.5, { 0, 0, 2, 0 }, { false, false, false, false } },
        { 1.0, 0.4, 0.5, { 0, 1, 1, 1 }, { false, false, false, false } }, // open latent 0.5
    };
    for (const auto& c : cases)
    {
        const Pattern p = computePattern(flatLatents({ { fHat, c.hat }, { fOpen, 0.5 }, { fRim, 0.5 } }),
                                         knobsWith({ { kPercDensity, c.density }, { kPercOpen, c.open } }));
        for (int i = 0; i < p.len; ++i)
        {
            ASSERT_EQ(p.perc[size_t(i)].hat, c.hats[i % 4]) << c.density << " " << i;
            ASSERT_EQ(p.perc[size_t(i)].rim, c.rims[i % 4]);
            ASSERT_EQ(p.perc[size_t(i)].openPos, i % 4 == 2);
        }
    }
    // Rims lean on the last sixteenth of the beat: 0.45 and 0.25 pass a latent of 0.2.
    const Pattern p = computePattern(flatLatents({ { fRim, 0.2 } }), knobsWith({ { kPercDensity, 1 } }));
    EXPECT_EQ(mask(p.perc, 16, [](const PercStep& s) { return s.rim; }), bits({ 1, 3, 5, 7, 9, 11, 13, 15 }));
}

TEST(PatternDeterminism, SameInputsSameOutputAndPinnedResult)
{
    // FNV-1a over the whole pattern for a spread of inputs: pins the result across compilers
    // and processors (the engine builds without contraction or fast-math).
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](int v) {
        h ^= uint64_t(uint32_t(v));
        h *= 1099511628211ull;
    };
    for (uint32_t seed = 0; seed < 200; ++seed)
    {
        const Latents lat = makeLatents(seed * 40503u);
        const Knobs k = variedKnobs(seed);
        const Pattern p = computePattern(lat, k);
        ASSERT_EQ(p, computePattern(lat, k));
        mix(p.len);
        mix(p.dubLen);
        mix(p.scaleCount);
        for (int n = 0; n < numSteps; ++n)
        {
            for (const AcidRow* r : { &p.acid, &p.acid2 })
            {
                const AcidStep& s = (*r)[size_t(n)];
                mix(s.on), mix(s.note), mix(s.oct), mix(s.acc), mix(s.slide);
            }
            mix(p.dub[size_t(n)].on), mix(p.dub[size_t(n)].move), mix(p.dub[size_t(n)].spreadOct);
            mix(p.bass[size_t(n)].on), mix(p.bass[size_t(n)].degree), mix(p.bass[size_t(n)].len), mix(p.bass[size_t(n)].alt);
            mix(p.perc[size_t(n)].hat), mix(p.perc[size_t(n)].rim), mix(p.perc[size_t(n)].openPos);
        }
    }
    EXPECT_EQ(h, 0x169373d278bd0b13ull) << std::hex << h;
}

TEST(PatternMends, NoteTableIndexStaysInside)
{
    // p2 exactly 1 (mutation clamps latents to 0..1 inclusive) with color rounding 6 x color to 6
    // would read entry 8 of an 8-entry table; it reads the last entry instead.
    for (double color : { 1.0, 0.95, 0.92 })
    {
        const Pattern p = computePattern(flatLatents({ { fOn, 0 }, { fP1, 1.0 }, { fP2, 1.0 }, { fPa, 1.0 }, { fPb, 1.0 }, { fOn2, 0 } }),
                                         knobsWith({ { kColor, color } }));
        for (int n = 1; n < p.len; ++n)
        {
            ASSERT_EQ(p.acid[size_t(n)].note, -1) << color;
            ASSERT_EQ(p.acid2[size_t(n)].note, -1) << color;
        }
    }
}

TEST(PatternMends, KnobsAreClampedAtTheEntry)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        KnobIndex knob;
        double bad, same; // computing with `bad` gives what `same` gives
    };
    const Case cases[] = {
        { kSteps, 100, 32 }, { kSteps, -4, 1 }, { kSteps, nan, 16 }, { kDubSteps, 99, 32 },
        { kDubSteps, -7, 0 }, { kColor, 5, 1 }, { kColor, -1, 0 }, { kColor, inf, 0.4f },
        { kScale, 9, 6 }, { kScale, -2, 0 }, { kFeel, 17, 5 }, { kFeel, nan, 0 },
        { kDubFeel, -3, 0 }, { kAlgo, 12, 4 }, { kCell, 40, 8 }, { kCell, 0, 2 },
        { kBassStyle, 9, 5 }, { kDubSpread, 11, 3 }, { kAcidOffset, -5, 0 }, { kAcidOffset, 1e12, 31 },
        { kDubOffset, nan, 0 }, { kDensity, 3, 1 }, { kBassDensity, 2, 1 }, { kPercDensity, -inf, 0.5f },
        { kRange, 7, 1 }, { kAccent, nan, 0.3f }, { kIdiom, -1, 0 }, { kSubFollow, 5, 1 },
    };
    for (uint32_t seed = 0; seed < 10; ++seed)
        for (const auto& c : cases)
        {
            const Latents lat = makeLatents(seed);
            Knobs bad = variedKnobs(seed), same = bad;
            bad[c.knob] = c.bad;
            same[c.knob] = c.same;
            ASSERT_EQ(computePattern(lat, bad), computePattern(lat, same)) << knobIds[c.knob] << " " << c.bad;
        }
    // Valid records pass unchanged.
    for (uint32_t seed = 0; seed < 50; ++seed)
        ASSERT_EQ(clampKnobs(variedKnobs(seed)), variedKnobs(seed));
    ASSERT_EQ(clampKnobs(defaultKnobs), defaultKnobs);
}

TEST(PatternMends, WildLatentsStayInRange)
{
    // Latents read from files are not clamped: nothing out of [0, 1) may index past a table.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (double v : { -1e300, -3.0, -0.5, 1.0, 1.5, 7e9, 1e300, nan })
        for (uint32_t seed = 0; seed < 20; ++seed)
        {
            Latents lat = makeLatents(seed);
            for (int n = 0; n < numSteps; n += 1 + int(seed % 3))
                for (int f = 0; f < numFields; ++f)
                    lat[size_t(n)][f] = v;
            const Pattern p = computePattern(lat, variedKnobs(seed));
            for (int n = 0; n < p.len; ++n)
            {
                ASSERT_GE(p.acid[size_t(n)].note, -3);
                ASSERT_LE(p.acid[size_t(n)].note, p.scaleCount + 2);
            }
            for (int n = 0; n < p.dubLen; ++n)
            {
                const int m = p.dub[size_t(n)].move;
                ASSERT_TRUE(m == 0 || m == 3 || m == 4 || m == 5 || m == 6);
                ASSERT_GE(p.dub[size_t(n)].spreadOct, -1);
                ASSERT_LE(p.dub[size_t(n)].spreadOct, 2);
            }
        }
}

TEST(MappedLatents, SlideUnderMotifAndChordMoveUnderCall)
{
    // Motif with a two-step cell: every step reads the slide latent of step 0 or 1.
    Latents lat = flatLatents({ { fOn, 0 }, { fSl, 0.99 } });
    lat[0][fSl] = 0.0;
    lat[1][fSl] = 0.0;
    Pattern p = computePattern(lat, knobsWith({ { kAlgo, 4 }, { kCell, 2 }, { kIdiom, 0 }, { kSlide, 0.5 } }));
    EXPECT_EQ(mask(p.acid, 16, [](const AcidStep& s) { return s.slide; }), 0xFFFFu);

    // Call: step 8 answers step 0 in gate and spread, but its chord move comes from the
    // segment start, step 8 itself.
    lat = flatLatents({ { fDub, 0 }, { fChord, 0.5 } });
    lat[0][fChord] = 0.99; // spread index floor(0.99 * 4096) mod 4 = 3
    lat[8][fChord] = 0.0;  // spread index 0; move dubMoves[0] = 3 at full color
    lat[8][fDub] = 0.99;   // step 8's own gate latent would keep it silent
    p = computePattern(lat, knobsWith({ { kAlgo, 3 }, { kColor, 1 }, { kDubSpread, 3 }, { kDubDensity, 0.5 } }));
    EXPECT_TRUE(p.dub[8].on);
    EXPECT_EQ(p.dub[8].move, 3);
    EXPECT_EQ(p.dub[8].spreadOct, 2);
    EXPECT_EQ(p.dub[0].spreadOct, 2);
}

// Every reader of the pattern's length (the step clock, step playback, mutation) takes it from
// here, so they cannot disagree on a half step or on a value that is not a number.
TEST(PatternLength, NearestStepWithinOneToThirtyTwo)
{
    const struct { double knob; int len; } cases[] = {
        { 16.0, 16 }, { 16.49, 16 }, { 16.5, 17 }, { 1.5, 2 }, { 0.49, 1 }, { -3.0, 1 },
        { 31.5, 32 }, { 40.0, 32 }, { std::nan(""), 16 }, { INFINITY, 16 }, { -INFINITY, 16 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(patternLength(c.knob), c.len) << c.knob;
}
