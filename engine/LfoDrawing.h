#pragma once
// The drawn shapes of both LFOs as the processor keeps them live: 16 points in -1..1 and the
// stepped flag per LFO. The page, a state load and the audio thread touch single values, so each
// one is an atomic of its own; DrawnShape is the plain copy that is saved and loaded.

#include "engine/Lfo.h"

#include <array>
#include <atomic>

namespace talvek
{
struct DrawnShape
{
    std::array<float, numLfoPoints> pts {};
    bool steps = false; // played stepped rather than smooth

    bool operator==(const DrawnShape&) const = default;
};
using DrawnShapes = std::array<DrawnShape, 2>;

struct LfoDrawing
{
    std::array<std::array<std::atomic<float>, numLfoPoints>, 2> lfoDrawPoints {};
    std::array<std::atomic<bool>, 2> lfoDrawSteps {};
};
} // namespace talvek
