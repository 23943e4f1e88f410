// The processor's non-parameter records (drum slots, root sequence, drawn LFOs, MIDI map, port
// settings, UI store) to and from their JSON forms: each is locked the way the audio thread
// expects, copied into a plain value, and converted by the state layer.
#include "processor/TalvekProcessor.h"

#include "state/BeatJson.h"
#include "state/LfoDrawJson.h"
#include "state/MidiJson.h"
#include "state/RootSeqJson.h"

#include <atomic>

namespace
{
using Lock = juce::SpinLock::ScopedLockType;
} // namespace

juce::var TalvekProcessor::getBeatState() const
{
    talvek::BeatSlots slots;
    {
        // Only the copy is made under the lock; building the JSON, which allocates, happens after
        // it is released.
        const Lock lock(engineLock);
        slots = drumSlots.beatSlots;
    }
    return talvek::beatStateToVar(beat, slots);
}

void TalvekProcessor::setBeatState(const juce::var& v)
{
    applyBeatImage(talvek::beatImageFromVar(v));
}

void TalvekProcessor::applyBeatImage(const talvek::BeatImage& image)
{
    // The lanes are written before the lock is taken; it covers only the slots and the current
    // slot number.
    talvek::applyBeatLanes(beat, image);
    const Lock lock(engineLock);
    drumSlots.beatSlots = image.slots;
    // Read under the same lock as the slots are written. loadProject calls loadEngineState first,
    // so this picks up the active slot as that load left it.
    drumSlots.currentBeatSlot = engine.active;
}

juce::var TalvekProcessor::getRootSeq() const
{
    talvek::RootSeq seq;
    // The steps are read one by one without a lock, so this is not a snapshot of one instant.
    for (size_t k = 0; k < seq.size(); ++k)
        seq[k] = rootSequence.rootSeq[k].load();
    return talvek::rootSeqToVar(seq);
}

void TalvekProcessor::setRootSeq(const juce::var& v)
{
    applyRootSeq(talvek::rootSeqFromVar(v));
}

void TalvekProcessor::applyRootSeq(const talvek::RootSeq& seq)
{
    // Stores the steps as given, without a range check here; setRootSeq and loadProject both pass
    // what rootSeqFromVar returned.
    for (size_t k = 0; k < seq.size(); ++k)
        rootSequence.rootSeq[k].exchange(seq[k]);
}

juce::var TalvekProcessor::getLfoDraw() const
{
    talvek::DrawnShapes shapes;
    // Copied into plain shapes first, point by point and then the step count, so the conversion
    // works on values that no longer change.
    for (size_t l = 0; l < shapes.size(); ++l)
    {
        for (size_t i = 0; i < size_t(talvek::numLfoPoints); ++i)
            shapes[l].pts[i] = lfoDrawing.lfoDrawPoints[l][i].load();
        shapes[l].steps = lfoDrawing.lfoDrawSteps[l].load();
    }
    return talvek::lfoDrawToVar(shapes);
}

juce::String TalvekProcessor::keyString(int key, int kind)
{
    return talvek::keyString(key, kind);
}

int TalvekProcessor::targetCode(const juce::String& text) const
{
    // The state layer knows no processor, so the parameter lookup is passed in. targetString
    // passes the opposite one, from index to id.
    return talvek::targetCode(text, [this](const juce::String& id) { return paramIndex(id); });
}

juce::String TalvekProcessor::targetString(int code) const
{
    return talvek::targetString(code, [this](int index) { return paramIdAt(index); });
}

juce::var TalvekProcessor::getMidiMap() const
{
    talvek::MapCodes codes;
    for (size_t k = 0; k < codes.size(); ++k)
        codes[k] = mapState.midiMap[k].load();
    return talvek::mapToVar(codes, [this](int index) { return paramIdAt(index); });
}

void TalvekProcessor::setMapFromVar(const juce::var& v)
{
    // Each entry is written once with its final code, so a binding that survives the load is
    // never seen unmapped by the audio thread (the map is not cleared first).
    applyMapCodes(talvek::mapFromVar(v, [this](const juce::String& id) { return paramIndex(id); }));
}

void TalvekProcessor::applyMapCodes(const std::array<juce::int32, 4096>& codes)
{
    // All 4096 entries are written, the unmapped ones too, so old bindings that codes lacks
    // disappear without a separate clearing pass.
    for (size_t k = 0; k < codes.size(); ++k)
        mapState.midiMap[k].exchange(codes[k]);
    // Goes up once per applied map, after the last entry is in, not once per entry.
    ++mapState.mapRevision;
}

