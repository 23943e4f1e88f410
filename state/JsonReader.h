#pragma once
// A strict JSON reader into JUCE's var trees. JUCE's own reader recurses without a limit and
// rounds some numbers to a neighbouring double, so a latent saved and read back would drift; this
// one stops at a nesting limit and reads every number correctly rounded (std::from_chars).

#include <juce_core/juce_core.h>

namespace talvek
{
// Keys of one object beyond this many are read and dropped: the widest object a form walks is
// the MIDI map's 8192 entries.
constexpr int maxJsonObjectKeys = 8192;
// Distinct key names of one document beyond this many are read and dropped; a full project
// holds a few thousand.
constexpr int maxJsonNames = 16384;

// The structure of a text's tree (strings' characters aside) may take about as many bytes as
// the text, and at least this many.
constexpr size_t minJsonBudget = size_t(2) << 20;

// The value of a whole JSON text (surrounding white space allowed); void when the text is not
// JSON, nests deeper than maxDepth, holds more than about a million values or would take more
// memory than its budget.
juce::var readJson(const char* text, size_t size, int maxDepth);
} // namespace talvek
