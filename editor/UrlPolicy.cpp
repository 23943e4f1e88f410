/*
 * Decides from the text alone whether an address may be opened. Both URL checks rest on isUriText,
 * which admits only plain ASCII URI characters and complete percent escapes. The update check then
 * compares the address with a site root, case-sensitively and without normalising either.
 */
#include "editor/UrlPolicy.h"

#include <cstring>

namespace talvek
{
namespace
{
bool isHexDigit(juce::juce_wchar c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The test for c > 0 matters: strchr would find the string's terminator for 0.
bool isUriCharacter(juce::juce_wchar c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    // strchr compares as char: a wide character must not be narrowed onto one of these.
    return c > 0 && c < 128 && std::strchr("-._~:/?#[]@!$&'()*+,;=", static_cast<int>(c)) != nullptr;
}

bool isDotSegment(juce::String segment)
{
    // An escaped dot counts as a dot, so "%2E." is read as "..".
    segment = segment.replace("%2e", ".", true);
    return segment == "." || segment == "..";
}

// The path part of what follows the root (up to a query or fragment) holds no "." or ".." segment.
bool hasNoDotSegment(const juce::String& rest)
{
    const auto path = rest.upToFirstOccurrenceOf("?", false, false).upToFirstOccurrenceOf("#", false, false);
    for (const auto& segment : juce::StringArray::fromTokens(path, "/", ""))
        if (isDotSegment(segment))
            return false;
    return true;
}
} // namespace

bool isUriText(const juce::String& text)
{
    if (text.isEmpty())
        return false;
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (c == '%')
        {
            // Text that ends early, as in "%4", fails at the terminator, before p can move past
            // it.
            for (int digit = 0; digit < 2; ++digit)
                if (! isHexDigit(*++p))
                    return false;
        }
        else if (! isUriCharacter(c))
        {
            return false;
        }
    }
    return true;
}

bool isLaunchableUrl(const juce::String& url)
{
    return (url.startsWith("https:") || url.startsWith("mailto:")) && isUriText(url);
}

bool isUpdateUrlUnderRoot(const juce::String& url, const juce::String& siteRoot)
{
    if (! siteRoot.startsWith("https:") || ! isUriText(siteRoot))
        return false;
    if (! url.startsWith(siteRoot) || ! isUriText(url))
        return false;
    const auto rest = url.substring(siteRoot.length());
    // A bare prefix match isn't enough: with a root ending in "/app", "/apple" is refused while
    // "/app", "/app/x" and "/app?x" go on to the segment check.
    if (! siteRoot.endsWithChar('/') && rest.isNotEmpty() && ! juce::String("/?#").containsChar(rest[0]))
        return false;
    return hasNoDotSegment(rest);
}
} // namespace talvek
