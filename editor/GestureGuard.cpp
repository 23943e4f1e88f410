#include "editor/GestureGuard.h"

#include <algorithm>

namespace talvek
{
void GestureGuard::set(juce::AudioProcessorParameter& p, bool on)
{
    const auto it = std::find(open.begin(), open.end(), &p);
    if (on && it == open.end())
    {
        if (host.begin(p))
            open.push_back(&p);
    }
    else if (!on && it != open.end())
    {
        open.erase(it);
        host.end(p);
    }
}

void GestureGuard::endAll()
{
    // Taken out first: a host's listener may call back into the editor.
    auto ending = std::move(open);
    open.clear();
    for (auto* p : ending)
        host.end(*p);
}

bool GestureGuard::isOpen(const juce::AudioProcessorParameter& p) const
{
    return std::find(open.begin(), open.end(), &p) != open.end();
}
} // namespace talvek
