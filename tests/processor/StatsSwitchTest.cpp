// The page's usage-statistics switch: shown at once, kept in ping.json beside the services' keys.
#include "processor/TalvekProcessor.h"
#include "state/JsonText.h"
#include "state/PingFile.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace
{
using talvek::test::TempHome;

juce::var pingState(const TempHome& home)
{
    return talvek::parseJson(home.pingFile().loadFileAsString());
}

TEST(StatsSwitch, OffIsStoredBesideTheOtherKeysAndShownAtOnce)
{
    TempHome home;
    home.writePing(R"({"updTry": 3, "off": false, "latest": {"version": "1.0.0"}, "week": 9})");
    TalvekProcessor proc;
    ASSERT_EQ(proc.dataFolder, home.dataFolder());
    ASSERT_TRUE(proc.statsOn());

    proc.setStatsOn(false);
    EXPECT_FALSE(proc.statsOn());
    juce::var st = pingState(home);
    EXPECT_TRUE(talvek::pingFlag(st, "off"));
    EXPECT_EQ(int(st["updTry"]), 3);
    EXPECT_EQ(int(st["week"]), 9);
    EXPECT_EQ(st["latest"]["version"].toString(), "1.0.0");
    EXPECT_EQ(st.getDynamicObject()->getProperties().size(), 4);

    proc.setStatsOn(true);
    EXPECT_TRUE(proc.statsOn());
    st = pingState(home);
    ASSERT_TRUE(st["off"].isBool());
    EXPECT_FALSE(bool(st["off"]));
    EXPECT_EQ(int(st["updTry"]), 3);
}

// A service thread that read the file before the user's switch and writes after it: the switch
// waits for it and is written last, so the opt-out stays and the thread's keys stay too.
TEST(StatsSwitch, ASwitchDuringAServiceWriteKeepsBoth)
{
    TempHome home;
    home.writePing(R"({"off": false, "first": false})");
    TalvekProcessor proc;

    juce::WaitableEvent inside;
    std::thread service([&] {
        talvek::PingFile(proc.dataFolder).update([&](juce::DynamicObject& state) {
            inside.signal();
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            state.setProperty("first", true);
            state.setProperty("lastTry", 0);
        });
    });
    ASSERT_TRUE(inside.wait(10000));
    proc.setStatsOn(false);
    EXPECT_FALSE(proc.statsOn());
    service.join();

    const juce::var st = pingState(home);
    EXPECT_TRUE(talvek::pingFlag(st, "off"));
    EXPECT_TRUE(talvek::pingFlag(st, "first"));
    EXPECT_TRUE(st.hasProperty("lastTry"));
}

TEST(StatsSwitch, ANewInstanceStartsFromTheStoredSwitch)
{
    struct Case
    {
        const char* ping; // nullptr: no file
        bool statsOn;
    };
    const Case cases[] = {
        { nullptr, true },
        { R"({"off": true})", false },
        { R"({"off": false})", true },
        { R"({"off": "true"})", true }, // a value of another type reads as missing
        { R"({"off": 1})", true },
        { "not JSON", true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.ping != nullptr ? c.ping : "no file");
        TempHome home;
        if (c.ping != nullptr)
            home.writePing(c.ping);
        TalvekProcessor proc;
        EXPECT_EQ(proc.statsOn(), c.statsOn);
    }
    // The switch written by one instance is what the next one starts with.
    TempHome home;
    {
        TalvekProcessor first;
        first.setStatsOn(false);
    }
    TalvekProcessor second;
    EXPECT_FALSE(second.statsOn());
}

TEST(StatsSwitch, ADataFolderThatCannotBeMadeGivesNoFileAndNoFailure)
{
    TempHome home;
    // HOME is a regular file, so no folder can be made inside it.
    const juce::File blocker = home.dir.file("blocker");
    ASSERT_TRUE(blocker.replaceWithText("x"));
    TempHome::point(blocker);
    TalvekProcessor proc;
    EXPECT_TRUE(proc.statsOn());

    proc.setStatsOn(false);
    EXPECT_FALSE(proc.statsOn());
    EXPECT_FALSE(proc.dataFolder.exists());
    EXPECT_EQ(blocker.loadFileAsString(), "x");
}
} // namespace
