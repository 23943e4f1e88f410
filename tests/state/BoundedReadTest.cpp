// Readers of text from outside: work linear in the input and memory bounded, with what they
// read unchanged (repeated keys, entities, children in order).
#include "StateTestHelpers.h"

#include "state/ChunkXml.h"
#include "state/FileRead.h"
#include "state/JsonReader.h"
#include "state/JsonText.h"
#include "state/ProjectFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace statetest;

namespace
{
// Feeds the JSON, XML, chunk and file readers input that is wide, deep, repetitive or endless, and
// checks both the limit and what is kept within it. JSON is compared as the line toJsonLine writes
// for the parsed value; for XML a null result means the whole text was refused. Some limits cut
// and keep the rest (JSON keys and names, the root's children), others refuse everything (tree
// memory, XML attributes, nesting and names). The numbered keys made here let a test choose
// between new names and repeated ones by the range it asks for.
juce::String keysObject(int first, int count, const char* prefix = "k")
{
    juce::MemoryOutputStream out;
    out << "{";
    for (int i = first; i < first + count; ++i)
        out << (i > first ? "," : "") << "\"" << prefix << i << "\":" << i;
    out << "}";
    return out.toString();
}

// The size is given in bytes, which is more than the count of characters once a text goes beyond
// ASCII.
std::unique_ptr<juce::XmlElement> xmlOf(const juce::String& text)
{
    return talvek::readChunkXml(text.toRawUTF8(), text.getNumBytesAsUTF8(), talvek::maxNesting);
}
} // namespace

