// The drawn LFO shapes and the LFO settings handed to the oscillators.

#include "processor/TalvekProcessor.h"

#include "support/PlainParam.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
// The default shape: one sine cycle, three decimals.
const float sine[16] = { 0.0f, 0.383f, 0.707f, 0.924f, 1.0f, 0.924f, 0.707f, 0.383f,
                         0.0f, -0.383f, -0.707f, -0.924f, -1.0f, -0.924f, -0.707f, -0.383f };

juce::var points(std::initializer_list<juce::var> values)
{
    juce::Array<juce::var> a;
    for (const auto& v : values)
        a.add(v);
    return a;
}

// The values climb from 0 in steps of 0.05, so sixteen of them end at 0.75. They stay inside -1 to
// 1 and pass through unclamped, and from point 1 on (0.05 against 0.383) they can't be mistaken
// for the default sine.
juce::var ramp(int count)
{
    juce::Array<juce::var> a;
    for (int i = 0; i < count; ++i)
        a.add(i / 20.0);
    return a;
}

// The returned var takes a counted reference to the new object, so nothing here has to delete it.
juce::var shape(const juce::var& pts, const juce::var& steps)
{
    auto* o = new juce::DynamicObject();
    o->setProperty("pts", pts);
    o->setProperty("steps", steps);
    return o;
}

// Exact float comparison works because the processor's default holds the same three-decimal values
// as the table above. The default also has steps off.
void expectDefault(const TalvekProcessor& p, int lfo)
{
    for (size_t i = 0; i < 16; ++i)
        EXPECT_EQ(p.lfoDrawing.lfoDrawPoints[size_t(lfo)][i].load(), sine[i]) << "lfo " << lfo << " point " << i;
    EXPECT_FALSE(p.lfoDrawing.lfoDrawSteps[size_t(lfo)].load());
}

// The expected value is computed in double and then narrowed to float, the same rounding a page
// value goes through. The steps flag isn't checked here, so callers that care test it themselves.
void expectRamp(const TalvekProcessor& p, int lfo)
{
    for (size_t i = 0; i < 16; ++i)
        EXPECT_EQ(p.lfoDrawing.lfoDrawPoints[size_t(lfo)][i].load(), float(double(i) / 20.0)) << "lfo " << lfo << " point " << i;
}
} // namespace

TEST(EngineCommandsLfo, ANewInstanceHoldsTheDefaultSine)
{
    TalvekProcessor p;
    p.stopTimer();
    expectDefault(p, 0);
    expectDefault(p, 1);
}

TEST(EngineCommandsLfo, OneShapeFromThePage)
{
    TalvekProcessor p;
    p.stopTimer();

    p.setLfoDrawOne(1, shape(ramp(16), true));
    expectRamp(p, 1);
    EXPECT_TRUE(p.lfoDrawing.lfoDrawSteps[1].load());
    expectDefault(p, 0);

    // Points are clamped; what is no finite number becomes 0.
    const double inf = std::numeric_limits<double>::infinity();
    // An infinity isn't pulled to the nearest limit as 1.5 and -2 are: it becomes 0, like NaN. The
    // text "0.5" isn't parsed and a void entry is accepted, both giving 0, while true counts as 1.
    p.setLfoDrawOne(0, shape(points({ 1.5, -2, inf, -inf, std::nan(""), "0.5", juce::var(), true, 0.25, -0.25,
                                      0, 0, 0, 0, 0, 0.999 }),
                             false));
    const float want[16] = { 1, -1, 0, 0, 0, 0, 0, 1, 0.25f, -0.25f, 0, 0, 0, 0, 0, 0.999f };
    for (size_t i = 0; i < 16; ++i)
        EXPECT_EQ(p.lfoDrawing.lfoDrawPoints[0][i].load(), want[i]) << i;

    // Lists of the wrong length, or none, give the default sine; the steps flag is still taken.
    struct Case { juce::var pts; };
    // The first three are lists of 15, 17 and 0 points; the other three are no list at all.
    for (const auto& pts : { ramp(15), ramp(17), ramp(0), juce::var(3.0), juce::var("abc"), juce::var() })
    {
        // Starting each round from a ramp with steps off means that both the sine and the set flag
        // must come from the second call.
        p.setLfoDrawOne(0, shape(ramp(16), false));
        p.setLfoDrawOne(0, shape(pts, true));
        for (size_t i = 0; i < 16; ++i)
            ASSERT_EQ(p.lfoDrawing.lfoDrawPoints[0][i].load(), sine[i]) << pts.toString();
        EXPECT_TRUE(p.lfoDrawing.lfoDrawSteps[0].load());
    }

    // LFO numbers other than 0 and 1 change nothing.
    p.setLfoDrawOne(1, shape(ramp(16), true));
    // An empty list with steps off would turn a shape into the default sine, so the ramp and the
    // flag set on LFO 1 would show it if one of these numbers reached that LFO.
    for (const int lfo : { -1, 2, 100 })
        p.setLfoDrawOne(lfo, shape(points({}), false));
    expectRamp(p, 1);
    EXPECT_TRUE(p.lfoDrawing.lfoDrawSteps[1].load());
}

