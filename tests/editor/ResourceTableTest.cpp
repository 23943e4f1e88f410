// The page's files as the web view is served them: which request path finds which file with
// which type, and the bytes, which must be those of the files the build embedded.
#include "editor/ResourceTable.h"

#include <BinaryData.h>

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// The seven files the build embedded, in table order, as "|"-separated paths.
juce::StringArray pageFiles()
{
    return juce::StringArray::fromTokens(TALVEK_PAGE_FILES, "|", "");
}

juce::MemoryBlock bytesOf(const juce::File& file)
{
    juce::MemoryBlock mb;
    file.loadFileAsData(mb);
    return mb;
}
} // namespace

TEST(PageResources, RequestPathsToFilesAndTypes)
{
    struct Case
    {
        const char* path;
        const char* file; // nullptr: nothing is served
        const char* type;
    };
    const Case cases[] = {
        // The bare root is the page, whatever the query.
        { "/", "index.html", "text/html" },
        { "/?x=1", "index.html", "text/html" },
        { "/?x=/talv.js", "index.html", "text/html" }, // the query goes before the last component
        { "/index.html", "index.html", "text/html" },
        { "/style.css", "style.css", "text/css" },
        { "/style.css?", "style.css", "text/css" },
        { "/talv.js", "talv.js", "text/javascript" },
        { "/talv.js?v=2", "talv.js", "text/javascript" },
        // Only the last component counts: the page's font URLs name a folder the table lacks.
        { "/a/b/talv.js", "talv.js", "text/javascript" },
        { "//talv.js", "talv.js", "text/javascript" },
        { "/fonts/Geist-Variable.woff2", "Geist-Variable.woff2", "font/woff2" },
        { "/fonts/GeistMono-Variable.woff2", "GeistMono-Variable.woff2", "font/woff2" },
        { "/OFL.txt", "OFL.txt", "application/octet-stream" },
        { "/firstproject.talvek", "firstproject.talvek", "application/octet-stream" },
        // Names are matched exactly.
        { "/Index.html", nullptr, nullptr },
        { "/INDEX.HTML", nullptr, nullptr },
        { "/index.html ", nullptr, nullptr },
        { "/index_html", nullptr, nullptr }, // the table's identifier, not a file name
        { "/fonts/", nullptr, nullptr },
        { "/talv.js/", nullptr, nullptr },
        { "/a?b/talv.js", nullptr, nullptr },
        { "/nothing", nullptr, nullptr },
        { "/fonts/Geist-Variable.woff", nullptr, nullptr },
        // Not a path below the root.
        { "", nullptr, nullptr },
        { "talv.js", nullptr, nullptr },
    };
    for (const auto& c : cases)
    {
        const auto r = talvek::findPageResource(c.path);
        if (c.file == nullptr)
        {
            EXPECT_FALSE(r.has_value()) << "'" << c.path << "' found " << (r ? r->mimeType : juce::String());
            continue;
        }
        ASSERT_TRUE(r.has_value()) << "'" << c.path << "'";
        EXPECT_EQ(r->mimeType, juce::String(c.type)) << c.path;
        int size = 0;
        const char* want = nullptr;
        for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
            if (std::strcmp(BinaryData::originalFilenames[i], c.file) == 0)
                want = BinaryData::getNamedResource(BinaryData::namedResourceList[i], size);
        ASSERT_NE(want, nullptr) << c.file;
        ASSERT_EQ(r->data.size(), size_t(size)) << c.path;
        EXPECT_EQ(std::memcmp(r->data.data(), want, size_t(size)), 0) << c.path;
    }
}

