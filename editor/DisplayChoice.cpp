#include "editor/DisplayChoice.h"

#include <algorithm>
#include <cmath>

namespace talvek
{
namespace
{
// Halves go to the even neighbour (the default rounding mode), as a display's scaled edges can
// land on .5 and must not favour one side.
juce::int64 evenRounded(double v)
{
    return juce::int64(std::nearbyint(v));
}
} // namespace

int chooseDisplay(juce::Rectangle<int> window, const std::vector<juce::Rectangle<double>>& displays)
{
    juce::int64 best = -1;
    int chosen = -1;
    for (size_t i = 0; i < displays.size(); ++i)
    {
        const auto& d = displays[i];
        const auto x = evenRounded(d.getX()), y = evenRounded(d.getY());
        const auto w = evenRounded(d.getWidth()), h = evenRounded(d.getHeight());
        const auto overlapW = std::min<juce::int64>(x + w, window.getRight()) - std::max<juce::int64>(x, window.getX());
        const auto overlapH = std::min<juce::int64>(y + h, window.getBottom()) - std::max<juce::int64>(y, window.getY());
        const auto area = overlapW >= 0 && overlapH >= 0 ? overlapW * overlapH : 0;
        if (area >= best)
        {
            best = area;
            chosen = int(i);
        }
    }
    return chosen;
}
} // namespace talvek
