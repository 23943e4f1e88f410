/*
 * Works out from stored times whether a check or ping is due. Both decisions go through
 * storedTime(), whose 0 for an unusable stamp makes the elapsed time huge, so the service counts
 * as due.
 */
#include "state/ServiceSchedule.h"

#include "state/PingFile.h"

#include <cmath>

namespace talvek
{
juce::int64 storedTime(const juce::var& state, const juce::Identifier& key, juce::int64 now)
{
    const juce::var v = state.getProperty(key, {});
    if (!(v.isInt() || v.isInt64() || v.isDouble()))
        return 0;
    const double t = std::trunc(double(v));
    // Compared as doubles first: a huge or non-finite value must not be converted.
    if (!std::isfinite(t) || t < 0.0 || t > double(now))
        return 0;
    // An integer is taken directly, since a double cannot hold every large one exactly; the range
    // is then tested again on the exact value.
    const juce::int64 whole = v.isDouble() ? juce::int64(t) : juce::int64(v);
    return whole < 0 || whole > now ? 0 : whole;
}

const char* pingKindName(PingKind kind)
{
    switch (kind)
    {
    case PingKind::first: return "first";
    case PingKind::week: return "week";
    case PingKind::none: break;
    }
    return "";
}

bool updateCheckDue(const juce::var& state, juce::int64 now)
{
    return now - storedTime(state, "updTry", now) >= serviceDayMs;
}

PingKind pingDue(const juce::var& state, juce::int64 now)
{
    if (now - storedTime(state, "lastTry", now) < serviceDayMs)
        return PingKind::none;
    if (!pingFlag(state, "first"))
        return PingKind::first;
    // Reached with "first" delivered: six days after "week" gives none, seven gives week.
    return now - storedTime(state, "week", now) >= serviceWeekMs ? PingKind::week : PingKind::none;
}

bool storeStatsOn(const juce::File& dataFolder, bool on)
{
    return PingFile(dataFolder).set({ { "off", !on } });
}
} // namespace talvek
