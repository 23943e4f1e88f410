/*
 * Walks the parameter table once, storing the tree's value pointer wherever a row names a slot.
 */
#include "processor/ParamCache.h"

#include "processor/ParameterTable.h"

namespace talvek
{
void ParamCache::fill(juce::AudioProcessorValueTreeState& tree)
{
    for (const auto& row : parameterTable())
        if (ParamPtr* slot = row.cache.in(*this))
            *slot = tree.getRawParameterValue(row.id);
}
} // namespace talvek
