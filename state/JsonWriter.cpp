/*
 * Turns a var tree into JSON text by recursive descent, appending each piece to one caller-owned
 * string. appendJson starts a Writer at indent 0; its value method picks the form by type and
 * hands containers to array or object, which call value again for their children two columns
 * further in. Strings and property names go through appendEscaped, finite doubles through
 * appendJsonNumber, which prints into a local buffer and has shortened cut the padding. The string
 * is not cleared first, so text already in it stays in front.
 */
#include "state/JsonWriter.h"

#include <charconv>
#include <cmath>

namespace talvek
{
namespace
{
// Drops the zeros a fixed count of decimal places leaves at the end of the fraction (keeping one
// after the point) and the exponent's plus sign and leading zeros (all of it when zero), as
// JUCE's writer shortens every number it prints in scientific or many-place form.
std::string_view shortened(char* start, char* end, char* scratch)
{
    // Two spans may be cut: [trimStart, trimEnd) in the fraction and [expTrimStart, expTrimEnd) in
    // the exponent. Both start empty at end. The loop walks backwards, so the exponent is settled
    // before the fraction. With three places, 1500000 arrives as 1.500e+06; the spans become "00"
    // and "+0", which leaves 1.5e6.
    char* trimStart = end;
    char* trimEnd = end;
    char* expTrimStart = end;
    char* expTrimEnd = end;
    char current = '\0';
    for (char* c = end - 1; c > start; --c)
    {
        current = *c;
        if (current == '0' && c + 1 == trimStart)
            --trimStart;
        else if (current == '.')
        {
            // The whole fraction was zeros: one is given back, so 2.000e+07 becomes 2.0e7 and not
            // 2.e7.
            if (trimStart == c + 1 && trimStart != end && *trimStart == '0')
                ++trimStart;
            break;
        }
        else if (current == 'e' || current == 'E')
        {
            char* next = c + 1;
            if (next != end)
            {
                // A minus sign is stepped over before the cut begins and so survives: 2.500e-07
                // becomes 2.5e-7.
                if (*next == '-')
                    ++next;
                expTrimStart = next;
                if (next != end && *next == '+')
                    ++next;
                expTrimEnd = next;
            }
            while (next != end && *next++ == '0')
                expTrimEnd = next;
            // An exponent of nothing but zeros goes together with its letter, so 0.000e+00 ends as
            // 0.0.
            if (expTrimEnd == end)
                expTrimStart = c;
            // Zeros ending the exponent itself, as in e+10, have already moved trimStart; setting
            // it back to the letter undoes that and starts the search for the fraction's zeros.
            trimStart = c;
            trimEnd = trimStart;
        }
    }
    // The loop stops on the point, so current tells whether one was found; without it the zeros
    // are digits of a whole number and must stay.
    const bool trimFraction = trimStart != trimEnd && current == '.';
    if (!trimFraction && expTrimStart == expTrimEnd)
        return { start, size_t(end - start) };
    // Keep [start, trimStart), [trimEnd, expTrimStart) and [expTrimEnd, end), skipping what is
    // empty or already adjacent.
    char* out = scratch;
    auto keep = [&out](const char* from, const char* to) {
        for (; from < to; ++from)
            *out++ = *from;
    };
    if (trimStart == trimEnd)
    {
        keep(start, expTrimStart);
        keep(expTrimEnd, end);
    }
    else if (expTrimStart == expTrimEnd)
    {
        keep(start, trimStart);
        keep(trimEnd, end);
    }
    else if (trimEnd == expTrimStart)
    {
        keep(start, trimStart);
        keep(expTrimEnd, end);
    }
    else
    {
        keep(start, trimStart);
        keep(trimEnd, expTrimStart);
        keep(expTrimEnd, end);
    }
    // This view points into scratch, the early return's into the input buffer, so the caller must
    // use it while both still exist.
    return { scratch, size_t(out - scratch) };
}

void appendEscaped(std::string& out, const juce::String& s)
{
    static const char hex[] = "0123456789abcdef";
    auto p = s.getCharPointer();
    for (;;)
    {
        const auto c = p.getAndAdvance();
        switch (c)
        {
            case 0: return;
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\t': out += "\\t"; break;
            case '\r': out += "\\r"; break;
            case '\n': out += "\\n"; break;
            default:
                if (c < 32)
                {
                    const char u[] = { '\\', 'u', '0', '0', hex[(c >> 4) & 15], hex[c & 15] };
                    out.append(u, sizeof(u));
                }
                else if (c < 128)
                    out += char(c);
                else
                {
                    char bytes[8] = {};
                    juce::CharPointer_UTF8 w(bytes);
                    w.write(c);
                    out.append(bytes, size_t(w.getAddress() - bytes));
                }
        }
    }
}

struct Writer
{
    std::string& out;
    const JsonLayout& layout;

