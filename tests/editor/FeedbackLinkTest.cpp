// The feedback mail's link: its context line, its escaping and its address setting.
#include "editor/FeedbackLink.h"
#include "editor/UrlPolicy.h"

#include <gtest/gtest.h>

using P = juce::AudioProcessor;

TEST(FeedbackLink, WrapperNames)
{
    // An undefined wrapper type has to read as CLAP; the other types carry their usual short
    // names, and a wrong one fails with the expected name in the message.
    const std::pair<P::WrapperType, const char*> names[] = {
        { P::wrapperType_Undefined, "CLAP" },   { P::wrapperType_VST, "VST" },
        { P::wrapperType_VST3, "VST3" },        { P::wrapperType_AudioUnit, "AU" },
        { P::wrapperType_AudioUnitv3, "AUv3" }, { P::wrapperType_AAX, "AAX" },
        { P::wrapperType_Standalone, "Standalone" }, { P::wrapperType_Unity, "Unity" },
        { P::wrapperType_LV2, "LV2" },
    };
    for (const auto& [type, name] : names)
        EXPECT_EQ(talvek::wrapperName(type), juce::String(name)) << name;
}

TEST(FeedbackLink, WholeLinkForTheStandalone)
{
    // The format and kernel release are passed in, so the expected text is the same on any
    // machine. The version 0.2.1 is not passed in, so this literal has to change along with it.
    const auto link = talvek::makeFeedbackLink("feedback@talvek.invalid", "Standalone", "6.1.0-18-amd64");
    // The body opens with two line breaks (%0A%0A), then a dash (%E2%80%94), a line break and the
    // same context that stands in the subject's brackets.
    EXPECT_EQ(link, juce::String("mailto:feedback@talvek.invalid"
                                 "?subject=TALVEK%20feedback%20(0.2.1,%20Standalone,%20Linux%206.1.0-18-amd64)"
                                 "&body=%0A%0A%E2%80%94%0A0.2.1,%20Standalone,%20Linux%206.1.0-18-amd64"));
    EXPECT_TRUE(talvek::isLaunchableUrl(link));
}

TEST(FeedbackLink, NoAddressNoLink)
{
    EXPECT_EQ(talvek::makeFeedbackLink("", "VST3", "6.1.0"), juce::String());
}

TEST(FeedbackLink, EscapingKeepsLettersDigitsAndAFewMarks)
{
    // Text outside ASCII is escaped byte by byte as UTF-8: U+00E9 gives two escapes, U+2014 three.
    // A bare & or = would be read as part of the link's query.
    const std::pair<juce::String, const char*> cases[] = {
        { "Abc019", "Abc019" },
        { ",$_-.*!'()", ",$_-.*!'()" },
        { "a b", "a%20b" },
        { "6.8.0+rpt~1", "6.8.0%2Brpt%7E1" },
        { "&=?#%/:@", "%26%3D%3F%23%25%2F%3A%40" },
        { "\n", "%0A" },
        { juce::String::charToString(0xe9), "%C3%A9" },
        { juce::String::charToString(0x2014), "%E2%80%94" },
    };
    for (const auto& [text, escaped] : cases)
        EXPECT_EQ(talvek::mailtoEscape(text), juce::String(escaped)) << text;
}

TEST(FeedbackLink, ContextNamesTheRunningKernel)
{
    // The file ends in a line break, hence the trim.
    const auto release = juce::File("/proc/sys/kernel/osrelease").loadFileAsString().trim();
    ASSERT_TRUE(release.isNotEmpty());
    EXPECT_EQ(talvek::kernelRelease(), release);
    EXPECT_EQ(talvek::feedbackContext("LV2", talvek::kernelRelease()), "0.2.1, LV2, Linux " + release);
}
