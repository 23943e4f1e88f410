/*
 * Limits navigation by exact address and reports the root's first finished load once.
 */
#include "editor/PageView.h"

namespace talvek
{
bool pageMayLoad(const juce::String& url, const juce::String& root)
{
    return url == root || url == "about:blank";
}

bool PageView::pageAboutToLoad(const juce::String& url)
{
    return pageMayLoad(url, getResourceProviderRoot());
}

void PageView::pageFinishedLoading(const juce::String& url)
{
    if (loaded || url != getResourceProviderRoot())
        return;
    // Set before the callback, so code it runs already sees rootLoaded() as true.
    loaded = true;
    if (onRootLoaded)
        onRootLoaded();
}
} // namespace talvek