juce::var TalvekProcessor::getVoicePorts() const
{
    return talvek::voicePortsToVar(getVoicePortNames());
}

juce::var TalvekProcessor::getMidiSetup() const
{
    talvek::MidiSetup s;
    for (size_t k = 0; k < s.chans.size(); ++k)
        s.chans[k] = talvek::loadShared(portSettings.voiceChannels[k]);
    s.slideCc = talvek::loadShared(portSettings.slideCc);
    {
        // Names and masks are copied under one lock, so the two lists belong together even if
        // setInputFilter runs in between calls.
        const Lock lock(portSettings.inFilterLock);
        s.inputNames = portSettings.inputNames;
        s.inputMasks = portSettings.inputMasks;
    }
    return talvek::midiSetupToVar(s);
}

juce::String TalvekProcessor::getClockPort() const
{
    const juce::ScopedLock lock(portSettings.portNamesLock);
    // The returned copy is made before the lock is released, so the caller's string does not
    // depend on it.
    return portSettings.clockPortName;
}

std::array<juce::String, 4> TalvekProcessor::getVoicePortNames() const
{
    const juce::ScopedLock lock(portSettings.portNamesLock);
    return portSettings.voicePortNames;
}

void TalvekProcessor::setPortNames(const juce::String& clockPort, const std::array<juce::String, 4>& voicePorts)
{
    // Both settings change under one lock, so a reader that takes it never finds a new clock port
    // beside old voice ports. Unlike setClockPort and setVoicePort, this does not restart the port
    // scan.
    const juce::ScopedLock lock(portSettings.portNamesLock);
    portSettings.clockPortName = talvek::clockPortOrAuto(clockPort);
    portSettings.voicePortNames = voicePorts;
}

void TalvekProcessor::applyMidiSetup(talvek::MidiSetup& setup)
{
    // Stored as they come, whereas setVoiceChannel and setSlideCc clamp first, so setup has to
    // arrive with values in range.
    for (size_t k = 0; k < setup.chans.size(); ++k)
        talvek::storeShared(portSettings.voiceChannels[k], setup.chans[k]);
    talvek::storeShared(portSettings.slideCc, setup.slideCc);
    // Swapped, not copied: nothing allocates while the spin lock is held.
    const Lock lock(portSettings.inFilterLock);
    // Afterwards setup holds the previous lists, which is why it is not const; they are freed with
    // the caller's object, outside the lock.
    portSettings.inputNames.swapWith(setup.inputNames);
    portSettings.inputMasks.swapWith(setup.inputMasks);
}

juce::var TalvekProcessor::getUiStore() const
{
    const juce::ScopedLock lock(uiState.uiStoreLock);
    // A clone, so the caller can read or serialise it without the lock while the live store goes
    // on changing. The var takes over ownership of the released pointer.
    return juce::var(uiState.uiStore->clone().release());
}

void TalvekProcessor::refreshExtras()
{
    juce::String acid2;
    {
        const juce::ScopedLock lock(uiState.uiStoreLock);
        // A missing entry gives an empty text and so counts as off. loadProject calls this after
        // filling the store, since the flag does not follow the store by itself.
        acid2 = uiState.uiStore->getProperty("talv.acid2").toString();
    }
    acid2Enabled.store(acid2 == "1");
}

void TalvekProcessor::noteLoadedCrossfade()
{
    // Takes the present crossfade values as the last ones seen, so it has to run after the loaded
    // parameters have been set, as loadProject does.
    xfadeMemory.lastXfade = talvek::load(cache.xfade);
    xfadeMemory.lastXfadeA = talvek::crossfadeSlot(talvek::load(cache.xfA));
    xfadeMemory.lastXfadeB = talvek::crossfadeSlot(talvek::load(cache.xfB));
}

void TalvekProcessor::applyLfoShape(int lfo, const talvek::DrawnShape& shape)
{
    // There are two drawn LFOs, 0 and 1; any other number is ignored without a report.
    if (lfo < 0 || lfo > 1)
        return;
    const auto n = size_t(lfo);
    // Each point is stored on its own and the step count last, with no lock around the whole
    // shape.
    for (size_t i = 0; i < size_t(talvek::numLfoPoints); ++i)
        lfoDrawing.lfoDrawPoints[n][i] = shape.pts[i];
    lfoDrawing.lfoDrawSteps[n] = shape.steps;
}

void TalvekProcessor::applyLfoShapes(const talvek::DrawnShapes& shapes)
{
    for (int n = 0; n < 2; ++n)
        applyLfoShape(n, shapes[size_t(n)]);
}
