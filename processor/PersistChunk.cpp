// The host's state chunk: the parameter tree as single-line XML with nine root attributes that
// carry everything that is not a host parameter. Hosts call both overrides on any thread.
#include "processor/TalvekProcessor.h"

#include "midi/MidiMap.h"
#include "midi/MidiSetup.h"
#include "state/BeatJson.h"
#include "state/JsonText.h"
#include "state/StateChunk.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>

namespace
{
using Lock = juce::SpinLock::ScopedLockType;

// UI store keys beyond this many are not read; the page keeps a few dozen.
constexpr int maxStoreKeys = 4096;
// Children of a parameter tree beyond this many are not looked at; it holds 159.
constexpr int maxTreeChildren = 4096;

template <typename T>
void storeShared(T& x, T value) noexcept
{
    std::atomic_ref<T>(x).exchange(value);
}

// Everything a chunk carries, read and checked before anything is applied.
struct LoadedChunk
{
    juce::ValueTree tree;
    juce::var ui, engine, lfodraw;
    talvek::MapCodes map {};
    juce::String clockPort;
    talvek::VoicePorts voicePorts;
    talvek::MidiSetup setup;
    talvek::RootSeq rootSeq {};
    talvek::BeatImage beat;
    juce::DynamicObject::Ptr store;
};

// The parameter tree of a chunk's root: only PARAM children that name a parameter, each once,
// and only a value that reads as a finite number (a missing value gives the default). Other
// children and attributes are dropped, so a foreign chunk cannot grow what is saved next.
juce::ValueTree loadedParameterTree(const juce::XmlElement& root, juce::AudioProcessorValueTreeState& params)
{
    juce::ValueTree tree(params.state.getType());
    juce::StringArray seen;
    int walked = 0;
    for (auto* child : root.getChildIterator())
    {
        if (++walked > maxTreeChildren)
            break;
        if (!child->hasTagName("PARAM"))
            continue;
        const juce::String id = child->getStringAttribute("id");
        if (id.isEmpty() || params.getParameter(id) == nullptr || seen.contains(id))
            continue;
        seen.add(id);
        juce::ValueTree p("PARAM");
        p.setProperty("id", id, nullptr);
        if (child->hasAttribute("value"))
        {
            // The text is kept as written, so a reloaded chunk saves back byte for byte.
            const juce::String text = child->getStringAttribute("value");
            if (std::isfinite(text.getDoubleValue()))
                p.setProperty("value", text, nullptr);
        }
        tree.appendChild(p, nullptr);
    }
    return tree;
}
} // namespace

void TalvekProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    auto scratch = std::make_unique<talvek::Engine>();
    {
        const Lock lock(engineLock);
        *scratch = engine;
    }
    juce::ValueTree tree = parameters.copyState();
    tree.setProperty("ui", talvek::toJsonLine(getUiStore()), nullptr);
    tree.setProperty("engine", talvek::toJsonLine(engineToVar(*scratch)), nullptr);
    tree.setProperty("midimap", talvek::toJsonLine(getMidiMap()), nullptr);
    tree.setProperty("lfodraw", talvek::toJsonLine(getLfoDraw()), nullptr);
    tree.setProperty("clockport", getClockPort(), nullptr);
    tree.setProperty("voiceports", talvek::toJsonLine(getVoicePorts()), nullptr);
    tree.setProperty("midisetup", talvek::toJsonLine(getMidiSetup()), nullptr);
    tree.setProperty("rootseq", talvek::toJsonLine(getRootSeq()), nullptr);
    tree.setProperty("beat", talvek::toJsonLine(getBeatState()), nullptr);
    if (auto xml = tree.createXml())
        copyXmlToBinary(*xml, destData);
}

void TalvekProcessor::setStateInformation(const void* data, int sizeInBytes)
{
    // Read and check the whole chunk; a refusal changes nothing.
    const auto xml = talvek::xmlFromChunk(data, sizeInBytes);
    if (xml == nullptr || !xml->getTagName().equalsIgnoreCase(parameters.state.getType().toString()))
        return;

    auto in = std::make_unique<LoadedChunk>();
    in->tree = loadedParameterTree(*xml, parameters);
    auto json = [&xml](const char* name) { return talvek::parseJson(xml->getStringAttribute(name)); };
    in->ui = json("ui");
    in->engine = json("engine");
    in->lfodraw = json("lfodraw");
    in->map = talvek::mapFromVar(json("midimap"), [this](const juce::String& id) { return paramIndex(id); });
    in->clockPort = xml->hasAttribute("clockport") ? xml->getStringAttribute("clockport") : juce::String("auto");
    in->voicePorts = talvek::voicePortsFromVar(json("voiceports"));
    in->setup = talvek::midiSetupFromVar(json("midisetup"));
    in->rootSeq = talvek::rootSeqFromVar(json("rootseq"));
    in->beat = talvek::beatImageFromVar(json("beat"));
    in->store = new juce::DynamicObject();
    if (const auto* ui = in->ui.getDynamicObject(); ui != nullptr && !in->ui.isArray())
    {
        int walked = 0;
        for (const auto& prop : ui->getProperties())
            if (++walked <= maxStoreKeys)
                in->store->setProperty(prop.name, prop.value.toString());
    }

    // Apply it whole.
    applyMapCodes(in->map);
    setLfoDraw(in->lfodraw);
    setPortNames(in->clockPort, in->voicePorts);
    storeShared(portReopenCountdown, juce::int32(60));
    for (size_t k = 0; k < in->setup.chans.size(); ++k)
        storeShared(voiceChannels[k], in->setup.chans[k]);
    storeShared(slideCc, in->setup.slideCc);
    {
        // Swapped, not copied: nothing allocates while the spin lock is held.
        const juce::SpinLock::ScopedLockType lock(inFilterLock);
        inputNames.swapWith(in->setup.inputNames);
        inputMasks.swapWith(in->setup.inputMasks);
    }
    for (size_t k = 0; k < in->rootSeq.size(); ++k)
        rootSeq[k].exchange(in->rootSeq[k]);
    applyBeatImage(in->beat);
    parameters.replaceState(in->tree);
    {
        const juce::ScopedLock lock(uiStoreLock);
        uiStore = in->store;
    }
    refreshExtras();
    loadEngineState(in->engine);
    {
        const Lock lock(engineLock);
        currentBeatSlot = engine.active;
    }
    noteLoadedCrossfade();
    lpRefreshRequest.exchange(true);
    sendChangeMessage();
}

void TalvekProcessor::noteLoadedCrossfade()
{
    lastXfade = talvek::load(cache.xfade);
    lastXfadeA = talvek::crossfadeSlot(talvek::load(cache.xfA));
    lastXfadeB = talvek::crossfadeSlot(talvek::load(cache.xfB));
}
