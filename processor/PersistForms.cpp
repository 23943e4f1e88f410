// The processor's side of the saved forms: engine, drum machine, root sequence, drawn LFOs, MIDI
// map and port settings, between the live members and their JSON-like values.
#include "processor/TalvekProcessor.h"

#include "midi/MidiMap.h"
#include "midi/MidiSetup.h"
#include "state/BeatJson.h"
#include "state/EngineJson.h"
#include "state/JsonText.h"
#include "state/VarRead.h"

#include <memory>

namespace
{
using Lock = juce::SpinLock::ScopedLockType;

// The voice channels and slide controller are plain members that the audio thread reads while
// a state load may write them from the host's thread: every access goes through atomic_ref.
juce::int32 loadShared(const juce::int32& x) noexcept
{
    // std::atomic_ref needs a non-const reference, so the const is cast away; load() itself writes
    // nothing.
    return std::atomic_ref<juce::int32>(const_cast<juce::int32&>(x)).load();
}
} // namespace

// The tempo is not taken from copy: it is read from internalBpm at the moment of the call.
// getStateInformation and getProject copy the engine under engineLock first, so the JSON value is
// built with the lock free.
juce::var TalvekProcessor::engineToVar(const talvek::Engine& copy) const
{
    return talvek::engineStateToVar(copy, internalBpm.load());
}

bool TalvekProcessor::engineFromVar(talvek::Engine& e, const juce::var& v) const
{
    return talvek::engineStateFromVar(e, v);
}

// Takes the engine from v or, when v is refused as an engine state, rebuilds it from the UI store.
// Callers must therefore put the loaded UI store and parameters in place first, as
// setStateInformation and loadProject do. Must not be called with engineLock held: juce::SpinLock
// is not re-entrant.
void TalvekProcessor::loadEngineState(const juce::var& v)
{
    // The engine is large: the scratch copy lives on the heap, and the lock is held only for the
    // two whole-record copies.
    auto scratch = std::make_unique<talvek::Engine>();
    {
        const Lock lock(engineLock);
        *scratch = engine;
    }
    // The scratch began as a copy of the running engine, so its queued change, active slot and
    // slot records are reset here; otherwise whatever the loaded state leaves out could survive
    // from before.
    scratch->pendingKind = talvek::pendingNone;
    scratch->active = -1;
    scratch->pendingSlot = -1;
    scratch->pendingKnobsValid = false;
    scratch->pendingKnobsPush = false;
    for (auto& s : scratch->slots)
        talvek::clearSlotRecord(s);

    // Only a numeric value changes the tempo; a missing one, a string or a bool leaves internalBpm
    // as it was. The limit keeps the cast to float finite: 1e300 becomes 3.4e38.
    auto storeBpm = [this](const juce::var& bpm) {
        if (bpm.isInt() || bpm.isInt64() || bpm.isDouble())
            if (const auto d = talvek::finiteNumber(bpm))
                internalBpm.exchange(float(juce::jlimit(-3.4e38, 3.4e38, *d)));
    };

    if (talvek::engineStateFromVar(*scratch, v))
        storeBpm(v["bpm"]);
    else
    {
        const juce::var store = getUiStore();
        const juce::var params = talvek::parseJson(store["talv.params"].toString());
        const juce::var homeRec = talvek::parseJson(store["talv.home"].toString());

        // builtVar owns the object by reference count, so the raw pointer stays valid for as long
        // as builtVar lives.
        auto* built = new juce::DynamicObject();
        const juce::var builtVar(built);
        juce::uint32 seed = 0;
        if (!params["seed"].isVoid())
        {
            built->setProperty("seed", params["seed"]);
            seed = talvek::varSeed(params["seed"]);
        }
        else
        {
            // A fresh seed below 10^9 from the engine's own generator.
            seed = scratch->newSeed();
            built->setProperty("seed", juce::int64(seed));
        }
        built->setProperty("lock", params["lock"]);
        const auto homeSeed = talvek::finiteNumber(homeRec["seed"]);
        // The home record counts only if it belongs to this seed: with seed 42, a record saying 42
        // is used and one saying 41 is ignored. A double holds every uint32 exactly, so the
        // comparison loses nothing.
        if (talvek::isJsonObject(homeRec) && homeSeed && *homeSeed == double(seed))
        {
            built->setProperty("home", homeRec["lat"]);
            built->setProperty("homeKnobs", homeRec["knobs"]);
        }
        built->setProperty("slots", talvek::parseJson(store["talv.slots"].toString()));
        talvek::engineStateFromVar(*scratch, builtVar);
        // With no home record at all, the current knob values become the home knobs, which is why
        // the parameters have to be loaded before the engine.
        if (!talvek::isJsonObject(homeRec))
        {
            const Lock lock(engineLock);
            scratch->homeKnobs = readKnobs();
        }
        storeBpm(params["bpm"]);
    }
    scratch->touchAll();

    // The record is replaced in one step, so code holding engineLock sees the former engine or the
    // loaded one, never a mixture.
    const Lock lock(engineLock);
    engine = *scratch;
}

