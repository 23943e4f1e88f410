#include "state/JsonText.h"

#include "state/JsonReader.h"
#include "state/JsonWriter.h"

namespace talvek
{
bool jsonNestingWithin(const juce::String& text, int limit) noexcept
{
    int depth = 0;
    bool inString = false, escaped = false;
    for (auto p = text.getCharPointer(); !p.isEmpty(); ++p)
    {
        const juce::juce_wchar c = *p;
        if (inString)
        {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '[' || c == '{')
        {
            if (++depth > limit)
                return false;
        }
        else if ((c == ']' || c == '}') && depth > 0)
            --depth;
    }
    return true;
}

bool xmlNestingWithin(const juce::String& text, int limit) noexcept
{
    int depth = 0;
    auto p = text.getCharPointer();
    while (!p.isEmpty())
    {
        if (*p != '<')
        {
            ++p;
            continue;
        }
        ++p;
        const juce::juce_wchar first = *p;
        // Declarations, comments and closing tags open nothing; a comment or CDATA section may
        // hold '>' or '<', so the scan stays conservative: it can only count too deep.
        const bool closing = first == '/';
        const bool opening = !closing && first != '?' && first != '!';
        juce::juce_wchar quote = 0, last = 0;
        while (!p.isEmpty())
        {
            const juce::juce_wchar c = *p;
            ++p;
            if (quote != 0)
            {
                if (c == quote)
                    quote = 0;
                continue;
            }
            if (c == '"' || c == '\'')
                quote = c;
            else if (c == '>')
                break;
            last = c;
        }
        if (closing)
            depth = juce::jmax(0, depth - 1);
        else if (opening && last != '/' && ++depth > limit)
            return false;
    }
    return true;
}

juce::var parseJson(const juce::String& text)
{
    const size_t bytes = text.getNumBytesAsUTF8();
    if (bytes > maxTextBytes)
        return {};
    return readJson(text.toRawUTF8(), bytes, maxNesting);
}

namespace
{
// Numbers between 1e-5 and 1e6 are written with a fixed count of decimal places: 21 leave at
// least 17 significant digits, so every double (every latent) reads back exactly.
constexpr int decimalPlaces = 21;

juce::String written(const juce::var& v, const JsonLayout& layout)
{
    std::string out;
    out.reserve(4096);
    appendJson(out, v, layout);
    return juce::String::fromUTF8(out.data(), int(out.size()));
}
} // namespace

juce::String toJsonLine(const juce::var& v)
{
    return written(v, { false, "", decimalPlaces });
}

juce::String toJsonText(const juce::var& v)
{
    // The line end is set here, so files are the same on every platform.
    return written(v, { true, "\r\n", decimalPlaces });
}
juce::var jsonObject(std::initializer_list<std::pair<const char*, juce::var>> entries)
{
    juce::DynamicObject::Ptr o(new juce::DynamicObject());
    for (const auto& [key, value] : entries)
        o->setProperty(key, value);
    return juce::var(o.get());
}
} // namespace talvek
