#pragma once
// When the online services are due, from the keys they keep in ping.json. Every value is read
// the way a hand-edited or damaged file needs: a key of another type counts as absent, and a
// stored time later than now counts as 0, so no value can hold a service back for ever.

#include <juce_core/juce_core.h>

namespace talvek
{
constexpr juce::int64 serviceDayMs = 86400000;
constexpr juce::int64 serviceWeekMs = 7 * serviceDayMs;

// A stored time (milliseconds since 1970): 0 when absent, not a number, negative or later than
// now.
juce::int64 storedTime(const juce::var& state, const juce::Identifier& key, juce::int64 now);

enum class PingKind
{
    none,
    first, // the install has never been counted
    week   // the weekly count
};
const char* pingKindName(PingKind kind); // "first", "week"; "" for none

// Whether a day has passed since the last update-check start (ignoring the switch).
bool updateCheckDue(const juce::var& state, juce::int64 now);

// Which ping a construction at now sends (ignoring the switch): a day after the last attempt,
// "first" until one has been delivered, then "week" seven days after the last delivery.
PingKind pingDue(const juce::var& state, juce::int64 now);

// The statistics switch as the file keeps it ("off" is its opposite), beside the other keys.
// False, silently, when the file cannot be written.
bool storeStatsOn(const juce::File& dataFolder, bool on);
} // namespace talvek
