#pragma once
// The editor's time: milliseconds since 1970 for the autosave's waits and the local time for
// the time stamps in file names. Tests and talvek-host put a clock there that only moves when
// told, so a run gives the same files every time.

#include <juce_core/juce_core.h>

#include <cmath>
#include <optional>

namespace talvek
{
class Clock
{
public:
    virtual ~Clock() = default;
    virtual juce::int64 nowMs() = 0;
    // The local time at nowMs (the process's time zone).
    juce::Time localTime() { return juce::Time(nowMs()); }
};

class SystemClock final : public Clock
{
public:
    juce::int64 nowMs() override { return juce::Time::currentTimeMillis(); }
};

// A clock that stands still until moved: from a start in ms since 1970, by whole or fractional
// milliseconds (a 30 Hz tick is 1000/30 ms), read to the nearest millisecond.
class ManualClock final : public Clock
{
public:
    explicit ManualClock(juce::int64 startMs = 0) : start(startMs) {}
    juce::int64 nowMs() override { return start + juce::int64(std::llround(elapsed)); }
    void advance(double ms) { elapsed += ms; }
    void set(juce::int64 ms)
    {
        start = ms;
        elapsed = 0.0;
    }

private:
    juce::int64 start;
    double elapsed = 0.0;
};

// "YYYY-MM-DD HH:MM:SS" as local time, in ms since 1970; nothing when the text is not of that
// form or names no real moment.
std::optional<juce::int64> parseLocalTime(const juce::String& text);
} // namespace talvek
