/*
 * Walks an element tree depth first and appends its text to a string the caller owns. What the
 * string already holds stays untouched, so chunkFromXml can reserve its 8 header bytes in front.
 * Text and attribute values pass through one escaping routine, driven by a table built at compile
 * time.
 */
#include "state/XmlLine.h"

#include <array>

namespace talvek
{
namespace
{
// The ASCII characters written as they are; every other one becomes an entity.
constexpr std::array<bool, 128> bareCharacters = [] {
    // Starts all false, so a character left out of the lists below is escaped: '^' becomes &#94;.
    std::array<bool, 128> bare {};
    for (int c = 'a'; c <= 'z'; ++c)
        bare[size_t(c)] = true;
    for (int c = 'A'; c <= 'Z'; ++c)
        bare[size_t(c)] = true;
    for (int c = '0'; c <= '9'; ++c)
        bare[size_t(c)] = true;
    for (const char c : std::string_view(" .,;:-()_+=?!$#@[]/|*%~{}'\\"))
        bare[size_t(c)] = true;
    return bare;
}();

// Line ends are kept in text between elements but written as entities inside attribute values,
// where a reader would fold them into spaces.
void appendEscaped(std::string& out, const juce::String& text, bool entityLineEnds)
{
    auto p = text.getCharPointer();
    for (;;)
    {
        // A whole code point, not a byte: é comes out as &#233;, which keeps escaped text pure
        // ASCII.
        const auto c = juce::uint32(p.getAndAdvance());
        if (c == 0)
            return;
        // The range test must come first, since the table has only 128 entries.
        if (c < 128 && bareCharacters[c])
        {
            out += char(c);
            continue;
        }
        switch (c)
        {
            case '&': out += "&amp;"; break;
            case '"': out += "&quot;"; break;
            case '>': out += "&gt;"; break;
            case '<': out += "&lt;"; break;
            case '\n':
            case '\r':
                if (!entityLineEnds)
                {
                    out += char(c);
                    break;
                }
                // Inside an attribute a newline becomes &#10; and a carriage return &#13;.
                [[fallthrough]];
            default:
                out += "&#";
                out += std::to_string(c);
                out += ';';
        }
    }
}

void appendElement(std::string& out, const juce::XmlElement& e)
{
    // A text element has no tag of its own, so it is handled before any markup is written.
    if (e.isTextElement())
    {
        appendEscaped(out, e.getText(), false);
        return;
    }
    const juce::String& tag = e.getTagName();
    out += '<';
    out.append(tag.toRawUTF8(), tag.getNumBytesAsUTF8());
    for (const auto& attribute : e.getAttributeIterator())
    {
        out += ' ';
        const juce::String& name = attribute.name.toString();
        // Names go out unescaped and must already be valid XML names.
        out.append(name.toRawUTF8(), name.getNumBytesAsUTF8());
        out += "=\"";
        appendEscaped(out, attribute.value, true);
        out += '"';
    }
    if (e.getFirstChildElement() == nullptr)
    {
        out += "/>";
        return;
    }
    out += '>';
    // Children follow in document order with nothing between them, as added white space could be
    // read back as text. Each nesting level costs one level of recursion.
    for (auto* child = e.getFirstChildElement(); child != nullptr; child = child->getNextElement())
        appendElement(out, *child);
    out += "</";
    out.append(tag.toRawUTF8(), tag.getNumBytesAsUTF8());
    out += '>';
}
} // namespace

void appendXmlLine(std::string& out, const juce::XmlElement& element)
{
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?> ";
    appendElement(out, element);
}
} // namespace talvek
