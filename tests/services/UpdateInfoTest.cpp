// What the update check offers: versions compared by their first three numbers, the download
// only under the site root, the note cut by characters.
#include "state/JsonText.h"
#include "state/UpdateInfo.h"

#include <gtest/gtest.h>

namespace
{
const juce::String root = "https://talvek.example/";

// The default address lies under the root, so a test that varies only the version or the note is
// never refused because of the download. The var holds a counted reference to the new object, so
// nothing here deletes it.
juce::var manifest(const juce::String& version, const juce::String& url = root + "TALVEK.deb", const juce::String& note = "n")
{
    auto* o = new juce::DynamicObject();
    o->setProperty("version", version);
    o->setProperty("url", url);
    o->setProperty("note", note);
    return juce::var(o);
}

TEST(UpdateInfo, OffersOnlyANewerVersionByItsFirstThreeParts)
{
    struct Case
    {
        const char* version;
        bool offered;
    };
    const Case cases[] = {
        { "0.2.1", false },   { "0.2.10", true },      { "0.3", true },        { "1.0.0", true },
        { "0.2.1.9", false }, { "0.2", false },        { "0.2.0", false },     { "0.1.99", false },
        { " 0.2.2 ", true },  { "0.2.2-beta", true },  { "0.2.x", false },     { "v0.3", true }, // "v0" reads 0
        { "0..3", false },    { "0.2.01", false },     { "", false },          { ".", false },
        // Thirty digits saturate rather than wrap round to a small number.
        { "0.2.999999999999999999999999999999", true }, { "999999999999999999999999999999", true },
    };
    for (const auto& c : cases)
    {
        // A void result means that nothing is offered.
        const juce::var info = talvek::updateInfo(manifest(c.version), "0.2.1", root);
        EXPECT_EQ(!info.isVoid(), c.offered) << "version '" << c.version << "'";
        if (c.offered)
        {
            // Parsing must not tidy the text that is passed on: " 0.2.2 " keeps its spaces.
            EXPECT_EQ(info["v"].toString(), juce::String(c.version)) << "the version as received";
        }
    }
}

TEST(UpdateInfo, VersionPartsSaturate)
{
    // The first twenty digits of the first part are UINT64_MAX itself, so the final 9 is the digit
    // that overflows. The 3 shows that a saturated part does not stop the later ones from being
    // read.
    const auto huge = talvek::versionParts("184467440737095516159.99999999999999999999999999999.3");
    EXPECT_EQ(huge[0], UINT64_MAX);
    EXPECT_EQ(huge[1], UINT64_MAX);
    EXPECT_EQ(huge[2], 3u);
    // The largest value that fits is read exactly, and one below it must not be rounded up to the
    // limit.
    EXPECT_EQ(talvek::versionParts("18446744073709551615")[0], UINT64_MAX);
    EXPECT_EQ(talvek::versionParts("18446744073709551614")[0], UINT64_MAX - 1);
    // Both saturate: equal, so not newer.
    EXPECT_FALSE(talvek::isNewerVersion("99999999999999999999999999999999", "99999999999999999999999999999"));
}

TEST(UpdateInfo, TheDownloadMustLieUnderTheSiteRoot)
{
    struct Case
    {
        const char* url;
        const char* siteRoot;
        bool offered;
    };
    // The address must begin with the whole root, character for character. The root alone passes,
    // an empty address does not, and "http:" already differs at its fifth character.
    const Case cases[] = {
        { "https://talvek.example/TALVEK.deb", "https://talvek.example/", true },
        { "https://talvek.example/", "https://talvek.example/", true },
        { "https://talvek.example.evil/x", "https://talvek.example/", false },
        { "https://TALVEK.example/x", "https://talvek.example/", false }, // exact, letter case included
        { "http://talvek.example/x", "https://talvek.example/", false },
        { "", "https://talvek.example/", false },
        // No site root: every address would begin with it, so none is offered.
        { "https://talvek.example/x", "", false },
        { "", "", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(!talvek::updateInfo(manifest("0.3.0", c.url), "0.2.1", c.siteRoot).isVoid(), c.offered)
            << c.url << " under '" << c.siteRoot << "'";
}

TEST(UpdateInfo, TheNoteIsCutToItsFirst160Characters)
{
    struct Case
    {
        juce::String note;
        int chars;
    };
    const juce::String threeBytes = juce::String::fromUTF8("\xe2\x99\xaa"); // one character, three bytes
    // Rows cover a note above the limit, one exactly at it, and shorter ones, which stay whole.
    const Case cases[] = {
        { juce::String::repeatedString("a", 200), 160 },
        { juce::String::repeatedString(threeBytes, 200), 160 },
        { juce::String::repeatedString("b", 160), 160 },
        { "short", 5 },
        { "", 0 },
    };
    for (const auto& c : cases)
    {
        const juce::var info = talvek::updateInfo(manifest("0.3.0", root + "x", c.note), "0.2.1", root);
        // Stops here on a refused manifest: the note of a void result reads as empty, so the row
        // with the empty note would pass by mistake.
        ASSERT_FALSE(info.isVoid());
        EXPECT_EQ(info["note"].toString().length(), c.chars);
        // The length alone would not notice a changed ending, such as an ellipsis in place of the
        // last character.
        EXPECT_TRUE(c.note.startsWith(info["note"].toString()));
    }
    const juce::var info = talvek::updateInfo(manifest("0.3.0", root + "x", juce::String::repeatedString(threeBytes, 200)), "0.2.1", root);
    // 160 characters of three bytes each make 480. A cut at 160 bytes would have left only 53
    // whole characters.
    EXPECT_EQ(info["note"].toString().getNumBytesAsUTF8(), size_t(480));
}

TEST(UpdateInfo, ValuesThatAreNotTextCountAsAbsent)
{
    struct Case
    {
        const char* json;
        bool offered;
        const char* note;
    };
    // Version and url are both required as text: the number 1 is refused although "1" would be
    // newer than 0.2.1. The note is optional, and a 5 there becomes an empty note, not "5". A
    // reply whose top level is an array, a string or null offers nothing.
    const Case cases[] = {
        { R"({"version": "0.3", "url": "https://talvek.example/x", "note": "hi"})", true, "hi" },
        { R"({"version": "0.3", "url": "https://talvek.example/x", "note": 5})", true, "" },
        { R"({"version": "0.3", "url": "https://talvek.example/x"})", true, "" },
        { R"({"version": 1, "url": "https://talvek.example/x"})", false, "" },
        { R"({"version": "0.3", "url": ["https://talvek.example/x"]})", false, "" },
        { R"({"url": "https://talvek.example/x"})", false, "" },
        { R"(["0.3"])", false, "" },
        { R"("0.3")", false, "" },
        { "null", false, "" },
    };
    for (const auto& c : cases)
    {
        // Parsed from text because manifest() can only build string values.
        const juce::var info = talvek::updateInfo(talvek::parseJson(c.json), "0.2.1", root);
        EXPECT_EQ(!info.isVoid(), c.offered) << c.json;
        // The note expected in a refused row is never compared, and a void result has no object to
        // ask for its properties.
        if (c.offered)
        {
            EXPECT_EQ(info["note"].toString(), juce::String(c.note)) << c.json;
            // The result has the same three properties even when the manifest had no usable note.
            EXPECT_EQ(info.getDynamicObject()->getProperties().size(), 3);
        }
    }
}
} // namespace
