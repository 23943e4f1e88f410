/*
 * Checks how JSON text is guarded, read and written. Texts go through parseJson into a juce::var
 * and back out by toJsonLine or toJsonText, and the result is compared with a fixed text, with a
 * second reading or with what JUCE's own writer gives. A void var is the reader's sign of refusal,
 * so many cases check for nothing else. The nesting guards, one for JSON and one for XML, are also
 * called directly. The tests share no state, and the random ones use fixed seeds, so a failure
 * comes back on the next run.
 */
#include "state/JsonText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(JsonText, NestingGuards)
{
    // Each text is put to both guards. They measure depth and not validity, so XML passes the JSON
    // guard and brackets pass the XML one.
    struct Case
    {
        juce::String text;
        bool json; // read within the nesting limit
        bool xml;
    };
    const juce::String forty = juce::String::repeatedString("[", 40) + juce::String::repeatedString("]", 40);
    const juce::String fortyOne = "[" + forty + "]";
    // Forty levels are the most either guard lets through. Brackets inside a string do not count,
    // and an escaped quote must not end the string, or the 100 braces after it would be counted.
    // Elements that close again do not add up, so 1000 in a row stay within the limit.
    const Case cases[] = {
        { forty, true, true },
        { fortyOne, false, true },
        { "\"" + juce::String::repeatedString("[", 100) + "\"", true, true }, // inside a string
        { "[\"\\\"" + juce::String::repeatedString("{", 100) + "\"]", true, true },
        { juce::String::repeatedString("<a>", 40), true, true },
        { juce::String::repeatedString("<a>", 41), true, false },
        { juce::String::repeatedString("<a/>", 1000), true, true },
        { juce::String::repeatedString("<a></a>", 1000), true, true },
        { "<r v=\"" + juce::String::repeatedString("<a>", 100) + "\"/>", true, true }, // inside an attribute
        { "<?xml version=\"1.0\"?><!-- c --><a>", true, true },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(talvek::jsonNestingWithin(c.text), c.json) << c.text;
        // Only the texts that start like JSON go on to the parser, which must refuse exactly those
        // its guard refuses.
        if (c.text.startsWithChar('[') || c.text.startsWithChar('"'))
        {
            EXPECT_EQ(!talvek::parseJson(c.text).isVoid(), c.json) << c.text;
        }
        EXPECT_EQ(talvek::xmlNestingWithin(c.text), c.xml) << c.text;
    }
    EXPECT_TRUE(talvek::parseJson(fortyOne).isVoid());
    EXPECT_EQ(talvek::parseJson(forty).size(), 1);
    // A reader that calls itself for each level would be 200000 calls deep here, so this has to
    // end in a plain refusal.
    EXPECT_TRUE(talvek::parseJson(juce::String::repeatedString("{\"a\":", 200000)).isVoid());
    EXPECT_TRUE(talvek::parseJson("{\"a\": 1").isVoid());
    // Millions of values are refused, however flat.
    EXPECT_TRUE(talvek::parseJson("[" + juce::String::repeatedString("0,", 1100000) + "0]").isVoid());
    // 100000 repeated items and the last 0 make 100001, which is still accepted.
    EXPECT_EQ(talvek::parseJson("[" + juce::String::repeatedString("0,", 100000) + "0]").size(), 100001);
    EXPECT_TRUE(talvek::parseJson("").isVoid());
}

TEST(JsonText, LinesAndText)
{
    // In a raw string the \n is a backslash and an n, so it is a JSON escape and not a line break
    // in the text.
    const juce::var v = talvek::parseJson(R"({"a": [1, 2.5, "x\ny"], "b": {"c": null}})");
    EXPECT_EQ(talvek::toJsonLine(v), R"({"a":[1,2.5,"x\ny"],"b":{"c":null}})");
    const juce::String text = talvek::toJsonText(v);
    EXPECT_TRUE(text.contains("\r\n"));
    // The line feed inside "x\ny" is written as an escape, so line feeds among these bytes come
    // from the layout alone, and each needs a carriage return before it.
    const std::string bytes = text.toStdString();
    for (size_t i = 0; i < bytes.size(); ++i)
    {
        if (bytes[i] == '\n')
        {
            ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << "bare line feed at " << i;
        }
    }
    EXPECT_EQ(talvek::toJsonLine(talvek::parseJson(text)), talvek::toJsonLine(v));
}