TEST(BoundedRead, RepeatedKeysKeepTheirFirstPlaceAndLastValue)
{
    // Objects of up to 16 members and larger ones are built in different ways.
    struct Case
    {
        juce::String text, want;
    };
    // Twenty members, so past the 16 of the small form. Its closing brace is cut off below to
    // append repeats of the first and the last key.
    const juce::String wide = keysObject(0, 20);
    const Case cases[] = {
        { R"({"a":1,"b":2,"a":3})", R"({"a":3,"b":2})" },
        { R"({"a":1,"":2,"a":{"x":[1]}})", R"({"a":{"x":[1]}})" },
        { R"({"\u0061":1,"a":2})", R"({"a":2})" },
        { wide.dropLastCharacters(1) + ",\"k0\":\"last\",\"k19\":null}",
          wide.replace("\"k0\":0", "\"k0\":\"last\"").replace("\"k19\":19", "\"k19\":null") },
        { "{}", "{}" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(talvek::toJsonLine(talvek::parseJson(c.text)), c.want) << c.text;
}

TEST(BoundedRead, KeysBeyondTheWidestFormAreDropped)
{
    // The first keys in their order, and a later repeat of one of them still takes its place.
    const juce::String text = keysObject(0, talvek::maxJsonObjectKeys + 100).dropLastCharacters(1) + ",\"k5\":\"again\"}";
    const juce::var v = talvek::parseJson(text);
    ASSERT_TRUE(v.isObject());
    const auto& props = v.getDynamicObject()->getProperties();
    ASSERT_EQ(props.size(), talvek::maxJsonObjectKeys);
    EXPECT_EQ(props.getName(0).toString(), "k0");
    EXPECT_EQ(props.getName(talvek::maxJsonObjectKeys - 1).toString(), "k" + juce::String(talvek::maxJsonObjectKeys - 1));
    EXPECT_EQ(props["k5"].toString(), "again");

    // Names new to the document stop at its budget, however they are spread over objects.
    juce::String many = "[";
    const int perObject = 4000;
    // The division rounds down, so 2 more objects always overshoot the budget by more than one
    // object's keys. With a budget of 10000 it would be 2 + 2 = 4 objects, or 16000 names.
    const int objects = talvek::maxJsonNames / perObject + 2;
    for (int o = 0; o < objects; ++o)
        many << (o > 0 ? "," : "") << keysObject(o * perObject, perObject);
    // These ten names repeat those of the first object, so they cost nothing from the budget even
    // though it is used up by now.
    many << "," << keysObject(0, 10) << "]";
    const juce::var m = talvek::parseJson(many);
    ASSERT_EQ(m.size(), objects + 1);
    int kept = 0;
    for (int o = 0; o < objects; ++o)
        kept += m[o].getDynamicObject()->getProperties().size();
    EXPECT_EQ(kept, talvek::maxJsonNames);
    EXPECT_EQ(m[objects].getDynamicObject()->getProperties().size(), 10); // names already held
}

TEST(BoundedRead, TreesStayWithinTheirBudgetOfMemory)
{
    // "[]," writes in three bytes an array that takes about fifty times that; strings' own
    // characters are bounded by the text and not counted.
    const auto arrays = [](int n) { return "[" + juce::String::repeatedString("[],", n) + "[]]"; };
    // The repeated arrays plus the closing one make 10001 elements. Twice as many give void for
    // the whole text, not a shortened array.
    EXPECT_EQ(talvek::parseJson(arrays(10000)).size(), 10001);
    EXPECT_TRUE(talvek::parseJson(arrays(20000)).isVoid());
    // A string twice as long as the smallest budget still loads whole, because its characters are
    // not charged.
    const juce::String big = juce::String::repeatedString("x", int(talvek::minJsonBudget) * 2);
    EXPECT_EQ(talvek::parseJson("[\"" + big + "\"]")[0].toString().length(), big.length());
}

TEST(BoundedRead, ChunkXmlShapes)
{
    struct Case
    {
        const char* name;
        juce::String text;
        const char* attribute; // of the root, when read
    };
    const juce::String h = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> ";
    // A fault anywhere refuses the whole text, even when the root's attribute before it was well
    // formed. Numeric references may be decimal or hexadecimal with either case of x; &#X10348;
    // becomes the four UTF-8 bytes f0 90 8d 88.
    const Case cases[] = {
        { "named entities in any case", h + "<T a=\"&quot;&AMP;&apos;&lt;&Gt;\"/>", "\"&'<>" },
        { "character references", h + "<T a='&#65;&#x42;&#X10348;'/>", "AB\xf0\x90\x8d\x88" },
        { "other quote inside", "<T a='\"x\"' b=\"'\"/>", "\"x\"" },
        { "first of two equal names", "<T a=\"1\" a=\"2\"/>", "1" },
        { "children and white space", "\r\n<T a=\"v\" >\n <P id=\"x\"/><P id=\"y\"></P>\t</T >\n", "v" },
        { "unknown entity", "<T a=\"&nbsp;\"/>", nullptr },
        { "entity without its end", "<T a=\"&quot\"/>", nullptr },
        { "reference to 0", "<T a=\"&#0;\"/>", nullptr },
        { "reference to a surrogate", "<T a=\"&#xD800;\"/>", nullptr },
        { "reference beyond Unicode", "<T a=\"&#x110000;\"/>", nullptr },
        { "text between elements", "<T a=\"v\">x<P/></T>", nullptr },
        { "comment", "<T a=\"v\"><!-- c --></T>", nullptr },
        { "close tag of another name", "<T a=\"v\"><P></Q></T>", nullptr },
        { "cut off in an attribute", "<T a=\"v", nullptr },
        { "cut off in the root", "<T a=\"v\"><P/>", nullptr },
        { "more after the root", "<T a=\"v\"/><T/>", nullptr },
        { "attributes without space", "<T a=\"v\"b=\"w\"/>", nullptr },
        { "attribute without value", "<T a/>", nullptr },
        { "too many attributes",
          "<T" + juce::String::repeatedString(" a=\"\"", talvek::maxXmlAttributes + 1) + "/>", nullptr },
        { "too deep", juce::String::repeatedString("<a>", 41) + juce::String::repeatedString("</a>", 41), nullptr },
    };
    for (const auto& c : cases)
    {
        const auto xml = xmlOf(c.text);
        if (c.attribute == nullptr)
        {
            EXPECT_EQ(xml, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(xml, nullptr) << c.name;
        // The expected text is decoded as UTF-8 because one case holds a character beyond ASCII.
        EXPECT_EQ(xml->getStringAttribute("a"), juce::String::fromUTF8(c.attribute)) << c.name;
    }
    const auto kids = xmlOf("<T><P id=\"x\"/><P id=\"y\"><Q/></P><P id=\"z\"/></T>");
    ASSERT_NE(kids, nullptr);
    ASSERT_EQ(kids->getNumChildElements(), 3);
    EXPECT_EQ(kids->getChildElement(0)->getStringAttribute("id"), "x");
    EXPECT_EQ(kids->getChildElement(1)->getNumChildElements(), 0); // read, and dropped
    EXPECT_EQ(kids->getChildElement(2)->getStringAttribute("id"), "z");

    // What is kept is bounded: the root's first children, and names within their budget.
    juce::String many = "<T>", names = "<T>", deepNames = "<T><P>";
    // Ten children over the limit: the surplus is dropped and the document still loads.
    for (int i = 0; i < talvek::maxXmlChildren + 10; ++i)
        many << "<P id=\"" << i << "\"/>";
    // Both texts hold the same attributes, one level apart. The n names alone just equal
    // maxXmlNames, and the tag names T and P come on top. On the root's children that refuses the
    // text; a level deeper the elements are dropped and their names don't count.
    for (int i = 0; i < talvek::maxXmlNames; ++i)
    {
        names << "<P n" << i << "=\"\"/>";
        deepNames << "<P n" << i << "=\"\"/>";
    }
    const auto manyXml = xmlOf(many + "</T>");
    ASSERT_NE(manyXml, nullptr);
    EXPECT_EQ(manyXml->getNumChildElements(), talvek::maxXmlChildren);
    EXPECT_EQ(xmlOf(names + "</T>"), nullptr);
    EXPECT_NE(xmlOf(deepNames + "</P></T>"), nullptr); // dropped, so not pooled
}

TEST(BoundedRead, ChunkOfManyEntitiesLoads)
{
    // An attribute of entities once cost the square of its length.
    const int n = 300000;
    TalvekProcessor p;
    // The store is JSON inside an XML attribute, so its quotes are written as entities and must be
    // resolved before the JSON is read. Each five-byte &amp; becomes one character: 1500000 bytes
    // shrink to 300000.
    load(p, chunkOf("<TALVEK ui=\"{&quot;talv.a&quot;:&quot;" + juce::String::repeatedString("&amp;", n) + "&quot;}\"/>"));
    EXPECT_EQ(p.getUiStore()["talv.a"].toString(), juce::String::repeatedString("&", n));
}

TEST(BoundedRead, FilesAreReadWithinTheirLimit)
{
    talvek::test::TempDir dir;
    const juce::String fifo = dir.path("fifo");
    // Without the pipe its cases would pass just as a missing file does and prove nothing, so the
    // test stops here if it can't be made.
    ASSERT_EQ(mkfifo(fifo.toRawUTF8(), 0600), 0);
    dir.file("ten").replaceWithText("0123456789");
    struct Case
    {
        juce::File file;
        size_t limit;
        bool read;
    };
    // The limit is inclusive: ten bytes fit a limit of 10, and at 9 the file is refused, not cut
    // short. /dev/zero has no end, so a reader waiting for end of file would never return.
    const Case cases[] = {
        { dir.file("ten"), 10, true },
        { dir.file("ten"), 9, false },
        { dir.file("missing"), 100, false },
        { dir.dir, 100, false },
        { juce::File("/dev/zero"), 100, false },
        { juce::File(fifo), 100, false }, // opening it would wait for a writer
    };
    for (const auto& c : cases)
    {
        juce::MemoryBlock mb;
        EXPECT_EQ(talvek::readFileWithin(c.file, c.limit, mb), c.read) << c.file.getFullPathName() << " " << c.limit;
        // A refused file leaves the block empty, with no partial content for a caller to mistake
        // for the file.
        EXPECT_EQ(mb.getSize(), c.read ? size_t(10) : size_t(0));
    }
    // The project reader keeps to the same rule and answers void for both, where a plain read
    // would run on or block.
    EXPECT_TRUE(talvek::readProjectFile(juce::File("/dev/zero")).isVoid());
    EXPECT_TRUE(talvek::readProjectFile(juce::File(fifo)).isVoid());
}
