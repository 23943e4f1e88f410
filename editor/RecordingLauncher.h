#pragma once
// A launcher that only notes the addresses it would open, for tests and talvek-host.

#include "editor/Launcher.h"

namespace talvek
{
class RecordingLauncher final : public Launcher
{
public:
    juce::StringArray opened;

private:
    void launch(const juce::String& url) override { opened.add(url); }
};
} // namespace talvek
