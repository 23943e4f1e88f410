// The page's lookup for programs that never show the page (the build's default-project writer):
// they link the library's editor code but not the page's bytes, and every request finds nothing.
#include "editor/ResourceTable.h"

namespace talvek
{
std::optional<juce::WebBrowserComponent::Resource> findPageResource(const juce::String&)
{
    return std::nullopt;
}
} // namespace talvek