    void newLine() { out += layout.newLine; }
    void spaces(int n) { out.append(size_t(n), ' '); }

    // Writes v at the current position with no leading spaces or line end of its own; the
    // enclosing container supplies those. indent is the column of the line v starts on, where a
    // multi-line container puts its closing bracket.
    void value(const juce::var& v, int indent)
    {
        if (v.isString())
        {
            out += '"';
            appendEscaped(out, v.toString());
            out += '"';
        }
        else if (v.isVoid())
            out += "null";
        else if (v.isUndefined())
            out += "undefined";
        else if (v.isBool())
            out += bool(v) ? "true" : "false";
        else if (v.isDouble())
        {
            const double d = double(v);
            // JSON has no spelling for infinity or NaN, and appendJsonNumber accepts finite values
            // only.
            if (std::isfinite(d))
                appendJsonNumber(out, d, layout.decimalPlaces);
            else
                out += "null";
        }
        else if (v.isArray())
            array(*v.getArray(), indent);
        else if (auto* object = v.getDynamicObject())
            this->object(*object, indent);
        else
            out += v.toString().toStdString();
    }

    void array(const juce::Array<juce::var>& items, int indent)
    {
        out += '[';
        if (!items.isEmpty())
        {
            if (layout.multiLine)
                newLine();
            for (int i = 0; i < items.size(); ++i)
            {
                if (layout.multiLine)
                    spaces(indent + 2);
                value(items.getReference(i), indent + 2);
                if (i < items.size() - 1)
                    out += ',';
                if (layout.multiLine)
                    newLine();
            }
            if (layout.multiLine)
                spaces(indent);
        }
        out += ']';
    }

    // Unlike an empty array, an empty object still breaks its line.
    void object(const juce::DynamicObject& object, int indent)
    {
        const auto& properties = object.getProperties();
        out += '{';
        if (layout.multiLine)
            newLine();
        for (int i = 0; i < properties.size(); ++i)
        {
            if (layout.multiLine)
                spaces(indent + 2);
            out += '"';
            appendEscaped(out, properties.getName(i).toString());
            out += "\":";
            if (layout.multiLine)
                out += ' ';
            value(properties.getValueAt(i), indent + 2);
            if (i < properties.size() - 1)
                out += ',';
            if (layout.multiLine)
                newLine();
        }
        if (layout.multiLine)
            spaces(indent);
        out += '}';
    }
};
} // namespace

// Chooses between three forms: 1500000 is printed in scientific form, 42 as 42.0, and 0.5 with the
// full decimalPlaces before shortening. Zero falls under the small limit, so it takes the
// scientific path and still comes out as 0.0.
void appendJsonNumber(std::string& out, double d, int decimalPlaces)
{
    // std::to_chars with a precision prints exactly what printf (and JUCE's stream) prints.
    char buffer[400];
    // At 21 places neither form is longer than 29 characters, and shortened only removes, so
    // scratch needs no more room than buffer.
    char scratch[400];
    const double a = std::abs(d);
    std::to_chars_result r;
    // This test has to come first: it keeps d below a million for the int conversion in the next
    // branch, which is undefined for values outside int's range.
    if (a >= 1.0e6 || a <= 1.0e-5)
        r = std::to_chars(buffer, buffer + sizeof(buffer), d, std::chars_format::scientific, decimalPlaces);
    else if (double(int(d)) == d)
    {
        r = std::to_chars(buffer, buffer + sizeof(buffer), d, std::chars_format::fixed, 1);
        out.append(buffer, r.ptr);
        return;
    }
    else
        r = std::to_chars(buffer, buffer + sizeof(buffer), d, std::chars_format::fixed, decimalPlaces);
    out += shortened(buffer, r.ptr, scratch);
}

void appendJson(std::string& out, const juce::var& v, const JsonLayout& layout)
{
    Writer { out, layout }.value(v, 0);
}
} // namespace talvek
