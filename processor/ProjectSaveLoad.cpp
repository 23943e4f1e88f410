// The project object (state/ProjectJson.h): the musical state without the settings of the
// user's machine or taste. Message thread.
#include "processor/TalvekProcessor.h"

#include "state/BeatJson.h"
#include "state/LfoDrawJson.h"
#include "state/MidiJson.h"
#include "state/ProjectJson.h"
#include "state/RootSeqJson.h"
#include "state/UiStoreJson.h"

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace
{
using Lock = juce::SpinLock::ScopedLockType;

// The normalised value that makes the parameter tree hold exactly plain, when one lies within
// a few steps of the mapped one. JUCE's float parameters keep the plain value of what is set
// and report it normalised again, so the tree holds from(to(from(n))); float mappings do not
// invert exactly, and a project loaded and saved again must write the numbers it read.
float normalisedFor(const juce::RangedAudioParameter& param, float plain)
{
    const auto held = [&param](float n) { return param.convertFrom0to1(param.convertTo0to1(param.convertFrom0to1(n))); };
    const float mapped = param.convertTo0to1(plain);
    float down = mapped, up = mapped;
    for (int step = 0; step < 16; ++step)
    {
        if (held(down) == plain)
            return down;
        if (held(up) == plain)
            return up;
        down = std::nextafter(down, 0.0f);
        up = std::nextafter(up, 1.0f);
    }
    return mapped;
}

// Everything a project carries, read before anything is applied.
struct LoadedProject
{
    struct ParamValue
    {
        juce::RangedAudioParameter* param;
        float normalised;
    };
    std::vector<ParamValue> params;
    talvek::UiEntries store;
    std::optional<talvek::MapCodes> map;
    std::optional<talvek::DrawnShapes> lfo;
    std::optional<talvek::RootSeq> rootSeq;
    juce::var engine;
    talvek::BeatImage beat;
};
} // namespace

juce::var TalvekProcessor::getProject()
{
    auto scratch = std::make_unique<talvek::Engine>();
    {
        const Lock lock(engineLock);
        *scratch = engine;
    }
    talvek::ProjectParams params;
    for (auto* p : getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(p))
        {
            // The plain value as the parameter tree holds it (the last normalised value set,
            // mapped once); getValue() would map it back and forth again and drift.
            const auto* raw = parameters.getRawParameterValue(ranged->getParameterID());
            const float plain = raw != nullptr ? raw->load() : ranged->convertFrom0to1(ranged->getValue());
            params.push_back({ ranged->getParameterID(), plain });
        }

    talvek::ProjectForms forms;
    forms.params = talvek::projectParamsToVar(params);
    forms.ui = talvek::projectUiToVar(getUiStore());
    forms.engine = engineToVar(*scratch);
    forms.midimap = getMidiMap();
    forms.lfodraw = getLfoDraw();
    forms.rootseq = getRootSeq();
    forms.beat = getBeatState();
    return talvek::projectToVar(forms);
}

bool TalvekProcessor::loadProject(const juce::var& project)
{
    if (!talvek::isProject(project))
        return false;

    // Read everything first; from here on nothing can refuse the project.
    auto in = std::make_unique<LoadedProject>();
    for (const auto& p : talvek::projectParamsFromVar(project["params"]))
        if (auto* param = parameters.getParameter(p.id))
            in->params.push_back({ param, normalisedFor(*param, p.plain) });
    in->store = talvek::uiEntriesFromProject(project["ui"], project["store"]);
    if (!project["midimap"].isVoid())
        in->map = talvek::mapFromVar(project["midimap"], [this](const juce::String& id) { return paramIndex(id); });
    if (!project["lfodraw"].isVoid())
        in->lfo = talvek::lfoDrawFromVar(project["lfodraw"]);
    if (!project["rootseq"].isVoid())
        in->rootSeq = talvek::rootSeqFromVar(project["rootseq"]);
    in->engine = project["engine"];
    in->beat = talvek::beatImageFromVar(project["beat"]);

    // Apply it whole. Each parameter reaches the host as its own gesture, or inside a drag.
    for (const auto& p : in->params)
        hostGestures.tell(*p.param, p.normalised);
    {
        const juce::ScopedLock lock(uiState.uiStoreLock);
        for (const auto& [key, value] : in->store)
            uiState.uiStore->setProperty(key, value);
    }
    refreshExtras();
    if (in->map)
        applyMapCodes(*in->map);
    if (in->lfo)
        applyLfoShapes(*in->lfo);
    if (in->rootSeq)
        applyRootSeq(*in->rootSeq);
    loadEngineState(in->engine);
    applyBeatImage(in->beat);
    noteLoadedCrossfade();
    lpReinit.exchange(true);
    sendChangeMessage();
    return true;
}
