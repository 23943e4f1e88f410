#pragma once
// Runs what was posted to the message thread so far, for a program that drives the message
// thread itself (talvek-host bridge, tests): this build permits no modal loops, so JUCE's own
// "run for a while" is not there. Message thread only.

#include <juce_events/juce_events.h>

namespace juce::detail
{
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

namespace talvek
{
inline void runPostedMessages(int most = 1000)
{
    for (int i = 0; i < most && juce::detail::dispatchNextMessageOnSystemQueue(true); ++i)
    {
    }
}
} // namespace talvek
