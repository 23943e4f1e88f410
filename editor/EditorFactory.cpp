/*
 * Creates the editor for callers that know only the factory's header; they own the result.
 */
#include "processor/EditorFactory.h"

#include "editor/TalvekEditor.h"

juce::AudioProcessorEditor* createTalvekEditor(TalvekProcessor& processor)
{
    return new TalvekEditor(processor);
}
