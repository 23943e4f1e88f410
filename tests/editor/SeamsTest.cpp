// The time seam and the folders every test runs in.
#include "editor/Clock.h"
#include "editor/ProjectNames.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(Seams, LocalTimeTextAndTheManualClock)
{
    // Dates and times that do not exist are refused, not rolled over: 2026-02-31 does not turn
    // into 3 March, nor 24:00:00 into the next midnight. The layout is fixed too, so a one-digit
    // month or a "T" fails.
    const struct
    {
        const char* text;
        bool valid;
    } cases[] = {
        { "2026-06-01 12:00:00", true }, { "2026-02-28 23:59:59", true }, { "2026-02-31 10:00:00", false },
        { "2026-13-01 10:00:00", false }, { "2026-06-01 24:00:00", false }, { "2026-06-01T12:00:00", false },
        { "2026-6-01 12:00:00", false },  { "", false },                   { "1969-12-31 23:59:59", false },
    };
    for (const auto& c : cases)
    {
        const auto ms = talvek::parseLocalTime(c.text);
        ASSERT_EQ(ms.has_value(), c.valid) << c.text;
        if (ms)
        {
            EXPECT_EQ(juce::Time(*ms).formatted("%Y-%m-%d %H:%M:%S"), c.text); // local time both ways
        }
    }
    talvek::ManualClock clock(5000);
    EXPECT_EQ(clock.nowMs(), 5000);
    // Each step is 33.33 ms, so the clock has to carry the fraction from call to call. Cutting it
    // to 33 would end at 5000 + 30 * 33 = 5990.
    for (int i = 0; i < 30; ++i)
        clock.advance(1000.0 / 30.0);
    EXPECT_EQ(clock.nowMs(), 6000); // thirty ticks are a second, not 999 ms
    EXPECT_EQ(clock.localTime().toMilliseconds(), 6000);
}

TEST(Seams, TestsRunInAHomeOfTheirOwn)
{
    const juce::File home(juce::String(std::getenv("HOME")));
    EXPECT_TRUE(home.getFileName().startsWith("talvek-test-home-")) << home.getFullPathName();
    EXPECT_TRUE(home.isDirectory());
    // A folder is not its own child, so each variable must name a place below the home, not the
    // home itself.
    for (const char* name : { "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR" })
        EXPECT_TRUE(juce::File(juce::String(std::getenv(name))).isAChildOf(home)) << name;
    EXPECT_EQ(talvek::productFolder(), home.getChildFile("Music").getChildFile("TALVEK"));
}
