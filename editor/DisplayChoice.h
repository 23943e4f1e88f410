#pragma once
// Which display a maximised window fills: the one its bounds overlap most, by the display list's
// order. A pure function of the window's bounds and the displays' areas, so it is tested without
// a screen.

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace talvek
{
// The index into displays (each display's total area, in logical pixels) of the display whose
// area, rounded to whole pixels (halves to the even one), overlaps window most. Ties go to the
// later display, so a window outside every display takes the last one; -1 with no displays.
int chooseDisplay(juce::Rectangle<int> window, const std::vector<juce::Rectangle<double>>& displays);
} // namespace talvek
