#include "editor/ResourceTable.h"

#include <BinaryData.h>

#include <cstring>

namespace talvek
{
namespace
{
// The file name a request path asks for: the text after the first "/" up to any query, the
// bare root meaning the page itself, and of that only the last component, since the page's
// relative URLs ("fonts/...") name folders the table does not have. A path without a "/" is
// not one below the root and names nothing.
juce::String requestedName(const juce::String& path)
{
    const int slash = path.indexOfChar('/');
    if (slash < 0)
        return {};
    const auto rest = path.substring(slash + 1).upToFirstOccurrenceOf("?", false, false);
    if (rest.isEmpty())
        return "index.html";
    return rest.fromLastOccurrenceOf("/", false, false);
}
} // namespace

// The first row whose ending matches wins. Rows that no embedded file matches today stay, so a
// file added later is typed.
juce::String pageMimeType(const juce::String& fileName)
{
    static constexpr struct
    {
        const char* ending;
        const char* type;
    } types[] = {
        { ".html", "text/html" },        { ".css", "text/css" },     { ".js", "text/javascript" },
        { ".json", "application/json" }, { ".woff2", "font/woff2" }, { ".wav", "audio/wav" },
    };
    for (const auto& row : types)
        if (fileName.endsWithIgnoreCase(row.ending))
            return row.type;
    return "application/octet-stream";
}

std::optional<juce::WebBrowserComponent::Resource> findPageResource(const juce::String& path)
{
    const auto name = requestedName(path);
    if (name.isEmpty())
        return std::nullopt;
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        // Exact and case-sensitive: a request for "Index.html" names no file.
        if (name != juce::String::fromUTF8(BinaryData::originalFilenames[i]))
            continue;
        int size = 0;
        const char* bytes = BinaryData::getNamedResource(BinaryData::namedResourceList[i], size);
        if (bytes == nullptr)
            return std::nullopt;
        juce::WebBrowserComponent::Resource resource;
        resource.data.resize(size_t(size));
        if (size > 0)
            std::memcpy(resource.data.data(), bytes, size_t(size));
        resource.mimeType = pageMimeType(name);
        return resource;
    }
    return std::nullopt;
}
} // namespace talvek
