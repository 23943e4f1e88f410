// Which addresses reach the desktop: the launcher's own gate and the update download's root rule.
#include "editor/RecordingLauncher.h"
#include "editor/UrlPolicy.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace
{
// Each row is judged twice: `launchable` depends on `url` alone, `update` on `url` together with
// `root`. No row expects `update` without `launchable`, so an update address has to pass the
// desktop's gate as well.
struct UrlCase
{
    const char* what;
    juce::String url;
    juce::String root;
    bool launchable; // isLaunchableUrl
    bool update;     // isUpdateUrlUnderRoot(url, root)
};

// Must stay above `urlCases`, whose rows are built from it at start-up in order of definition. The
// closing "/" matters: without it the neighbouring folder "dlx" would begin with the root's text
// too.
const juce::String root = "https://talvek.example/dl/";

// Many rows differ from an accepted address in one point, so a failure names the rule. The
// dot-segment rows begin with the root's text yet leave its folder: "/dl/../../etc/x" resolves to
// "/etc/x", and "%2E%2e" decodes to "..". They stay launchable, since `isLaunchableUrl` is given
// no root to compare with.
const UrlCase urlCases[] = {
    { "https under the root", root + "talvek-0.3.0.tar.gz", root, true, true },
    { "the root itself", root, root, true, true },
    { "javascript", "javascript:alert(1)", root, false, false },
    { "outside the root", "https://other.example/dl/talvek.tar.gz", root, true, false },
    { "beside the root's folder", "https://talvek.example/dlx/talvek.tar.gz", root, true, false },
    { "a space", root + "talvek 0.3.0.tar.gz", root, false, false },
    { "no site root", root + "talvek.tar.gz", "", true, false },
    { "a mailto", "mailto:feedback@talvek.invalid?subject=x", root, true, false },
    { "command text is URI text", root + "$(touch%20x)", root, true, true },
    { "http", "http://talvek.example/dl/x", "http://talvek.example/dl/", false, false },
    { "upper-case scheme", "HTTPS://talvek.example/dl/x", root, false, false },
    { "file", "file:///etc/passwd", root, false, false },
    { "empty", "", root, false, false },
    { "dot segments leave the root", root + "../../etc/x", root, true, false },
    { "encoded dot segments", root + "%2E%2e/x", root, true, false },
    { "a single dot segment", root + "./x", root, true, false },
    { "dots inside a name", root + "talvek...tar.gz", root, true, true },
    { "dots in the query only", root + "x?p=../..", root, true, true },
    { "broken escape", root + "a%zz", root, false, false },
    { "escape cut short", root + "a%4", root, false, false },
    { "double quote", root + "a\"b", root, false, false },
    { "backslash", root + "a\\b", root, false, false },
    { "line feed", root + "a\nb", root, false, false },
    { "non-ASCII", root + juce::String::charToString(0xe9), root, false, false },
    // U+012D narrowed to a char would read as "-".
    { "wide character over a kept one", root + juce::String::charToString(0x12d), root, false, false },
    // A root without a closing "/" must not admit a longer host name or a user-info trick.
    { "root without slash, longer host", "https://talvek.example.evil.net/x", "https://talvek.example", true, false },
    { "root without slash, user info", "https://talvek.example@evil.net/x", "https://talvek.example", true, false },
    { "root without slash, path", "https://talvek.example/dl/x", "https://talvek.example", true, true },
    { "root without slash, query", "https://talvek.example?v=1", "https://talvek.example", true, true },
    { "root not https", "https://talvek.example/x", "talvek.example/", true, false },
    { "root not URI text", "https://talvek.example/a b/x", "https://talvek.example/a b/", false, false },
};
} // namespace

TEST(UrlPolicy, LaunchableAndUpdateAddresses)
{
    for (const auto& c : urlCases)
    {
        EXPECT_EQ(talvek::isLaunchableUrl(c.url), c.launchable) << c.what << ": " << c.url;
        EXPECT_EQ(talvek::isUpdateUrlUnderRoot(c.url, c.root), c.update) << c.what << ": " << c.url;
    }
}

// The gate sits in the interface, so the recorder tests and talvek-host use sees what a real
// launcher would start.
TEST(UrlPolicy, EveryLauncherOpensOnlyLaunchableAddresses)
{
    talvek::RecordingLauncher launcher;
    juce::StringArray expected;
    for (const auto& c : urlCases)
    {
        // Refused addresses are passed in too and must leave no entry. One launcher takes them
        // all, so the comparison below covers their order as well.
        launcher.open(c.url);
        if (c.launchable)
            expected.add(c.url);
    }
    EXPECT_EQ(launcher.opened.joinIntoString("\n"), expected.joinIntoString("\n"));
}

TEST(UrlPolicy, UriTextTakesEveryUriCharacterAndNothingElse)
{
    // Punctuation that may stand by itself. "%" is left out because it counts only with two hex
    // digits after it, as in "%2F"; the loop below therefore expects a lone "%" to fail.
    const std::string marks = "-._~:/?#[]@!$&'()*+,;=";
    EXPECT_TRUE(talvek::isUriText("AZaz09" + juce::String(marks) + "%2F%af"));
    // Starts at 1 because a zero character ends a string, and stops at 127 to stay within ASCII;
    // the table above holds the wider characters.
    for (int c = 1; c < 128; ++c)
    {
        const bool expected = std::isalnum(c) || marks.find(static_cast<char>(c)) != std::string::npos;
        EXPECT_EQ(talvek::isUriText(juce::String::charToString(static_cast<juce::juce_wchar>(c))), expected)
            << "character " << c;
    }
}