TEST(PageResources, TypesByEndingInAnyCase)
{
    const std::pair<const char*, const char*> cases[] = {
        { "a.html", "text/html" },
        { "A.HTML", "text/html" },
        { "x.Css", "text/css" },
        { "x.js", "text/javascript" },
        { ".JS", "text/javascript" },
        { "data.json", "application/json" },
        { "f.woff2", "font/woff2" },
        { "take.WAV", "audio/wav" },
        { "f.woff", "application/octet-stream" },
        { "talv.js.map", "application/octet-stream" },
        { "js", "application/octet-stream" },
        { "OFL.txt", "application/octet-stream" },
        { "", "application/octet-stream" },
    };
    for (const auto& [name, type] : cases)
        EXPECT_EQ(talvek::pageMimeType(name), juce::String(type)) << name;
}

// The table holds the seven files in their order, each byte for byte as the build made or
// took it: the sources, the bundle, and the fonts and licence of the pinned font package.
TEST(PageResources, BytesAreTheFilesOnDisk)
{
    const char* const names[] = { "index.html", "style.css", "talv.js", "Geist-Variable.woff2",
                                  "GeistMono-Variable.woff2", "OFL.txt", "firstproject.talvek" };
    const auto files = pageFiles();
    ASSERT_EQ(files.size(), 7);
    ASSERT_EQ(BinaryData::namedResourceListSize, 7);
    for (int i = 0; i < 7; ++i)
    {
        EXPECT_STREQ(BinaryData::originalFilenames[i], names[i]);
        const juce::File file(files[i]);
        ASSERT_TRUE(file.existsAsFile()) << files[i];
        const auto disk = bytesOf(file);
        const auto served = talvek::findPageResource(juce::String("/") + names[i]);
        ASSERT_TRUE(served.has_value()) << names[i];
        ASSERT_EQ(served->data.size(), disk.getSize()) << names[i];
        EXPECT_EQ(std::memcmp(served->data.data(), disk.getData(), disk.getSize()), 0) << names[i];
    }
    // The pinned release's files; another release's would differ in size.
    EXPECT_EQ(talvek::findPageResource("/Geist-Variable.woff2")->data.size(), 69652u);
    EXPECT_EQ(talvek::findPageResource("/GeistMono-Variable.woff2")->data.size(), 71368u);
    const auto licence = talvek::findPageResource("/OFL.txt");
    EXPECT_EQ(licence->data.size(), 4368u);
    const juce::String licenceText(reinterpret_cast<const char*>(licence->data.data()), licence->data.size());
    EXPECT_TRUE(licenceText.contains("SIL OPEN FONT LICENSE Version 1.1"));
}

// Every file the page asks for by a relative URL is one the table serves: a renamed file or a
// mistyped URL would leave the page without its styles, script or a font.
TEST(PageResources, EveryUrlThePageNamesIsServed)
{
    const auto text = [](const char* path) {
        const auto r = talvek::findPageResource(path);
        return r ? juce::String(reinterpret_cast<const char*>(r->data.data()), r->data.size()) : juce::String();
    };
    const auto page = text("/");
    const auto style = text("/style.css");
    ASSERT_TRUE(page.contains("<title>TALVEK</title>"));

    juce::StringArray urls;
    const auto collect = [&urls](const juce::String& source, const juce::String& opener, const juce::String& closer) {
        for (int at = source.indexOf(opener); at >= 0; at = source.indexOf(at + 1, opener))
        {
            const int start = at + opener.length();
            urls.add(source.substring(start, source.indexOf(start, closer)));
        }
    };
    collect(page, "href=\"", "\"");
    collect(page, "src=\"", "\"");
    collect(style, "url(\"", "\"");
    EXPECT_EQ(urls, juce::StringArray({ "style.css", "talv.js", "fonts/Geist-Variable.woff2", "fonts/GeistMono-Variable.woff2" }));
    for (const auto& url : urls)
        EXPECT_TRUE(talvek::findPageResource("/" + url).has_value()) << url;

    // The script is the body's last element, so the elements it binds exist when it runs.
    EXPECT_TRUE(page.fromLastOccurrenceOf("<script src=\"talv.js\"></script>", false, false).trim().startsWith("</body>"));
}
