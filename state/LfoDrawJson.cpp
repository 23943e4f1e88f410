/*
 * Converts the two drawn LFO shapes to and from var trees. Reading repairs its input instead of
 * failing: each shape falls back to the default sine on its own, and a bad point costs only that
 * point. Writing rounds every point to three decimals.
 */
#include "state/LfoDrawJson.h"

#include <algorithm>
#include <cmath>

namespace talvek
{
namespace
{
// A drawn point from the page or a file: numbers only, non-finite 0, clamped to -1..1.
float drawnPoint(const juce::var& v) noexcept
{
    // Checked by type because a var holding text would otherwise be converted to a number.
    if (!(v.isDouble() || v.isInt() || v.isInt64() || v.isBool()))
        return 0.0f;
    const double d = double(v);
    // Finiteness is tested before clamping, so infinity gives 0 rather than 1 and NaN cannot slip
    // through.
    return std::isfinite(d) ? float(std::clamp(d, -1.0, 1.0)) : 0.0f;
}
} // namespace

float defaultLfoPoint(int i) noexcept
{
    // Point 2 of 16 is sin(pi/4), 0.70710..., stored as 0.707.
    const double v = std::sin(2.0 * juce::MathConstants<double>::pi * double(i) / double(numLfoPoints));
    return float(std::round(v * 1000.0) / 1000.0);
}

DrawnShape lfoShapeFromVar(const juce::var& shape)
{
    DrawnShape out;
    const juce::var pts = shape["pts"];
    // A wrong length rejects the whole drawing; no partial shape is filled up with sine points.
    const bool drawn = pts.isArray() && pts.size() == numLfoPoints;
    for (int i = 0; i < numLfoPoints; ++i)
        out.pts[size_t(i)] = drawn ? drawnPoint(pts[i]) : defaultLfoPoint(i);
    out.steps = bool(shape["steps"]);
    return out;
}

DrawnShapes lfoDrawFromVar(const juce::var& value)
{
    const int count = value.isArray() ? value.size() : 0;
    DrawnShapes out;
    for (int n = 0; n < 2; ++n)
        out[size_t(n)] = lfoShapeFromVar(n < count ? value[n] : juce::var());
    return out;
}

float roundLfoPoint(float p) noexcept
{
    if (!std::isfinite(p))
        return 0.0f;
    const float scaled = std::round(p * 1000.0f);
    return scaled / 1000.0f;
}

juce::var lfoDrawToVar(const DrawnShapes& shapes)
{
    juce::Array<juce::var> out;
    for (const auto& shape : shapes)
    {
        juce::Array<juce::var> pts;
        for (float p : shape.pts)
            pts.add(double(roundLfoPoint(p)));
        auto* o = new juce::DynamicObject();
        o->setProperty("pts", pts);
        o->setProperty("steps", shape.steps);
        out.add(juce::var(o));
    }
    return out;
}
} // namespace talvek
