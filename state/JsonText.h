#pragma once
// JSON text in and out for everything the instrument saves. Text from outside is read with a
// nesting limit (and XML checked for one before JUCE's recursive parser sees it), so a hostile
// file cannot exhaust the stack.

#include <juce_core/juce_core.h>

namespace talvek
{
// Deepest nesting any reader accepts. The deepest form the instrument writes (a project's slot
// latents) is six levels.
constexpr int maxNesting = 40;

// Largest text a reader parses (bytes of UTF-8); a full state is about half a megabyte.
constexpr size_t maxTextBytes = size_t(16) << 20;

// True when no JSON array or object opens deeper than limit levels (strings are skipped); for
// callers that hand text to JUCE's own JSON parser.
bool jsonNestingWithin(const juce::String& text, int limit = maxNesting) noexcept;

// True when no XML element opens deeper than limit levels (attribute values are skipped).
bool xmlNestingWithin(const juce::String& text, int limit = maxNesting) noexcept;

// Parses JSON text (strict JSON, numbers correctly rounded); void when it does not parse, nests
// too deeply or is too long.
juce::var parseJson(const juce::String& text);

// One-line JSON, as the state chunk's attributes carry it.
juce::String toJsonLine(const juce::var& v);

// Multi-line JSON with CR LF line ends, as project files hold it.
juce::String toJsonText(const juce::var& v);

// A JSON object with these properties, in this order (the events and answers the editor and the
// host build by hand).
juce::var jsonObject(std::initializer_list<std::pair<const char*, juce::var>> entries);
} // namespace talvek
