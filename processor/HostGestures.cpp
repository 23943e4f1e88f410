/*
 * Keeps a list of the parameters whose gesture is open; begin and end change it and refuse a call
 * that does not fit, and tell consults it to send either a bare value or a complete gesture.
 */
#include "processor/HostGestures.h"

#include <algorithm>

namespace talvek
{
bool HostGestures::begin(juce::AudioProcessorParameter& p)
{
    if (isOpen(p))
        return false;
    // Listed before the host hears of it, so a listener calling back from beginChangeGesture
    // already finds the gesture open.
    open.push_back(&p);
    p.beginChangeGesture();
    return true;
}

bool HostGestures::end(juce::AudioProcessorParameter& p)
{
    const auto it = std::find(open.begin(), open.end(), &p);
    if (it == open.end())
        return false;
    open.erase(it);
    p.endChangeGesture();
    return true;
}

bool HostGestures::isOpen(const juce::AudioProcessorParameter& p) const
{
    return std::find(open.begin(), open.end(), &p) != open.end();
}

void HostGestures::tell(juce::AudioProcessorParameter& p, float normalised)
{
    if (isOpen(p))
    {
        p.setValueNotifyingHost(normalised);
        return;
    }
    p.beginChangeGesture();
    p.setValueNotifyingHost(normalised);
    p.endChangeGesture();
}
} // namespace talvek
