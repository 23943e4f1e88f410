// The page's key/value store, kept by the processor so it travels with the host's state.
#include "processor/TalvekProcessor.h"

juce::var TalvekProcessor::getUiStore() const
{
    const juce::ScopedLock lock(uiStoreLock);
    return juce::var(uiStore->clone().release());
}

void TalvekProcessor::refreshExtras()
{
    juce::String acid2;
    {
        const juce::ScopedLock lock(uiStoreLock);
        acid2 = uiStore->getProperty("talv.acid2").toString();
    }
    acid2Enabled.store(acid2 == "1");
}
