#pragma once
// The drawn LFO shapes as JSON-like values and back: a list of two objects, LFO 1 then LFO 2,
// each {"pts": 16 numbers in -1..1, "steps": bool}. The page, the state chunk and the project
// carry the same form.

#include <juce_core/juce_core.h>

#include "engine/LfoDrawing.h"

namespace talvek
{
// Point i of the default drawn shape: one sine cycle over the 16 points, to three decimals.
float defaultLfoPoint(int i) noexcept;
// One shape: "pts" is taken only as an array of exactly 16 entries (each a number, clamped to
// -1..1; anything else, or a non-finite number, is 0), otherwise the default sine; "steps" as
// a bool, false when absent.
DrawnShape lfoShapeFromVar(const juce::var& shape);
// Both shapes from the list; a missing entry, or a value that is no list, gives the default.
DrawnShapes lfoDrawFromVar(const juce::var& value);

// Points written to three decimals (see roundLfoPoint).
juce::var lfoDrawToVar(const DrawnShapes& shapes);
// A drawn point as it is written: three decimals in single precision.
float roundLfoPoint(float p) noexcept;
} // namespace talvek