juce::var TalvekProcessor::getBeatState() const
{
    talvek::BeatSlots slots;
    {
        const Lock lock(engineLock);
        // Copied out so that the conversion to JSON values runs after the lock is released.
        slots = beatSlots;
    }
    return talvek::beatStateToVar(beat, slots);
}

void TalvekProcessor::setBeatState(const juce::var& v)
{
    applyBeatImage(talvek::beatImageFromVar(v));
}

void TalvekProcessor::applyBeatImage(const talvek::BeatImage& image)
{
    talvek::applyBeatLanes(beat, image);
    const Lock lock(engineLock);
    beatSlots = image.slots;
    // Follows the engine as it is now. loadProject loads the engine before calling this;
    // setStateInformation loads it afterwards and so sets currentBeatSlot again.
    currentBeatSlot = engine.active;
}

juce::var TalvekProcessor::getRootSeq() const
{
    talvek::RootSeq seq;
    for (size_t k = 0; k < seq.size(); ++k)
        seq[k] = rootSeq[k].load();
    return talvek::rootSeqToVar(seq);
}

void TalvekProcessor::setRootSeq(const juce::var& v)
{
    const talvek::RootSeq seq = talvek::rootSeqFromVar(v);
    // Each step is exchanged on its own; the sequence as a whole is not one atomic unit.
    for (size_t k = 0; k < seq.size(); ++k)
        rootSeq[k].exchange(seq[k]);
}

juce::var TalvekProcessor::getLfoDraw() const
{
    talvek::LfoPoints points {};
    std::array<bool, 2> steps {};
    for (size_t l = 0; l < 2; ++l)
    {
        for (size_t i = 0; i < size_t(talvek::numLfoPoints); ++i)
            points[l][i] = lfoDrawPoints[l][i].load();
        steps[l] = lfoDrawSteps[l].load();
    }
    return talvek::lfoDrawToVar(points, steps);
}

juce::String TalvekProcessor::keyString(int key, int kind)
{
    return talvek::keyString(key, kind);
}

int TalvekProcessor::targetCode(const juce::String& text) const
{
    return talvek::targetCode(text, [this](const juce::String& id) { return paramIndex(id); });
}

juce::String TalvekProcessor::targetString(int code) const
{
    return talvek::targetString(code, [this](int index) {
        // getUnchecked does no bounds check, so the range is tested here; an index outside the
        // list gives an empty id.
        return index >= 0 && index < paramList.size() ? paramList.getUnchecked(index)->getParameterID() : juce::String();
    });
}

juce::var TalvekProcessor::getMidiMap() const
{
    talvek::MapCodes codes;
    for (size_t k = 0; k < codes.size(); ++k)
        codes[k] = midiMap[k].load();
    // Parameters are written by id, not by index; mapFromVar turns the ids back into indices
    // through paramIndex.
    return talvek::mapToVar(codes, [this](int index) {
        return index >= 0 && index < paramList.size() ? paramList.getUnchecked(index)->getParameterID() : juce::String();
    });
}

void TalvekProcessor::setMapFromVar(const juce::var& v)
{
    // Each entry is written once with its final code, so a binding that survives the load is
    // never seen unmapped by the audio thread (the map is not cleared first).
    applyMapCodes(talvek::mapFromVar(v, [this](const juce::String& id) { return paramIndex(id); }));
}

void TalvekProcessor::applyMapCodes(const std::array<juce::int32, 4096>& codes)
{
    for (size_t k = 0; k < codes.size(); ++k)
        midiMap[k].exchange(codes[k]);
    // Raised after the last entry is written, so that a new revision number stands for a completed
    // map.
    ++mapRevision;
}

juce::var TalvekProcessor::getVoicePorts() const
{
    return talvek::voicePortsToVar(getVoicePortNames());
}

juce::var TalvekProcessor::getMidiSetup() const
{
    talvek::MidiSetup s;
    for (size_t k = 0; k < s.chans.size(); ++k)
        s.chans[k] = loadShared(voiceChannels[k]);
    s.slideCc = loadShared(slideCc);
    {
        // Names and masks are copied under one lock because setStateInformation swaps both under
        // it; taken separately, they could come from different setups.
        const juce::SpinLock::ScopedLockType lock(inFilterLock);
        s.inputNames = inputNames;
        s.inputMasks = inputMasks;
    }
    return talvek::midiSetupToVar(s);
}

juce::String TalvekProcessor::getClockPort() const
{
    const juce::ScopedLock lock(portNamesLock);
    // The returned copy is made before the lock is released.
    return clockPortName;
}

std::array<juce::String, 4> TalvekProcessor::getVoicePortNames() const
{
    const juce::ScopedLock lock(portNamesLock);
    return voicePortNames;
}

void TalvekProcessor::setPortNames(const juce::String& clockPort, const std::array<juce::String, 4>& voicePorts)
{
    const juce::ScopedLock lock(portNamesLock);
    // Only the clock port goes through clockPortOrAuto; the voice port names are stored as given.
    clockPortName = talvek::clockPortOrAuto(clockPort);
    voicePortNames = voicePorts;
}