TEST(JsonText, ReaderCases)
{
    struct Case
    {
        const char* text;
        const char* line; // the value written back on one line; nullptr: refused
    };
    // A name that occurs twice keeps its last value, and a member with an empty name is dropped.
    // 1e-999 is too small for a double and becomes 0.0. Half of a surrogate pair, a raw line break
    // in a string and loose number forms such as 01 or 1. are refused.
    const Case cases[] = {
        { " {\"a\" : [1, -2, 3.5, true, false, null]} ", "{\"a\":[1,-2,3.5,true,false,null]}" },
        { "\"caf\\u00e9 \\ud83c\\udfb5 \\\"q\\\" \\\\ \\/ \\t\"", nullptr },
        { "4294967295", "4294967295" },
        { "-2147483648", "-2147483648" },
        { "1e999", "null" }, // infinite: written as null, read as absent
        { "-1e999", "null" },
        { "1e-999", "0.0" },
        { "0.5", "0.5" },
        { "[]", "[]" },
        { "{}", "{}" },
        { "{\"\": 1, \"b\": 2}", "{\"b\":2}" },
        { "{\"a\": 1, \"a\": 2}", "{\"a\":2}" },
        { "", nullptr },
        { "[1,]", nullptr },
        { "{\"a\" 1}", nullptr },
        { "[1] x", nullptr },
        { "01", nullptr },
        { "1.", nullptr },
        { ".5", nullptr },
        { "+1", nullptr },
        { "NaN", nullptr },
        { "Infinity", nullptr },
        { "'a'", nullptr },
        { "\"a\nb\"", nullptr },
        { "\"\\x\"", nullptr },
        { "\"\\ud800\"", nullptr },
        { "\"\\udc00\"", nullptr },
        { "\"abc", nullptr },
        { "tru", nullptr },
        { "[[[1]]", nullptr },
    };
    for (const auto& c : cases)
    {
        const juce::var v = talvek::parseJson(juce::String::fromUTF8(c.text));
        if (c.line == nullptr && juce::String(c.text).startsWith("\"caf"))
        {
            EXPECT_EQ(v.toString(), juce::String::fromUTF8("caf\xc3\xa9 \xf0\x9f\x8e\xb5 \"q\" \\ / \t"));
            continue;
        }
        if (c.line == nullptr)
            EXPECT_TRUE(v.isVoid()) << c.text;
        else
            EXPECT_EQ(talvek::toJsonLine(v), c.line) << c.text;
    }
    // 4294967295 is past the largest 32-bit int, 2147483647, so it is held in 64 bits, while 7
    // stays a plain int.
    EXPECT_TRUE(talvek::parseJson("4294967295").isInt64());
    EXPECT_TRUE(talvek::parseJson("7").isInt());
    EXPECT_EQ(talvek::parseJson("\"\\u0000x\"").toString(), juce::String::fromUTF8("\xef\xbf\xbdx"));

    // Every double reads back exactly from what the writer gives.
    juce::Random r(8);
    for (int i = 0; i < 2000; ++i)
    {
        // The powers run from 10^-20 to 10^19, so both small and large exponents are tried.
        const double d = r.nextDouble() * std::pow(10.0, r.nextInt(40) - 20);
        juce::Array<juce::var> a;
        a.add(d);
        ASSERT_EQ(double(talvek::parseJson(talvek::toJsonLine(a))[0]), d);
    }
}

// The writer gives exactly JUCE's text, which every saved state and project was written in.
TEST(JsonText, SameTextAsJuceWriter)
{
    const auto juceLine = juce::JSON::FormatOptions {}.withSpacing(juce::JSON::Spacing::none).withMaxDecimalPlaces(21);
    const auto juceText = juce::JSON::FormatOptions {}.withSpacing(juce::JSON::Spacing::multiLine).withMaxDecimalPlaces(21);
    auto juceTextOf = [&juceText](const juce::var& v) {
        juce::MemoryOutputStream out;
        // The line ending is set here so that the expected text does not hang on the stream's
        // default.
        out.setNewLineString("\r\n");
        juce::JSON::writeToStream(out, v, juceText);
        return out.toUTF8();
    };
    // A failed ASSERT leaves only this lambda, so the values after it are still checked.
    auto check = [&](const juce::var& v) {
        ASSERT_EQ(talvek::toJsonLine(v), juce::JSON::toString(v, juceLine));
        ASSERT_EQ(talvek::toJsonText(v), juceTextOf(v));
    };

    // Several values sit on either side of 1e-5 and 1e6, others at the smallest and largest
    // double, and -0.0 tests the sign of zero.
    const double numbers[] = { 0.0, -0.0, 1.0, -3.0, 0.5, 0.1, 1.0 / 3.0, 1e-5, 1.00001e-5, 9.99999e-6, 1e6,
                               999999.9999, -999999.0, 1e300, 5e-324, 1.7976931348623157e308, 123456.789,
                               2147483647.0, 1e21, 1e-100, 12.0e10, 0.000123 };
    for (const double d : numbers)
        check(juce::Array<juce::var> { d });
    check(juce::Array<juce::var> { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() });

    juce::Random r(17);
    for (int i = 0; i < 5000; ++i)
    {
        const double d = (r.nextBool() ? -1.0 : 1.0) * r.nextDouble() * std::pow(10.0, r.nextInt(60) - 30);
        // A widened float brings a long tail of digits, while eighths end after three decimals at
        // most, as 1/8 = 0.125 does.
        check(juce::Array<juce::var> { d, double(float(d)), double(juce::roundToInt(d * 1000.0)) / 8.0 });
    }

    // Strings (escapes, control characters, multi-byte text), names, nesting and empty containers.
    juce::DynamicObject::Ptr inner = new juce::DynamicObject();
    // The name needs escaping as much as the text does. The space after \x1f matters: without it,
    // c, a and f would be read as further hex digits.
    inner->setProperty("q\"uo\\te", juce::String::fromUTF8("tab\tcr\rlf\nbs\bff\f\x01\x1f caf\xc3\xa9 \xf0\x9f\x8e\xb5"));
    inner->setProperty("empty", new juce::DynamicObject());
    inner->setProperty("none", juce::Array<juce::var> {});
    juce::DynamicObject::Ptr top = new juce::DynamicObject();
    top->setProperty("i", 7);
    top->setProperty("big", juce::int64(1) << 40);
    top->setProperty("b", true);
    top->setProperty("f", false);
    top->setProperty("v", juce::var());
    top->setProperty("o", inner.get());
    // inner appears here a second time, as the same counted object and not a copy, and must be
    // written out in full in both places.
    top->setProperty("a", juce::Array<juce::var> { 1, juce::Array<juce::var> { 2.5, "x" }, juce::var(inner.get()) });
    check(juce::var(top.get()));
    check(juce::var(new juce::DynamicObject()));
    check(juce::Array<juce::var> {});
    check("plain");
}
