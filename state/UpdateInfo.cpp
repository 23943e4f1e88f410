/*
 * Decides whether a manifest is worth offering and builds the object the page gets. Versions are
 * compared as numbers, part by part, never as text. Each check that fails returns a void value, so
 * an offer carries both a newer version and an accepted address.
 */
#include "state/UpdateInfo.h"

#include <limits>

namespace talvek
{
namespace
{
uint64_t leadingNumber(const juce::String& part)
{
    constexpr uint64_t most = std::numeric_limits<uint64_t>::max();
    uint64_t n = 0;
    for (auto p = part.getCharPointer(); *p >= '0' && *p <= '9'; ++p)
    {
        const uint64_t digit = uint64_t(*p - '0');
        // Tests before multiplying, as unsigned overflow would wrap silently. With n at
        // 1844674407370955161, a digit 5 still fits exactly and a 6 saturates.
        if (n > (most - digit) / 10)
            return most;
        n = n * 10 + digit;
    }
    return n;
}

juce::String textOf(const juce::var& object, const char* key)
{
    const juce::var v = object.getProperty(key, {});
    return v.isString() ? v.toString() : juce::String();
}
} // namespace

std::array<uint64_t, 3> versionParts(const juce::String& version)
{
    std::array<uint64_t, 3> out {};
    juce::String rest = version.trim();
    for (auto& part : out)
    {
        part = leadingNumber(rest);
        const int dot = rest.indexOfChar('.');
        if (dot < 0)
            break;
        // Drops whatever followed the digits as well: "1.2b.3" gives 1, 2, 3, while "v1.2" gives
        // 0, 2, 0.
        rest = rest.substring(dot + 1);
    }
    return out;
}

bool isNewerVersion(const juce::String& candidate, const juce::String& running)
{
    const auto a = versionParts(candidate), b = versionParts(running);
    // The first differing part decides: 1.10.0 is newer than 1.9.5 because 10 > 9.
    for (size_t i = 0; i < 3; ++i)
        if (a[i] != b[i])
            return a[i] > b[i];
    return false;
}

juce::var updateInfo(const juce::var& latest, const juce::String& current, const juce::String& siteRoot)
{
    const juce::String version = textOf(latest, "version"), url = textOf(latest, "url");
    if (version.isEmpty() || !isNewerVersion(version, current))
        return {};
    if (siteRoot.isEmpty() || !url.startsWith(siteRoot))
        return {};
    auto* info = new juce::DynamicObject();
    info->setProperty("v", version);
    info->setProperty("url", url);
    info->setProperty("note", textOf(latest, "note").substring(0, updateNoteMaxChars));
    return juce::var(info);
}
} // namespace talvek
