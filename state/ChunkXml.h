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
// Children of the root beyond this many are read and dropped, as is everything below them; the
// parameter tree walks no further (it holds 159).
constexpr int maxXmlChildren = 4096;
// Distinct tag and attribute names beyond this many refuse the text: the chunk uses about a
// dozen.
constexpr int maxXmlNames = 1024;

// The root element of text: an optional XML declaration, then one element of elements with
// attributes (values in either quote, the five named entities in any case and numeric
// character references), white space between them. Null on anything else: text or comments
// between elements, a close tag that does not match, nesting deeper than limit, more after the
// root than white space, more distinct names than maxXmlNames
// in what is kept.
std::unique_ptr<juce::XmlElement> readChunkXml(const char* text, size_t size, int limit);
} // namespace talvek
