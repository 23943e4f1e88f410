#pragma once
// The state chunk's XML, read in one pass. JUCE's parser appends an attribute's entities one
// character at a time to a string that grows by exactly what it needs, so an attribute made of
// entities costs the square of its length; the chunk is one line of elements and attributes,
// which this reader takes in time linear in its length and refuses anything else.

#include <juce_core/juce_core.h>

#include <memory>

namespace talvek
{
// Attributes of one element beyond this many refuse the text: the chunk's root holds nine.
constexpr int maxXmlAttributes = 256;

// The root element of text: an optional XML declaration, then one element of elements with
// attributes (values in either quote, the five named entities in any case and numeric
// character references), white space between them. Null on anything else: text or comments
// between elements, a close tag that does not match, nesting deeper than limit, more after the
// root than white space.
std::unique_ptr<juce::XmlElement> readChunkXml(const char* text, size_t size, int limit);
} // namespace talvek
