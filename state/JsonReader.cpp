#include "state/JsonReader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace talvek
{
namespace
{
class Reader
{
public:
    Reader(const char* text, size_t size, int maxDepth)
        : p(text), end(text + size), depthLeft(maxDepth), bytesLeft(std::max(minJsonBudget, size))
    {
    }

    bool document(juce::var& out)
    {
        skipSpace();
        if (!value(out))
            return false;
        skipSpace();
        return p == end;
    }

private:
    const char* p;
    const char* end;
    int depthLeft;
    // Values beyond this many refuse the text: what the instrument writes holds a few
    // thousand, and a hostile text must not turn into millions of allocations.
    int valuesLeft = 1 << 20;
    // Bytes the tree's structure may take, roughly (strings' characters aside, which the text
    // bounds): a value costs far more than the two characters "[]" or "0," that write it, so a
    // hostile text of those alone is refused before it grows the reader's memory past a small
    // multiple of its length.
    size_t bytesLeft;

    // About what JUCE allocates for an array or object and for one member of an object, with
    // the allocator's own overhead.
    static constexpr size_t containerBytes = 128;
    static constexpr size_t memberBytes = 64;
    static constexpr size_t stringHeaderBytes = 32;

    bool spend(size_t bytes) noexcept
    {
        if (bytes > bytesLeft)
            return false;
        bytesLeft -= bytes;
        return true;
    }
    // Every key name the document has stored so far, each looked up in JUCE's pool once.
    std::unordered_map<std::string, juce::Identifier> names;

    void skipSpace() noexcept
    {
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r'))
            ++p;
    }

    bool literal(const char* word) noexcept
    {
        const size_t n = std::strlen(word);
        if (size_t(end - p) < n || std::memcmp(p, word, n) != 0)
            return false;
        p += n;
        return true;
    }

    bool value(juce::var& out)
    {
        if (p >= end || --valuesLeft < 0 || !spend(sizeof(juce::var)))
            return false;
        switch (*p)
        {
            case '{': return object(out);
            case '[': return array(out);
            case '"':
            {
                juce::String s;
                // A string's own bytes are bounded by the text; its heap block's header is not.
                if (!string(s) || (s.isNotEmpty() && !spend(stringHeaderBytes)))
                    return false;
                out = s;
                return true;
            }
            case 't': out = true; return literal("true");
            case 'f': out = false; return literal("false");
            case 'n': out = juce::var(); return literal("null");
            default: return number(out);
        }
    }

    bool object(juce::var& out)
    {
        if (--depthLeft < 0 || !spend(containerBytes))
            return false;
        ++p;
        std::vector<juce::NamedValue> members;
        // Pooled name -> its place in members: a repeated key keeps its first place and takes
        // the last value, as JUCE's own set() does, without a search through what came before.
        std::unordered_map<const void*, size_t> placeOf;
        skipSpace();
        if (p < end && *p == '}')
        {
            ++p;
            ++depthLeft;
            out = objectOf(members);
            return true;
        }
        for (;;)
        {
            skipSpace();
            std::string key;
            if (p >= end || *p != '"' || !stringBytes(key))
                return false;
            skipSpace();
            if (p >= end || *p != ':')
                return false;
            ++p;
            skipSpace();
            juce::var v;
            if (!value(v))
                return false;
            // JUCE cannot hold an empty property name; such a member is read and dropped.
            if (!key.empty() && !keep(members, placeOf, std::move(key), std::move(v)))
                return false;
            skipSpace();
            if (p < end && *p == ',')
            {
                ++p;
                continue;
            }
            if (p < end && *p == '}')
            {
                ++p;
                ++depthLeft;
                out = objectOf(members);
                return true;
            }
            return false;
        }
    }

    // False when the member would take the tree past its budget of bytes.
    bool keep(std::vector<juce::NamedValue>& members, std::unordered_map<const void*, size_t>& placeOf,
              std::string&& key, juce::var&& v)
    {
        auto named = names.find(key);
        if (named != names.end())
            if (const auto found = placeOf.find(named->second.getCharPointer().getAddress()); found != placeOf.end())
            {
                members[found->second].value = std::move(v);
                return true;
            }
        // Past the widest object any form reads, further keys are read and dropped; so are keys
        // beyond the document's budget of names, since every new name grows JUCE's string pool,
        // which inserts into one sorted array.
        if (members.size() >= size_t(maxJsonObjectKeys))
            return true;
        if (named == names.end())
        {
            if (names.size() >= size_t(maxJsonNames))
                return true;
            juce::Identifier name(juce::String::fromUTF8(key.data(), int(key.size())));
            named = names.emplace(std::move(key), name).first;
        }
        if (!spend(memberBytes))
            return false;
        placeOf.emplace(named->second.getCharPointer().getAddress(), members.size());
        members.push_back({ named->second, std::move(v) });
        return true;
    }

    // The object of members (distinct names) in their order. JUCE's set() searches the names
    // held before it appends, which makes a large object cost the square of its size; a parsed
    // element's attributes are appended as read, so a large object takes its slots from one
    // and then its names and values.
    static juce::var objectOf(std::vector<juce::NamedValue>& members)
    {
        auto* o = new juce::DynamicObject();
        const juce::var result(o);
        auto& props = o->getProperties();
        if (members.size() <= 16)
        {
            for (auto& m : members)
                props.set(m.name, std::move(m.value));
            return result;
        }
        juce::MemoryOutputStream text;
        text << "<o";
        for (size_t i = 0; i < members.size(); ++i)
            text << " a=\"\"";
        text << "/>";
        const auto xml = juce::parseXML(text.toString());
        if (xml == nullptr)
            return result;
        props.setFromXmlAttributes(*xml);
        auto slots = props.asSpan();
        if (slots.size() != members.size())
        {
            props.clear();
            return result;
        }
        for (size_t i = 0; i < members.size(); ++i)
        {
            slots[i].name = members[i].name;
            slots[i].value = std::move(members[i].value);
        }
        return result;
    }

    bool array(juce::var& out)
    {
        if (--depthLeft < 0 || !spend(containerBytes))
            return false;
        ++p;
        juce::Array<juce::var> items;
        skipSpace();
        if (p < end && *p == ']')
        {
            ++p;
            ++depthLeft;
            out = std::move(items);
            return true;
        }
        for (;;)
        {
            skipSpace();
            juce::var v;
            if (!value(v))
                return false;
            items.add(std::move(v));
            skipSpace();
            if (p < end && *p == ',')
            {
                ++p;
                continue;
            }
            if (p < end && *p == ']')
            {
                ++p;
                ++depthLeft;
                items.minimiseStorageOverheads();
                out = std::move(items);
                return true;
            }
            return false;
        }
    }

    static int hexValue(char c) noexcept
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    bool hex4(uint32_t& out) noexcept
    {
        if (end - p < 4)
            return false;
        out = 0;
        for (int i = 0; i < 4; ++i)
        {
            const int h = hexValue(p[i]);
            if (h < 0)
                return false;
            out = out * 16 + uint32_t(h);
        }
        p += 4;
        return true;
    }

    static void appendUtf8(std::string& out, uint32_t c)
    {
        if (c < 0x80)
            out.push_back(char(c));
        else if (c < 0x800)
        {
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
        else if (c < 0x10000)
        {
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
        else
        {
            out.push_back(char(0xF0 | (c >> 18)));
            out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }

    bool stringBytes(std::string& bytes)
    {
        ++p; // the opening quote
        bytes.clear();
        const char* run = p;
        while (p < end && *p != '"')
        {
            const auto c = static_cast<unsigned char>(*p);
            if (c < 0x20)
                return false;
            if (c != '\\')
            {
                ++p;
                continue;
            }
            bytes.append(run, size_t(p - run));
            ++p;
            if (p >= end)
                return false;
            const char e = *p++;
            switch (e)
            {
                case '"': bytes.push_back('"'); break;
                case '\\': bytes.push_back('\\'); break;
                case '/': bytes.push_back('/'); break;
                case 'b': bytes.push_back('\b'); break;
                case 'f': bytes.push_back('\f'); break;
                case 'n': bytes.push_back('\n'); break;
                case 'r': bytes.push_back('\r'); break;
                case 't': bytes.push_back('\t'); break;
                case 'u':
                {
                    uint32_t c1 = 0;
                    if (!hex4(c1))
                        return false;
                    if (c1 >= 0xD800 && c1 < 0xDC00)
                    {
                        uint32_t c2 = 0;
                        if (end - p < 2 || p[0] != '\\' || p[1] != 'u')
                            return false;
                        p += 2;
                        if (!hex4(c2) || c2 < 0xDC00 || c2 >= 0xE000)
                            return false;
                        c1 = 0x10000 + ((c1 - 0xD800) << 10) + (c2 - 0xDC00);
                    }
                    else if (c1 >= 0xDC00 && c1 < 0xE000)
                        return false;
                    appendUtf8(bytes, c1 == 0 ? 0xFFFD : c1); // a NUL would end JUCE's string
                    break;
                }
                default: return false;
            }
            run = p;
        }
        if (p >= end)
            return false;
        bytes.append(run, size_t(p - run));
        ++p; // the closing quote
        return bytes.size() < size_t(INT32_MAX) && juce::CharPointer_UTF8::isValidString(bytes.data(), int(bytes.size()));
    }

    bool string(juce::String& out)
    {
        // Without escapes the text is taken where it lies, not copied twice.
        const char* q = p + 1;
        while (q < end && *q != '"' && *q != '\\' && static_cast<unsigned char>(*q) >= 0x20)
            ++q;
        if (q < end && *q == '"')
        {
            const int n = int(q - p - 1);
            if (!juce::CharPointer_UTF8::isValidString(p + 1, n))
                return false;
            out = juce::String::fromUTF8(p + 1, n);
            p = q + 1;
            return true;
        }
        std::string bytes;
        if (!stringBytes(bytes))
            return false;
        out = juce::String::fromUTF8(bytes.data(), int(bytes.size()));
        return true;
    }

    bool number(juce::var& out)
    {
        // JSON's grammar: -? (0 | [1-9][0-9]*) (. [0-9]+)? ([eE] [+-]? [0-9]+)?
        const char* start = p;
        bool integral = true;
        if (p < end && *p == '-')
            ++p;
        if (p >= end || *p < '0' || *p > '9')
            return false;
        if (*p == '0')
            ++p;
        else
            while (p < end && *p >= '0' && *p <= '9')
                ++p;
        if (p < end && *p == '.')
        {
            integral = false;
            ++p;
            if (p >= end || *p < '0' || *p > '9')
                return false;
            while (p < end && *p >= '0' && *p <= '9')
                ++p;
        }
        if (p < end && (*p == 'e' || *p == 'E'))
        {
            integral = false;
            ++p;
            if (p < end && (*p == '+' || *p == '-'))
                ++p;
            if (p >= end || *p < '0' || *p > '9')
                return false;
            while (p < end && *p >= '0' && *p <= '9')
                ++p;
        }
        if (integral)
        {
            int64_t i = 0;
            const auto r = std::from_chars(start, p, i);
            if (r.ec == std::errc() && r.ptr == p)
            {
                if (i >= INT32_MIN && i <= INT32_MAX)
                    out = int(i);
                else
                    out = juce::int64(i);
                return true;
            }
        }
        double d = 0.0;
        const auto r = std::from_chars(start, p, d);
        if (r.ptr != p)
            return false;
        // Beyond the double range the value is infinite, as JavaScript reads it; readers treat
        // a non-finite number as absent.
        if (r.ec == std::errc::result_out_of_range)
        {
            bool tiny = false;
            for (const char* q = start; q + 1 < p; ++q)
                if ((*q == 'e' || *q == 'E') && q[1] == '-')
                    tiny = true;
            d = (*start == '-' ? -1.0 : 1.0) * (tiny ? 0.0 : HUGE_VAL);
        }
        out = d;
        return true;
    }
};
} // namespace

juce::var readJson(const char* text, size_t size, int maxDepth)
{
    if (text == nullptr)
        return {};
    juce::var out;
    Reader reader(text, size, maxDepth);
    if (!reader.document(out))
        return {};
    return out;
}
} // namespace talvek
