#pragma once
// The parameter indices that the processor's parts use to hand values to the host (through the
// pending values) or to show them on the Launchpad: each is the parameter's position in the
// layout, -1 when the layout lacks it. Filled once at construction from the parameter table.

#include <juce_core/juce_core.h>

#include <array>

namespace talvek
{
struct ParamIndices
{
    juce::int32 algoIndex = -1, rootIndex = -1, chainOnIndex = -1, stepsIndex = -1, chordIndex = -1,
                acidOctIndex = -1, acidOnIndex = -1, dubOnIndex = -1, bassOnIndex = -1, acid2OnIndex = -1,
                percOnIndex = -1, xfadeIndex = -1, xfAIndex = -1, xfBIndex = -1, triggerIndex = -1,
                feelIndex = -1, cellIndex = -1, dubOctIndex = -1, scaleIndex = -1, energyIndex = -1,
                rootSeqOnIndex = -1, dubRateIndex = -1, beatPatternIndex = -1;
    // The eight lane densities in lane order, which a slot's drum data sets.
    std::array<juce::int32, 8> laneDensityIndex {};
    // The Launchpad's three fader pages, column by column.
    std::array<std::array<juce::int32, 8>, 3> lpFaderIndex {};

    // Every index from the table, in one pass over its rows; faderIds names the fader pages'
    // parameters.
    void fill(const char* const (&faderIds)[3][8]);
};
} // namespace talvek
