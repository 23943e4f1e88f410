#pragma once
// The desktop's own handler: xdg-open, found on PATH and started with the address as its one
// argument (execvp, no shell, so "$(...)" in an address is never run). Without xdg-open on PATH
// nothing happens: a plug-in host on a bare system has no desktop to hand things to.

#include "editor/Launcher.h"

#include <memory>
#include <vector>

namespace talvek
{
class DesktopLauncher final : public Launcher
{
public:
    DesktopLauncher() = default;
    // Waits a little for children still running, so a closed window leaves no zombies behind;
    // a child still running after that (a browser xdg-open waits for) is left alone.
    ~DesktopLauncher() override;

    void reap() override;

    // Children started and not yet collected.
    int runningChildren() const { return static_cast<int>(children.size()); }

private:
    void launch(const juce::String& url) override;

    std::vector<std::unique_ptr<juce::ChildProcess>> children;

    JUCE_DECLARE_NON_COPYABLE(DesktopLauncher)
};
} // namespace talvek
