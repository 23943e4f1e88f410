#pragma once
// What the smoke checks of the running page beyond its first report: the order and timing of
// the events it sends as it starts, the Studio view's layout, and that the header keeps
// refreshing. Pure functions of what was recorded, so each reads as a rule.

#include "webview/PageProbe.h"

namespace talvek::smoke
{
// The page asks for its window size a while after it starts (260 ms after its controls exist;
// the page's tests hold the exact time on a controlled clock), never at once. Here the clock is
// the machine's: a loaded one stretches the page's start by several hundred milliseconds, so
// only a request that never came or came seconds late fails.
constexpr double sizeGapMinMs = 200.0, sizeGapMaxMs = 5000.0;

// Its first event stores that the percussion voice is hidden; then a "window" size follows.
// gapMs gets the time between the two, or stays -1 when either is missing.
juce::Array<Check> checkStartEvents(const PageEventLog& events, double& gapMs);

// What Studio must show, from the file the page's own tests hold to Chromium: { "ids": [...],
// "studioControls": N, "studioHeight": H }. A void var when the file cannot be read.
juce::var readStudioLayout(const juce::File& file);

// The page's answer to the layout script ("missing", "built", "shown", "height", "hooked")
// against layout.
juce::Array<Check> checkLayoutReport(const juce::String& reportJson, const juce::var& layout);

// The header's refresh as the page recorded it: { "since", "now", "calls": [...] }, the page's
// ms from the watch starting to the read, and each refresh between. It runs every half second,
// so two seconds see at least three, the last one under a second ago.
Check checkHeaderRefresh(const juce::String& reportJson);
} // namespace talvek::smoke
