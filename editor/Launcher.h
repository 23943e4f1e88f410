#pragma once
// Hands an address to the desktop (the browser or the mail program). The editor talks to this
// interface only, so tests and talvek-host put a recorder where the plug-in starts processes.

#include "editor/UrlPolicy.h"

#include <juce_core/juce_core.h>

namespace talvek
{
class Launcher
{
public:
    virtual ~Launcher() = default;

    // Whatever asks, only an https or mailto address of URI characters gets through: the
    // address ends up on a command line, and a page or an update description supplies it.
    void open(const juce::String& url)
    {
        if (isLaunchableUrl(url))
            launch(url);
    }

    // Collects what has finished; the editor's timer calls it on the message thread.
    virtual void reap() {}

private:
    virtual void launch(const juce::String& url) = 0;
};
} // namespace talvek
