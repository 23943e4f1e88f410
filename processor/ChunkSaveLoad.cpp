// The host's state chunk: the parameter tree as single-line XML with nine root attributes that
// carry everything that is not a host parameter (state/ChunkForms.h). Hosts call both overrides
// on any thread.
#include "processor/TalvekProcessor.h"

#include "state/ChunkForms.h"
#include "state/StateChunk.h"

#include <atomic>
#include <memory>
#include <optional>

namespace
{
using Lock = juce::SpinLock::ScopedLockType;
} // namespace

void TalvekProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    auto scratch = std::make_unique<talvek::Engine>();
    {
        const Lock lock(engineLock);
        *scratch = engine;
    }
    juce::ValueTree tree = parameters.copyState();
    talvek::writeHeldValues(tree, [this](const juce::String& id) -> std::optional<float> {
        if (const auto* v = parameters.getRawParameterValue(id))
            return v->load();
        return std::nullopt;
    });
    talvek::ChunkForms forms;
    forms.ui = getUiStore();
    forms.engine = engineToVar(*scratch);
    forms.midimap = getMidiMap();
    forms.lfodraw = getLfoDraw();
    forms.clockPort = getClockPort();
    forms.voiceports = getVoicePorts();
    forms.midisetup = getMidiSetup();
    forms.rootseq = getRootSeq();
    forms.beat = getBeatState();
    talvek::writeChunkForms(tree, forms);
    if (auto xml = tree.createXml())
        talvek::chunkFromXml(*xml, destData);
}

void TalvekProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    loadStateChunk(data, sizeInBytes); // a host has no way to hear of a refusal
}

bool TalvekProcessor::loadStateChunk(const void* data, int sizeInBytes)
{
    // Read and check the whole chunk; a refusal changes nothing.
    const auto xml = talvek::xmlFromChunk(data, sizeInBytes);
    if (xml == nullptr)
        return false;
    auto in = talvek::chunkContentFromXml(
        *xml, parameters.state.getType(), [this](const juce::String& id) { return parameters.getParameter(id) != nullptr; },
        [this](const juce::String& id) { return paramIndex(id); });
    if (in == nullptr)
        return false;

    // Apply it whole.
    applyMapCodes(in->map);
    applyLfoShapes(in->lfo);
    setPortNames(in->clockPort, in->voicePorts);
    // The port manager's next tick re-opens the ports under the new names.
    std::atomic_ref<juce::int32>(portReopenCountdown).exchange(60);
    applyMidiSetup(in->setup);
    applyRootSeq(in->rootSeq);
    applyBeatImage(in->beat);
    parameters.replaceState(in->tree);
    {
        const juce::ScopedLock lock(uiState.uiStoreLock);
        uiState.uiStore = in->store;
    }
    refreshExtras();
    loadEngineState(in->engine);
    {
        const Lock lock(engineLock);
        drumSlots.currentBeatSlot = engine.active;
    }
    noteLoadedCrossfade();
    lpReinit.exchange(true);
    sendChangeMessage();
    return true;
}
