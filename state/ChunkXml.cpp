/*
 * Parses the text by recursive descent, with a single cursor p that only moves forward to end.
 * document() skips an optional declaration and calls element(), which calls itself for children
 * and uses quoted() and entity() for attribute values. A false from any of these ends the whole
 * read with a null result, so failure paths need not restore any state. Elements that are not kept
 * still have their syntax checked, but they build no XmlElement and pool no names.
 */
#include "state/ChunkXml.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace talvek
{
namespace
{
// Points into the caller's text without owning it, and serves one document() call, since p and
// depthLeft are used up along the way.
class XmlReader
{
public:
    XmlReader(const char* text, size_t size, int limit) : p(text), end(text + size), depthLeft(limit) {}

    std::unique_ptr<juce::XmlElement> document()
    {
        skipSpace();
        if (startsWith("<?xml"))
        {
            // What the declaration says is not examined; reading goes on after the first "?>".
            const char* close = find("?>");
            if (close == nullptr)
                return nullptr;
            p = close + 2;
            skipSpace();
        }
        std::unique_ptr<juce::XmlElement> root;
        if (!element(&root, 0))
            return nullptr;
        skipSpace();
        // Anything but white space after the root discards the tree already built.
        return p == end ? std::move(root) : nullptr;
    }

private:
    const char* p;
    const char* end;
    int depthLeft;
    std::unordered_map<std::string, juce::Identifier> names; // of kept elements

    static bool isSpace(char c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

    // The characters JUCE's parser takes in a name, ASCII only.
    static bool isNameChar(char c) noexcept
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'
               || c == ':' || c == '.';
    }

    void skipSpace() noexcept
    {
        while (p < end && isSpace(*p))
            ++p;
    }

    // The length is checked first because the text need not end in a null, so memcmp must not run
    // past end.
    bool startsWith(const char* word) const noexcept
    {
        const size_t n = std::strlen(word);
        return size_t(end - p) >= n && std::memcmp(p, word, n) == 0;
    }

    const char* find(const char* word) const noexcept
    {
        const size_t n = std::strlen(word);
        for (const char* q = p; size_t(end - q) >= n; ++q)
            if (std::memcmp(q, word, n) == 0)
                return q;
        return nullptr;
    }

    // The result is a view into the text, not a copy. An empty name gives false and leaves p where
    // it was.
    bool rawName(std::string_view& out) noexcept
    {
        const char* start = p;
        while (p < end && isNameChar(*p))
            ++p;
        out = std::string_view(start, size_t(p - start));
        return p != start;
    }

    // A name of a kept element, pooled once per document. Every new name grows JUCE's string
    // pool, which inserts into one sorted array, so a text of distinct names is refused past a
    // budget far beyond the chunk's dozen.
    bool pooled(std::string_view text, juce::Identifier& out)
    {
        auto found = names.find(std::string(text));
        if (found == names.end())
        {
            // Only a new name is measured against the budget, so names already pooled still pass
            // when the map is full.
            if (names.size() >= size_t(maxXmlNames))
                return false;
            found = names.emplace(std::string(text), juce::Identifier(juce::String(text.data(), text.size()))).first;
        }
        out = found->second;
        return true;
    }

    // One element; kept into out unless out is null. The root and its first children are kept,
    // what lies deeper or further is read and dropped: nothing reads it, and a text of a few
    // bytes per element must not become a hundred bytes per element.
    bool element(std::unique_ptr<juce::XmlElement>* out, int level)
    {
        // depthLeft counts open levels, not elements: it goes down on entry and up again on
        // success. With a limit of 2, the root and its children pass and a grandchild is refused.
        if (--depthLeft < 0 || p >= end || *p != '<')
            return false;
        ++p;
        std::string_view tag;
        juce::Identifier tagId;
        if (!rawName(tag) || (out != nullptr && !pooled(tag, tagId)))
            return false;
        std::unique_ptr<juce::XmlElement> e;
        if (out != nullptr)
            e = std::make_unique<juce::XmlElement>(tagId);
        int attributes = 0;
        bool open = false;
        for (;;)
        {
            // Remembers where the white space would begin. If p has not moved by the time a name
            // is due, the attribute is not separated from what precedes it, so a="1"b="2" is
            // refused.
            const char* before = p;
            skipSpace();
            if (startsWith("/>"))
            {
                p += 2;
                break;
            }
            if (p < end && *p == '>')
            {
                ++p;
                open = true;
                break;
            }
            // An attribute, after white space.
            std::string_view key;
            if (p == before || !rawName(key) || ++attributes > maxXmlAttributes)
                return false;
            skipSpace();
            if (p >= end || *p != '=')
                return false;
            ++p;
            skipSpace();
            std::string value;
            if (!quoted(value))
                return false;
            // In a dropped element the value has been decoded only to check its form and to move p
            // past it.
            if (e == nullptr)
                continue;
            juce::Identifier keyId;
            if (!pooled(key, keyId))
                return false;
            // Of two equal names the first is the one read, as with JUCE's parser.
            if (!e->hasAttribute(keyId.toString()))
                e->setAttribute(keyId, juce::String::fromUTF8(value.data(), int(value.size())));
        }
        // Children are prepended at the end, last first: appending walks the list each time.
        std::vector<std::unique_ptr<juce::XmlElement>> children;
        // An element closed by "/>" skips this loop. Text between tags, or the end of input, fails
        // in the nested element() call, which insists on '<'.
        while (open)
        {
            skipSpace();
            if (startsWith("</"))
            {
                p += 2;
                std::string_view closing;
                // The comparison is by exact bytes, so </Param> does not close <PARAM>.
                if (!rawName(closing) || closing != tag)
                    return false;
                skipSpace();
                if (p >= end || *p != '>')
                    return false;
                ++p;
                break;
            }
            if (startsWith("<!") || startsWith("<?"))
                return false;
            std::unique_ptr<juce::XmlElement> child;
            // Only the root, at level 0, keeps children. A dropped child gets a null out, which
            // makes everything below it dropped as well.
            const bool keep = e != nullptr && level == 0 && children.size() < size_t(maxXmlChildren);
            if (!element(keep ? &child : nullptr, level + 1))
                return false;
            if (keep)
                children.push_back(std::move(child));
        }
        if (e != nullptr)
        {
            // release() passes each child to e, which owns it from then on. Prepending C, B and A
            // in turn leaves them in document order A, B, C.
            for (auto c = children.rbegin(); c != children.rend(); ++c)
                e->prependChildElement(c->release());
            *out = std::move(e);
        }
        ++depthLeft;
        return true;
    }

    // Only the text is lowercased, so word must be lowercase already. The length is compared first
    // since the text's name has no terminator.
    static bool namedEntity(const char* q, size_t n, const char* word) noexcept
    {
        const size_t w = std::strlen(word);
        if (n != w)
            return false;
        for (size_t i = 0; i < n; ++i)
            if (juce::CharacterFunctions::toLowerCase(juce::juce_wchar(q[i])) != juce::juce_wchar(word[i]))
                return false;
        return true;
    }

    // Appends just the encoded bytes, one to four of them: U+20AC, for example, adds E2 82 AC. The
    // caller must already have ruled out surrogates and values past U+10FFFF.
    static void appendUtf8(std::string& out, uint32_t c)
    {
        char buffer[8] = {};
        const size_t n = juce::CharPointer_UTF8(buffer).getBytesRequiredFor(juce::juce_wchar(c));
        juce::CharPointer_UTF8(buffer).write(juce::juce_wchar(c));
        out.append(buffer, n);
    }

    // An entity after its '&', up to and with its ';'.
    bool entity(std::string& out)
    {
        const char* start = p;
        // The bound stops a stray '&' from scanning the rest of a long value. The longest
        // reference accepted below, '#' and 12 digits, fits well within it.
        while (p < end && *p != ';' && p - start <= 16)
            ++p;
        if (p >= end || *p != ';')
            return false;
        const char* body = start;
        const size_t n = size_t(p - start);
        ++p;
        static const struct
        {
            const char* word;
            char c;
        } named[] = { { "amp", '&' }, { "quot", '"' }, { "apos", '\'' }, { "lt", '<' }, { "gt", '>' } };
        for (const auto& e : named)
            if (namedEntity(body, n, e.word))
            {
                out.push_back(e.c);
                return true;
            }
        if (n < 2 || body[0] != '#')
            return false;
        // "#x41" leaves the digits "41" in base 16 and "#65" leaves "65" in base 10; both give
        // code 65, the letter A. A bare "#x" has a count of 0 and is refused.
        const bool hex = body[1] == 'x' || body[1] == 'X';
        const char* digits = body + (hex ? 2 : 1);
        const size_t count = size_t(body + n - digits);
        // JUCE's parser takes at most 8 hex or 12 decimal digits.
        if (count == 0 || count > (hex ? 8u : 12u))
            return false;
        // Twelve decimal digits can exceed 32 bits, so the sum is kept in 64 and the range check
        // below sees the true value instead of a wrapped one.
        uint64_t code = 0;
        for (const char* d = digits; d < body + n; ++d)
        {
            const int v = juce::CharacterFunctions::getHexDigitValue(juce::juce_wchar(*d));
            if (v < 0 || (!hex && v > 9))
                return false;
            code = code * (hex ? 16 : 10) + uint64_t(v);
        }
        if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000))
            return false;
        appendUtf8(out, uint32_t(code));
        return true;
    }

    bool quoted(std::string& out)
    {
        if (p >= end || (*p != '"' && *p != '\''))
            return false;
        const char quote = *p++;
        // run marks the start of the stretch not yet copied, so plain text is appended in whole
        // pieces. For a&amp;b that is "a", then the decoded '&', then "b" after the loop.
        const char* run = p;
        while (p < end && *p != quote)
        {
            if (*p != '&')
            {
                ++p;
                continue;
            }
            out.append(run, size_t(p - run));
            ++p;
            if (!entity(out))
                return false;
            run = p;
        }
        // The text ended before the closing quote.
        if (p >= end)
            return false;
        out.append(run, size_t(p - run));
        ++p;
        return true;
    }
};
} // namespace

// Reads exactly size bytes and needs no terminator. Null text, a size of 0 or a limit of 0 gives
// null.
std::unique_ptr<juce::XmlElement> readChunkXml(const char* text, size_t size, int limit)
{
    if (text == nullptr)
        return nullptr;
    return XmlReader(text, size, limit).document();
}
} // namespace talvek
