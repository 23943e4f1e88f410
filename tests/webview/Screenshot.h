#pragma once
// A picture of what the display shows, taken by the desktop's own tool (ImageMagick's import),
// so it sees what a person would: the web view's pixels as the X server has them, not the page's
// idea of itself.

#include "webview/PageProbe.h"

namespace talvek::smoke
{
// Takes area of the screen into png and checks it is not blank: a page that painted nothing
// leaves one colour, the window's.
Check checkScreenshot(juce::Rectangle<int> area, const juce::File& png);
} // namespace talvek::smoke
