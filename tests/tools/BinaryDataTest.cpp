// The build's binary-data generator, checked through a table generated from stand-ins of the
// seven embedded files.
#include <BinaryData.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(BinaryData, NamesAndOrder)
{
    const char* const names[] = { "index_html", "style_css", "talv_js", "GeistVariable_woff2",
                                  "GeistMonoVariable_woff2", "OFL_txt", "firstproject_talvek" };
    const char* const files[] = { "index.html", "style.css", "talv.js", "Geist-Variable.woff2",
                                  "GeistMono-Variable.woff2", "OFL.txt", "firstproject.talvek" };
    ASSERT_EQ(BinaryData::namedResourceListSize, 7);
    for (int i = 0; i < 7; ++i)
    {
        EXPECT_STREQ(BinaryData::namedResourceList[i], names[i]);
        EXPECT_STREQ(BinaryData::originalFilenames[i], files[i]);
    }
}

TEST(BinaryData, LookupByName)
{
    int size = -1;
    const char* page = BinaryData::getNamedResource("index_html", size);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(size, BinaryData::index_htmlSize);
    EXPECT_EQ(std::string(page, size_t(size)), "<!doctype html><title>TALVEK</title>");

    // Binary data keeps its exact length, zero bytes included.
    const char* font = BinaryData::getNamedResource("GeistVariable_woff2", size);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(size, 7);
    EXPECT_EQ(std::memcmp(font, "wOF2\0\1\2", 7), 0);

    for (const char* name : { "index.html", "", "INDEX_HTML", "nothing" })
    {
        size = 99;
        EXPECT_EQ(BinaryData::getNamedResource(name, size), nullptr) << name;
        EXPECT_EQ(size, 0) << name;
    }
    size = 99;
    EXPECT_EQ(BinaryData::getNamedResource(nullptr, size), nullptr);
    EXPECT_EQ(size, 0);

    EXPECT_STREQ(BinaryData::getNamedResourceOriginalFilename("OFL_txt"), "OFL.txt");
    EXPECT_EQ(BinaryData::getNamedResourceOriginalFilename("OFL.txt"), nullptr);
    EXPECT_EQ(BinaryData::getNamedResourceOriginalFilename(nullptr), nullptr);
}

TEST(BinaryData, LookupIsByHashAlone)
{
    // "Aa" and "BB" share the 31-multiplier hash, so a name that collides with a resource's
    // returns that resource: the lookup compares hashes only.
    auto hash = [](const char* s) {
        unsigned h = 0;
        while (*s != 0)
            h = 31 * h + (unsigned) *s++;
        return h;
    };
    ASSERT_EQ(hash("Aa"), hash("BB"));
    // "OFL_txt" with its last two characters swapped for a pair of equal weight.
    std::string name = "OFL_txt";
    name[5] = char(name[5] + 1);
    name[6] = char(name[6] - 31);
    ASSERT_EQ(hash(name.c_str()), hash("OFL_txt"));
    int size = 0;
    EXPECT_EQ(BinaryData::getNamedResource(name.c_str(), size), BinaryData::OFL_txt);
    EXPECT_EQ(size, BinaryData::OFL_txtSize);
}
