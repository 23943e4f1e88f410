#include "editor/TalvekEditor.h"

#include "processor/TalvekProcessor.h"

TalvekEditor::TalvekEditor(TalvekProcessor& p) : juce::AudioProcessorEditor(p), processor(p)
{
    // No web view is created here: hosts and build steps construct editors without a display.
    setSize(defaultWidth, defaultHeight);
}

TalvekEditor::~TalvekEditor() = default;

void TalvekEditor::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xff101012));
}
