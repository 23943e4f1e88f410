#include "state/JsonReader.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace talvek
{
namespace
{
class Reader
{
public:
    Reader(const char* text, size_t size, int maxDepth) : p(text), end(text + size), depthLeft(maxDepth) {}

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
        if (p >= end || --valuesLeft < 0)
            return false;
        switch (*p)
        {
            case '{': return object(out);
            case '[': return array(out);
            case '"':
            {
                juce::String s;
                if (!string(s))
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
        if (--depthLeft < 0)
            return false;
        ++p;
        auto* o = new juce::DynamicObject();
        out = juce::var(o);
        skipSpace();
        if (p < end && *p == '}')
        {
            ++p;
            ++depthLeft;
            return true;
        }
        for (;;)
        {
            skipSpace();
            juce::String key;
            if (p >= end || *p != '"' || !string(key))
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
            if (key.isNotEmpty())
                o->setProperty(juce::Identifier(key), v);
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
                return true;
            }
            return false;
        }
    }

    bool array(juce::var& out)
    {
        if (--depthLeft < 0)
            return false;
        ++p;
        juce::Array<juce::var> items;
        skipSpace();
        if (p < end && *p == ']')
        {
            ++p;
            ++depthLeft;
            out = items;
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

    static void appendUtf8(juce::MemoryOutputStream& out, uint32_t c)
    {
        if (c < 0x80)
            out.writeByte(char(c));
        else if (c < 0x800)
        {
            out.writeByte(char(0xC0 | (c >> 6)));
            out.writeByte(char(0x80 | (c & 0x3F)));
        }
        else if (c < 0x10000)
        {
            out.writeByte(char(0xE0 | (c >> 12)));
            out.writeByte(char(0x80 | ((c >> 6) & 0x3F)));
            out.writeByte(char(0x80 | (c & 0x3F)));
        }
        else
        {
            out.writeByte(char(0xF0 | (c >> 18)));
            out.writeByte(char(0x80 | ((c >> 12) & 0x3F)));
            out.writeByte(char(0x80 | ((c >> 6) & 0x3F)));
            out.writeByte(char(0x80 | (c & 0x3F)));
        }
    }

    bool string(juce::String& out)
    {
        ++p; // the opening quote
        juce::MemoryOutputStream bytes;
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
            bytes.write(run, size_t(p - run));
            ++p;
            if (p >= end)
                return false;
            const char e = *p++;
            switch (e)
            {
                case '"': bytes.writeByte('"'); break;
                case '\\': bytes.writeByte('\\'); break;
                case '/': bytes.writeByte('/'); break;
                case 'b': bytes.writeByte('\b'); break;
                case 'f': bytes.writeByte('\f'); break;
                case 'n': bytes.writeByte('\n'); break;
                case 'r': bytes.writeByte('\r'); break;
                case 't': bytes.writeByte('\t'); break;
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
        bytes.write(run, size_t(p - run));
        ++p; // the closing quote
        const auto* data = static_cast<const char*>(bytes.getData());
        const int n = int(bytes.getDataSize());
        if (!juce::CharPointer_UTF8::isValidString(data, n))
            return false;
        out = juce::String::fromUTF8(data, n);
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
