// Test main for suites that use JUCE: the processor's timers and asynchronous calls need a
// message manager on the test's main thread (no display is opened).
//
// HOME, and the desktop's data, config and runtime folders inside it, point at a fresh folder
// before JUCE or GLib first reads them (both keep what they read), so the product folder, the
// service state and the trash of every test are that folder's, never the user's own.
#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include "support/FreshHome.h"

#include <filesystem>
#include <string>

int main(int argc, char** argv)
{
    const auto home = talvek::test::pointHomeAtFreshFolder("talvek-test-home");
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
