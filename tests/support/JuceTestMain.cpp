// Test main for suites that use JUCE: the processor's timers and asynchronous calls need a
// message manager on the test's main thread (no display is opened).
#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
