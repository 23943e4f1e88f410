#pragma once
// HOME pointed at a fresh folder for one test, and put back afterwards, so that what the
// processor keeps in its data folder (ping.json) goes there and never into the user's own.
// JUCE takes the per-user application data folder as ~/.config on Linux.

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace talvek::test
{
class TempHome
{
public:
    TempHome()
    {
        if (const char* old = std::getenv("HOME"))
            saved = old;
        point(dir.dir);
    }
    ~TempHome()
    {
        if (saved)
            setenv("HOME", saved->c_str(), 1);
        else
            unsetenv("HOME");
    }
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    static void point(const juce::File& home) { setenv("HOME", home.getFullPathName().toRawUTF8(), 1); }

    // Where the processor keeps its service state under this home.
    juce::File dataFolder() const { return dir.dir.getChildFile(".config").getChildFile("TALVEK"); }
    juce::File pingFile() const { return dataFolder().getChildFile("ping.json"); }
    void writePing(const char* text) const
    {
        ASSERT_TRUE(dataFolder().createDirectory().wasOk());
        ASSERT_TRUE(pingFile().replaceWithText(text, false, false, nullptr));
    }

    TempDir dir { "talvek-home" };

private:
    std::optional<std::string> saved;
};
} // namespace talvek::test
