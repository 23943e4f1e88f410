#pragma once
// Writes an XML element as one line of text straight into a growing buffer, byte for byte as
// JUCE's single-line writer gives it (its header, its set of characters left bare and its
// entities), without the stream write per character that costs most of a large state's save.

#include <juce_core/juce_core.h>

#include <string>

namespace talvek
{
// Appends the default header, a space and the element with everything inside it.
void appendXmlLine(std::string& out, const juce::XmlElement& element);
} // namespace talvek
