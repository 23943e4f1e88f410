#pragma once
// The processor asks for its window here; the editor side builds it, so nothing on the
// processor side depends on how the window is made.

namespace juce
{
class AudioProcessorEditor;
}

class TalvekProcessor;

// A new editor on processor; the caller owns it.
juce::AudioProcessorEditor* createTalvekEditor(TalvekProcessor& processor);
