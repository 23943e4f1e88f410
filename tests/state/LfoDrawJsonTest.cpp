// The drawn LFO shapes' JSON form: written to three decimals, read back clamped, with the
// default sine for anything that is not a 16-point list.
#include "state/JsonText.h"
#include "state/LfoDrawJson.h"

#include <gtest/gtest.h>

using namespace talvek;

namespace
{
// Every point comes from defaultLfoPoint, so the expected shape follows the library's default and
// not a copied table of numbers.
DrawnShape sine()
{
    DrawnShape s;
    for (int i = 0; i < numLfoPoints; ++i)
        s.pts[size_t(i)] = defaultLfoPoint(i);
    return s;
}
} // namespace

TEST(LfoDrawJson, PointsAreWrittenToThreeDecimals)
{
    struct Point
    {
        float in;
        float out;
    };
    // The second entry sits on the half step and has to go away from zero, to -0.001 and not to 0.
    // The fourth shows that rounding can reach the end of the range: -0.9996 becomes a full -1.
    const Point points[] = {
        { 0.12345f, 0.123f }, { -0.0005f, -0.001f }, { 1.0f, 1.0f }, { -0.9996f, -1.0f }, { 0.0f, 0.0f },
    };
    for (const auto& p : points)
        EXPECT_EQ(roundLfoPoint(p.in), p.out) << p.in;

    DrawnShapes shapes {};
    shapes[0].pts[0] = 0.12345f;
    shapes[1].pts[15] = -0.0005f;
    shapes[0].steps = true;
    const juce::var v = lfoDrawToVar(shapes);
    ASSERT_EQ(v.size(), 2);
    EXPECT_EQ(v[0]["pts"].size(), 16);
    // The var holds the rounded float widened to double. Comparing with the literal 0.123 would
    // fail, because 0.123f widened is a slightly different double.
    EXPECT_EQ(double(v[0]["pts"][0]), double(0.123f));
    EXPECT_EQ(double(v[1]["pts"][15]), double(-0.001f));
    EXPECT_TRUE(bool(v[0]["steps"]));
    EXPECT_FALSE(bool(v[1]["steps"]));
    juce::StringArray keys;
    // A DynamicObject lists its properties in the order they were set, so the joined string checks
    // the key order as well as the names.
    for (const auto& prop : v[0].getDynamicObject()->getProperties())
        keys.add(prop.name.toString());
    EXPECT_EQ(keys.joinIntoString(","), "pts,steps");
}

TEST(LfoDrawJson, RoundTripKeepsPointsAtThreeDecimals)
{
    DrawnShapes shapes {};
    for (int i = 0; i < numLfoPoints; ++i)
    {
        // Points are rounded before they are stored, since the writer rounds too and unrounded
        // input would not compare equal afterwards. This shape runs from -1 to 0.875 in steps of
        // 1/8; the other is a curve from -0.1 to 0.125.
        shapes[0].pts[size_t(i)] = roundLfoPoint(float(i - 8) / 8.0f);
        shapes[1].pts[size_t(i)] = roundLfoPoint(0.001f * float(i * i) - 0.1f);
    }
    shapes[1].steps = true;
    EXPECT_EQ(lfoDrawFromVar(parseJson(toJsonLine(lfoDrawToVar(shapes)))), shapes);
}

TEST(LfoDrawJson, BadInputsTakeTheDefaultOrClamp)
{
    const DrawnShape def = sine();
    DrawnShape clamped = def;
    // Zero is what the remaining wrong entries give: the string "0.5", null, the object and the
    // list. One bad entry costs that point alone, not the whole shape.
    clamped.pts.fill(0.0f);
    clamped.pts[0] = 1.0f;  // 7 clamps
    clamped.pts[1] = -1.0f; // -2.5 clamps
    clamped.pts[4] = 1.0f;  // true reads as 1
    const juce::String sixteen = "[7, -2.5, \"0.5\", null, true, {}, [], 0, 0, 0, 0, 0, 0, 0, 0, 0]";

    struct Case
    {
        const char* name;
        juce::String text;
        DrawnShape first;
    };
    // A list of the wrong length is neither padded nor cut: 15 or 17 zeros give the sine, not a
    // flat line. The sixteen mixed entries have the right length, so they are read one by one.
    const Case cases[] = {
        { "no list", "{\"pts\": []}", def },
        { "empty list", "[]", def },
        { "not an object", "[5]", def },
        { "no pts", "[{\"steps\": false}]", def },
        { "pts not a list", "[{\"pts\": \"0.5\"}]", def },
        { "15 points", "[{\"pts\": [0,0,0,0,0,0,0,0,0,0,0,0,0,0,0]}]", def },
        { "17 points", "[{\"pts\": [0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0]}]", def },
        { "wrong entries", "[{\"pts\": " + sixteen + "}]", clamped },
    };
    for (const auto& c : cases)
    {
        const DrawnShapes got = lfoDrawFromVar(parseJson(c.text));
        EXPECT_EQ(got[0], c.first) << c.name;
        EXPECT_EQ(got[1], def) << c.name << ": a missing second entry is the default";
    }

    // "steps" reads as a bool; anything absent is smooth.
    EXPECT_TRUE(lfoShapeFromVar(parseJson("{\"steps\": 1}")).steps);
    EXPECT_FALSE(lfoShapeFromVar(parseJson("{\"steps\": 0}")).steps);
    EXPECT_FALSE(lfoShapeFromVar(juce::var()).steps);
    // Non-finite numbers cannot come from JSON text, but can from the page's own values.
    juce::Array<juce::var> pts;
    // Infinity reads as 0, not as the upper limit 1 that a large finite number such as 7 clamps
    // to. Its neighbour keeps 0.25, which shows the rest of the list is still used.
    for (int i = 0; i < numLfoPoints; ++i)
        pts.add(i == 3 ? std::numeric_limits<double>::infinity() : 0.25);
    // DynamicObject is reference counted; wrapping the pointer in a juce::var below takes
    // ownership, so it is not deleted here.
    auto* o = new juce::DynamicObject();
    o->setProperty("pts", pts);
    const DrawnShape inf = lfoShapeFromVar(juce::var(o));
    EXPECT_EQ(inf.pts[3], 0.0f);
    EXPECT_EQ(inf.pts[2], 0.25f);
}
