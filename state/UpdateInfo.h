#pragma once
// What the update check offers: a stored manifest turned into the page's update info, when it
// names a newer version whose download lies under the site root.

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>

namespace talvek
{
// Longest note the page is given (characters, not bytes).
constexpr int updateNoteMaxChars = 160;

// The first three dot-separated numbers of a version text, each its part's leading decimal
// digits; a missing or non-numeric part reads 0, and a part too long for 64 bits saturates, so
// a hostile manifest cannot wrap a huge number round to a small one.
std::array<uint64_t, 3> versionParts(const juce::String& version);

// Whether candidate is newer than running by its first three parts (a fourth is ignored).
bool isNewerVersion(const juce::String& candidate, const juce::String& running);

// {"v", "url", "note"} for a manifest whose "version" is newer than current and whose "url"
// begins with siteRoot (exactly, letter case included); void otherwise. Values that are not
// text count as absent. An empty site root offers nothing: every address would begin with it.
juce::var updateInfo(const juce::var& latest, const juce::String& current, const juce::String& siteRoot);
} // namespace talvek
