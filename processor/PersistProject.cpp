// The project object: the musical state without the settings of the user's machine or taste
// (ports, MIDI setup, five setup parameters, three per-user UI-store keys). Message thread.
#include "processor/TalvekProcessor.h"

#include "midi/MidiMap.h"
#include "state/BeatJson.h"
#include "state/JsonText.h"
#include "state/VarRead.h"

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace
{
using Lock = juce::SpinLock::ScopedLockType;

const char* const setupParamIds[] = { "launchpad", "midiPlay", "clockMode", "clockOffset", "sound" };
const char* const perUserKeys[] = { "talv.view", "talv.help", "talv.theme" };
// Entries of "params", "ui" or "store" beyond this many are not read.
constexpr int maxProjectEntries = 4096;

template <size_t N>
bool listed(const char* const (&ids)[N], const juce::String& id)
{
    for (const char* x : ids)
        if (id == x)
            return true;
    return false;
}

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

#ifndef TALVEK_VERSION
#define TALVEK_VERSION "0.0.0"
#endif

// Everything a project carries, read before anything is applied.
struct LoadedProject
{
    struct ParamValue
    {
        juce::RangedAudioParameter* param;
        float normalised;
    };
    std::vector<ParamValue> params;
    std::vector<std::pair<juce::Identifier, juce::String>> store;
    std::optional<talvek::MapCodes> map;
    juce::var lfodraw, rootseq, engine;
    talvek::BeatImage beat;
};

void readStoreEntries(const juce::var& v, LoadedProject& out)
{
    const auto* o = v.getDynamicObject();
    if (o == nullptr || v.isArray())
        return;
    int walked = 0;
    for (const auto& prop : o->getProperties())
    {
        if (++walked > maxProjectEntries)
            break;
        if (listed(perUserKeys, prop.name.toString()))
            continue;
        out.store.emplace_back(prop.name, prop.value.isString() ? prop.value.toString() : talvek::toJsonLine(prop.value));
    }
}
} // namespace

juce::var TalvekProcessor::getProject()
{
    auto scratch = std::make_unique<talvek::Engine>();
    {
        const Lock lock(engineLock);
        *scratch = engine;
    }
    auto* params = new juce::DynamicObject();
    const juce::var paramsVar(params);
    for (auto* p : getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(p))
            if (!listed(setupParamIds, ranged->getParameterID()))
            {
                // The plain value as the parameter tree holds it (the last normalised value set,
                // mapped once); getValue() would map it back and forth again and drift.
                const auto* raw = parameters.getRawParameterValue(ranged->getParameterID());
                const float plain = raw != nullptr ? raw->load() : ranged->convertFrom0to1(ranged->getValue());
                params->setProperty(ranged->getParameterID(), double(plain));
            }

    auto* ui = new juce::DynamicObject();
    const juce::var uiVar(ui);
    const juce::var store = getUiStore();
    if (const auto* s = store.getDynamicObject())
        for (const auto& prop : s->getProperties())
            if (!listed(perUserKeys, prop.name.toString()))
                ui->setProperty(prop.name, prop.value);

    auto* o = new juce::DynamicObject();
    o->setProperty("format", "talvek");
    o->setProperty("version", 1);
    o->setProperty("app", TALVEK_VERSION);
    o->setProperty("params", paramsVar);
    o->setProperty("engine", engineToVar(*scratch));
    o->setProperty("midimap", getMidiMap());
    o->setProperty("lfodraw", getLfoDraw());
    o->setProperty("rootseq", getRootSeq());
    o->setProperty("beat", getBeatState());
    o->setProperty("ui", uiVar);
    return juce::var(o);
}

bool TalvekProcessor::loadProject(const juce::var& project)
{
    if (project["format"].toString() != "talvek")
        return false;

    // Read everything first; from here on nothing can refuse the project.
    auto in = std::make_unique<LoadedProject>();
    const juce::var params = project["params"];
    if (const auto* o = params.getDynamicObject(); o != nullptr && !params.isArray())
    {
        int walked = 0;
        for (const auto& prop : o->getProperties())
        {
            if (++walked > maxProjectEntries)
                break;
            const juce::String id = prop.name.toString();
            auto* param = listed(setupParamIds, id) ? nullptr : parameters.getParameter(id);
            // A number that is no number (or not finite) sets nothing; a finite one beyond the
            // float range is limited to it and then by the parameter to its range.
            const auto value = talvek::finiteNumber(prop.value);
            if (param == nullptr || !value)
                continue;
            const float plain = float(juce::jlimit(-3.4e38, 3.4e38, *value));
            in->params.push_back({ param, normalisedFor(*param, plain) });
        }
    }
    readStoreEntries(project["ui"], *in);
    readStoreEntries(project["store"], *in);
    if (!project["midimap"].isVoid())
        in->map = talvek::mapFromVar(project["midimap"], [this](const juce::String& id) { return paramIndex(id); });
    in->lfodraw = project["lfodraw"];
    in->rootseq = project["rootseq"];
    in->engine = project["engine"];
    in->beat = talvek::beatImageFromVar(project["beat"]);

    // Apply it whole. Each parameter reaches the host as its own gesture.
    for (const auto& p : in->params)
    {
        p.param->beginChangeGesture();
        p.param->setValueNotifyingHost(p.normalised);
        p.param->endChangeGesture();
    }
    {
        const juce::ScopedLock lock(uiStoreLock);
        for (const auto& [key, value] : in->store)
            uiStore->setProperty(key, value);
    }
    refreshExtras();
    if (in->map)
        applyMapCodes(*in->map);
    if (!in->lfodraw.isVoid())
        setLfoDraw(in->lfodraw);
    if (!in->rootseq.isVoid())
        setRootSeq(in->rootseq);
    loadEngineState(in->engine);
    applyBeatImage(in->beat);
    noteLoadedCrossfade();
    lpRefreshRequest.exchange(true);
    sendChangeMessage();
    return true;
}
