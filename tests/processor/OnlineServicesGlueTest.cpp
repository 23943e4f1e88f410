// Which instances go online, with which format, and that one made as the tests and talvek-host
// make theirs never does, even when both services are long due.
#include "processor/ServiceSettings.h"
#include "processor/TalvekProcessor.h"
#include "state/JsonText.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

namespace
{
using P = juce::AudioProcessor;
using talvek::test::TempHome;

TEST(OnlineServicesGlue, OnlyAWrapperOfTheThreeUsesTheBuiltAddresses)
{
    const talvek::ServiceSettings built { "https://talvek.example/", "https://talvek.example/ping" };
    struct Case
    {
        P::WrapperType type, loadedAs;
        bool online;
        const char* format;
    };
    const Case cases[] = {
        { P::wrapperType_VST3, P::wrapperType_VST3, true, "vst3" },
        { P::wrapperType_LV2, P::wrapperType_LV2, true, "lv2" },
        { P::wrapperType_Standalone, P::wrapperType_Standalone, true, "app" },
        // talvek-host --standalone and the tests set the type without a wrapper.
        { P::wrapperType_Standalone, P::wrapperType_Undefined, false, "app" },
        { P::wrapperType_Undefined, P::wrapperType_Undefined, false, "" },
        { P::wrapperType_VST3, P::wrapperType_Undefined, false, "vst3" },
        { P::wrapperType_AudioUnit, P::wrapperType_AudioUnit, false, "" },
        { P::wrapperType_VST, P::wrapperType_VST, false, "" },
    };
    for (const auto& c : cases)
    {
        const auto s = talvek::serviceSettingsFor(c.type, c.loadedAs, built);
        EXPECT_EQ(s.siteRoot.isNotEmpty(), c.online) << int(c.type) << " loaded as " << int(c.loadedAs);
        EXPECT_EQ(s.pingUrl.isNotEmpty(), c.online) << int(c.type) << " loaded as " << int(c.loadedAs);
        EXPECT_EQ(talvek::pingFormat(c.type), c.format);
    }
}

TEST(OnlineServicesGlue, ATestInstanceNeverGoesOnline)
{
    for (const auto type : { P::wrapperType_Undefined, P::wrapperType_Standalone })
    {
        TempHome home;
        // Both services long due, a newer version stored.
        const char* const before = R"({"updTry": 1, "lastTry": 1, "latest": {"version": "9.0.0", "url": "https://talvek.example/x"}})";
        home.writePing(before);
        P::setTypeOfNextNewPlugin(type);
        TalvekProcessor proc;
        P::setTypeOfNextNewPlugin(P::wrapperType_Undefined);
        proc.timerCallback(); // the tick that starts what is due
        proc.timerCallback();
        EXPECT_EQ(home.pingFile().loadFileAsString(), before) << "no time stamp, so nothing started";
        EXPECT_TRUE(proc.getUpdateInfo().isVoid()) << "no site root offers nothing";
        EXPECT_TRUE(proc.statsOn());
    }
}

TEST(OnlineServicesGlue, TheStoredSwitchIsReadAtConstruction)
{
    TempHome home;
    home.writePing(R"({"off": true, "updTry": 1})");
    TalvekProcessor proc;
    EXPECT_FALSE(proc.statsOn());
    proc.timerCallback(); // the pickup finds nothing
    EXPECT_TRUE(proc.getUpdateInfo().isVoid());
}
} // namespace