TEST(EngineCommandsLfo, TheListSetsBothAndAMissingEntryGivesTheDefault)
{
    TalvekProcessor p;
    p.stopTimer();
    const juce::var both = points({ shape(ramp(16), true), shape(ramp(16), true) });

    struct Case { juce::var value; bool first, second; };
    // Entries are taken by position. In the last case the number 7 is no shape, so the first LFO
    // gets the default while the second still gets its ramp.
    const Case cases[] = {
        { both, true, true },
        { points({ shape(ramp(16), true) }), true, false },
        { points({}), false, false },
        { juce::var(), false, false },
        { juce::var("[]"), false, false },
        { points({ juce::var(7), shape(ramp(16), true) }), false, true },
    };
    for (const auto& c : cases)
    {
        // Both LFOs hold ramps with steps on before the value under test arrives, so a default
        // afterwards was set by that call and is no leftover.
        p.setLfoDraw(both);
        p.setLfoDraw(c.value);
        SCOPED_TRACE(juce::JSON::toString(c.value, true).toStdString());
        if (c.first)
            expectRamp(p, 0);
        else
            expectDefault(p, 0);
        if (c.second)
            expectRamp(p, 1);
        else
            expectDefault(p, 1);
    }
}

TEST(EngineCommandsLfo, SetsComeFromTheParametersAndTheDrawnPoints)
{
    TalvekProcessor p;
    p.stopTimer();
    setPlain(p.parameters, "lfo1Shape", float(talvek::lfoDraw));
    setPlain(p.parameters, "lfo1Rate", 3.0f);
    setPlain(p.parameters, "lfo1Dest", float(talvek::lfoFeedback));
    setPlain(p.parameters, "lfo1Depth", -0.4f);
    setPlain(p.parameters, "lfo2Shape", float(talvek::lfoRamp));
    setPlain(p.parameters, "lfo2Depth", 0.9f);
    p.setLfoDrawOne(0, shape(ramp(16), true));

    std::array<talvek::LfoSet, 2> sets;
    // This storage has to outlive the sets: each set's drawn pointer refers into it and copies
    // nothing, as the pointer checks below show.
    TalvekProcessor::LfoPoints pts {};
    p.lfoSets(sets, pts);

    EXPECT_EQ(sets[0].shape, talvek::lfoDraw);
    // The rate is an index into lfoRates, not a time or a frequency; the last check of this test
    // looks up entry 3 to find the position within the cycle.
    EXPECT_EQ(sets[0].rate, 3);
    EXPECT_EQ(sets[0].target, talvek::lfoFeedback);
    EXPECT_FLOAT_EQ(float(sets[0].depth), -0.4f);
    EXPECT_TRUE(sets[0].steps);
    EXPECT_EQ(sets[0].drawn, pts[0].data());
    EXPECT_EQ(sets[1].shape, talvek::lfoRamp);
    EXPECT_FLOAT_EQ(float(sets[1].depth), 0.9f);
    EXPECT_FALSE(sets[1].steps);
    EXPECT_EQ(sets[1].drawn, pts[1].data());
    for (size_t i = 0; i < 16; ++i)
    {
        // Points are kept as float and widened here, so the expected value takes the same detour:
        // 0.05 narrowed to float and widened again differs from the double 0.05.
        EXPECT_EQ(pts[0][i], double(float(double(i) / 20.0)));
        EXPECT_EQ(pts[1][i], double(sine[i]));
    }
    // The drawn shape is what the oscillator plays: stepped, point 5 holds over its sixteenth.
    EXPECT_DOUBLE_EQ(talvek::lfoValue(sets[0], 5.5 / 16.0 * talvek::lfoRates[3], 0), pts[0][5]);
}
