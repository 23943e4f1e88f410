#pragma once
// Base64 text from the page (RFC 4648: its alphabet, a length that is a multiple of four, "="
// only as the fill at the very end, no spaces or line breaks).

#include <juce_core/juce_core.h>

namespace talvek
{
// The bytes text stands for into out; false (out empty) when it is no such text. JUCE's own
// decoder also takes a "=" inside ("AB=C"), which is refused here.
bool decodeBase64(const juce::String& text, juce::MemoryBlock& out);
} // namespace talvek
