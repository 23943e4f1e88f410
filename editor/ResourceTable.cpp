#include "editor/ResourceTable.h"

namespace talvek
{
// The embedded files arrive with the page build; until then every request finds nothing.
std::optional<juce::WebBrowserComponent::Resource> findPageResource(const juce::String&)
{
    return std::nullopt;
}
} // namespace talvek
