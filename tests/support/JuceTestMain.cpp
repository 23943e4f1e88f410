// Test main for suites that use JUCE: the processor's timers and asynchronous calls need a
// message manager on the test's main thread (no display is opened).
//
// HOME, and the desktop's data, config and runtime folders inside it, point at a fresh folder
// before JUCE or GLib first reads them (both keep what they read), so the product folder, the
// service state and the trash of every test are that folder's, never the user's own.
#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
std::string freshHome()
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/talvek-test-home-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        return {};
    const std::string runtime = pattern + "/.runtime";
    mkdir(runtime.c_str(), 0700);
    setenv("HOME", pattern.c_str(), 1);
    setenv("XDG_DATA_HOME", (pattern + "/.local/share").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (pattern + "/.config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    unsetenv("XDG_MUSIC_DIR");
    return pattern;
}
} // namespace

int main(int argc, char** argv)
{
    const auto home = freshHome();
    int result = 0;
    {
        const juce::ScopedJuceInitialiser_GUI juce;
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    if (!home.empty())
    {
        std::error_code ignored;
        std::filesystem::remove_all(home, ignored);
    }
    return result;
}
