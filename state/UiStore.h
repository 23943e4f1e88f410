#pragma once
// The page's key/value store as the processor owns it: a property object in insertion order,
// every value a string, read and written only under uiStoreLock.

#include <juce_core/juce_core.h>

namespace talvek
{
struct UiStore
{
    juce::CriticalSection uiStoreLock;
    juce::DynamicObject::Ptr uiStore { new juce::DynamicObject() };
};
} // namespace talvek
