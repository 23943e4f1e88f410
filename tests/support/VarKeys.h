#pragma once
// The property names of a JSON object, in order (none for anything that is not an object).

#include <juce_core/juce_core.h>

namespace talvek::test
{
inline juce::StringArray keysOf(const juce::var& v)
{
    juce::StringArray keys;
    if (auto* o = v.getDynamicObject())
        for (const auto& prop : o->getProperties())
            keys.add(prop.name.toString());
    return keys;
}
} // namespace talvek::test
