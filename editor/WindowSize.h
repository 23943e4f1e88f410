#pragma once
// The window's size by the page's view mode: one width, and a height per mode.

#include <juce_core/juce_core.h>

namespace talvek
{
constexpr int editorWidth = 1120;

// "midi" 616, "mini" 604, anything else ("full", another text, no key) 700.
inline int editorHeightFor(const juce::String& viewMode)
{
    if (viewMode == "midi")
        return 616;
    if (viewMode == "mini")
        return 604;
    return 700;
}
} // namespace talvek
