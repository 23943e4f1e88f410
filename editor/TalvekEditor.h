#pragma once
// The plug-in window. It holds a reference to the processor and owns nothing of it.

#include <juce_audio_processors/juce_audio_processors.h>

class TalvekProcessor;

class TalvekEditor : public juce::AudioProcessorEditor
{
public:
    explicit TalvekEditor(TalvekProcessor& processor);
    ~TalvekEditor() override;

    void paint(juce::Graphics& g) override;

    static constexpr int defaultWidth = 1120, defaultHeight = 760;

private:
    TalvekProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TalvekEditor)
};
