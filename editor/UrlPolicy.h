#pragma once
// Which addresses the plug-in hands to the desktop. Everything here is a pure function of its
// texts, so the rules are checked without a display or a process.

#include <juce_core/juce_core.h>

namespace talvek
{
// Non-empty and made only of the characters a URI may hold (letters, digits and
// -._~:/?#[]@!$&'()*+,;=), with every "%" followed by two hexadecimal digits. Spaces, quotes,
// backslashes, control characters and anything outside ASCII fail.
bool isUriText(const juce::String& text);

// What the launcher starts at all: URI text that begins "https:" or "mailto:" (lower case, as
// the addresses this system makes are written).
bool isLaunchableUrl(const juce::String& url);

// Whether an update's download address may be opened: URI text beginning "https:" that lies
// under siteRoot, itself an https address. An empty root opens nothing. When the root does not
// end in "/", the address must end there or go on with "/", "?" or "#" (so "https://a.example"
// does not admit "https://a.example.other.net/"), and no path segment after the root may be "."
// or "..", written plainly or percent-encoded: a browser would resolve it to outside the root.
bool isUpdateUrlUnderRoot(const juce::String& url, const juce::String& siteRoot);
} // namespace talvek
