#pragma once
// Where the test suites find the files under tests/fixtures.

#include <juce_audio_processors/juce_audio_processors.h>

inline juce::File fixtureFile(const juce::String& name)
{
    return juce::File(TALVEK_SOURCE_DIR).getChildFile("tests/fixtures").getChildFile(name);
}

// Sets the wrapper type the processors constructed on this thread see, as a format wrapper
// does, and sets it back to undefined afterwards.
struct ScopedWrapperType
{
    explicit ScopedWrapperType(juce::AudioProcessor::WrapperType t) { juce::AudioProcessor::setTypeOfNextNewPlugin(t); }
    ~ScopedWrapperType() { juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined); }
};
