// Finds JUCE's standalone holder, the app's owner of the audio and MIDI devices and of the
// player that feeds this processor, and puts the input filter in front of that player.
// Outside the app there is no holder and this does nothing.

#include "processor/TalvekProcessor.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

void TalvekProcessor::findStandaloneInputs()
{
    if (inFilter != nullptr || !isStandalone)
        return;
    // The holder builds this processor before it opens its devices and registers its player
    // for every input; it gives the player this processor only once that is done.
    auto* holder = juce::StandalonePluginHolder::getInstance();
    if (holder == nullptr || holder->player.getCurrentProcessor() != this)
        return;
    filterInputs(holder->deviceManager, holder->player);
}
