// When the services are due, from ping.json's keys, with the values a damaged file holds.
#include "state/JsonText.h"
#include "state/ServiceSchedule.h"

#include <gtest/gtest.h>

namespace
{
// A fixed time instead of the clock, so the rows can sit exactly one millisecond either side of a
// limit.
constexpr juce::int64 now = 1700000000000;
constexpr juce::int64 day = talvek::serviceDayMs;

// Rows are written as JSON text because the type the parser gives each value, such as number,
// string or bool, is part of what is tested.
juce::var state(const juce::String& json)
{
    return talvek::parseJson(json);
}

TEST(ServiceSchedule, UpdateCheckADayAfterItsLastStart)
{
    struct Case
    {
        juce::String json;
        bool due;
    };
    // The check is due once now minus updTry reaches a full day: exactly a day is due, one
    // millisecond less is not. An absent time acts as 0, which is far more than a day ago. In the
    // last row the fraction is dropped and the time still counts; read as absent, it would make
    // the check due.
    const Case cases[] = {
        { "{}", true },
        { R"({"updTry": )" + juce::String(now - day) + "}", true },
        { R"({"updTry": )" + juce::String(now - day + 1) + "}", false },
        { R"({"updTry": )" + juce::String(now) + "}", false },
        // Later than now counts as 0: a clock set back, or a bad value, does not block for ever.
        { R"({"updTry": )" + juce::String(now + 1) + "}", true },
        { R"({"updTry": 1e300})", true },
        { R"({"updTry": -5})", true },
        { R"({"updTry": -1e300})", true },
        // The wrong type reads as absent.
        { R"({"updTry": ")" + juce::String(now) + R"("})", true },
        { R"({"updTry": true})", true },
        { R"({"updTry": [1]})", true },
        { R"({"updTry": )" + juce::String(now - 10) + ".75}", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(talvek::updateCheckDue(state(c.json), now), c.due) << c.json;
}

TEST(ServiceSchedule, PingFirstUntilDeliveredThenWeekly)
{
    using talvek::PingKind;
    // At exactly a day the last try stops holding a ping back; one millisecond less still blocks
    // it.
    const juce::String recent = juce::String(now - day + 1), old = juce::String(now - day);
    const juce::String weekAgo = juce::String(now - talvek::serviceWeekMs), lessThanWeek = juce::String(now - talvek::serviceWeekMs + 1);
    struct Case
    {
        juce::String json;
        PingKind kind;
    };
    // A recent lastTry blocks both kinds, even when the week has run out. After that, "first"
    // decides: until it is true the kind is first, whatever "week" holds; once it is true only the
    // age of "week" counts, and a missing one reads as 0, so the weekly ping is due.
    const Case cases[] = {
        { "{}", PingKind::first },
        { R"({"lastTry": )" + recent + "}", PingKind::none },
        { R"({"lastTry": )" + old + "}", PingKind::first },
        { R"({"first": true, "week": )" + weekAgo + "}", PingKind::week },
        { R"({"first": true, "week": )" + lessThanWeek + "}", PingKind::none },
        { R"({"first": true, "week": )" + weekAgo + R"(, "lastTry": )" + recent + "}", PingKind::none },
        { R"({"first": true, "lastTry": 0})", PingKind::week },
        // A "first" that is not a JSON true has not been delivered.
        { R"({"first": 1, "week": )" + lessThanWeek + "}", PingKind::first },
        { R"({"first": "true"})", PingKind::first },
        // Future times count as 0.
        { R"({"first": true, "week": )" + juce::String(now + day) + "}", PingKind::week },
        { R"({"lastTry": )" + juce::String(now + day) + "}", PingKind::first },
        { R"({"first": true, "week": "0"})", PingKind::week },
    };
    // Compared as ints so that a failure prints two plain numbers.
    for (const auto& c : cases)
        EXPECT_EQ(int(talvek::pingDue(state(c.json), now)), int(c.kind)) << c.json;
    EXPECT_STREQ(talvek::pingKindName(PingKind::first), "first");
    EXPECT_STREQ(talvek::pingKindName(PingKind::week), "week");
}

TEST(ServiceSchedule, StoredTimesAreWholeMillisecondsWithinNow)
{
    struct Case
    {
        const char* json;
        juce::int64 time;
    };
    // Fractions are cut off, not rounded, so 5.9 gives 5. The limit includes now itself; one
    // millisecond later gives 0, the same as a missing key.
    const Case cases[] = {
        { R"({"t": 5})", 5 },
        { R"({"t": 5.9})", 5 },
        { R"({"t": 1700000000000})", now },
        { R"({"t": 1700000000001})", 0 },
        { R"({"t": null})", 0 },
        { R"({"t": {}})", 0 },
        { R"({})", 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(talvek::storedTime(state(c.json), "t", now), c.time) << c.json;
    // A void var has no properties at all, yet it must read as 0 just like an object without the
    // key.
    EXPECT_EQ(talvek::storedTime(juce::var(), "t", now), 0);
}
} // namespace
