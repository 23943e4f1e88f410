/*
 * Builds the project object from parts already in JSON form and converts its parameter list both
 * ways. isSetupParam() filters in both directions, so a project that does carry a machine setting
 * cannot change it here.
 */
#include "state/ProjectJson.h"

#include "state/VarRead.h"

#ifndef TALVEK_VERSION
#define TALVEK_VERSION "0.0.0"
#endif

namespace talvek
{
bool isSetupParam(const juce::String& id)
{
    for (const char* x : { "launchpad", "midiPlay", "clockMode", "clockOffset", "sound" })
        if (id == x)
            return true;
    return false;
}

juce::var projectParamsToVar(const ProjectParams& params)
{
    auto* o = new juce::DynamicObject();
    // The var holds the reference that keeps the object alive; o stays usable for as long as v
    // exists.
    const juce::var v(o);
    for (const auto& p : params)
        if (!isSetupParam(p.id))
            o->setProperty(p.id, double(p.plain));
    return v;
}

ProjectParams projectParamsFromVar(const juce::var& params)
{
    ProjectParams out;
    if (!isJsonObject(params))
        return out;
    int walked = 0;
    for (const auto& prop : params.getDynamicObject()->getProperties())
    {
        // Counted before the filters, so skipped entries use up the limit too.
        if (++walked > maxProjectParams)
            break;
        const juce::String id = prop.name.toString();
        const auto value = finiteNumber(prop.value);
        if (isSetupParam(id) || !value)
            continue;
        // The limit lies just under the largest float, so a value such as 1e300 becomes 3.4e38 and
        // not infinity.
        out.push_back({ id, float(juce::jlimit(-3.4e38, 3.4e38, *value)) });
    }
    return out;
}

juce::var projectToVar(const ProjectForms& f)
{
    auto* o = new juce::DynamicObject();
    o->setProperty("format", "talvek");
    o->setProperty("version", 1);
    o->setProperty("app", TALVEK_VERSION);
    o->setProperty("params", f.params);
    o->setProperty("engine", f.engine);
    o->setProperty("midimap", f.midimap);
    o->setProperty("lfodraw", f.lfodraw);
    o->setProperty("rootseq", f.rootseq);
    o->setProperty("beat", f.beat);
    o->setProperty("ui", f.ui);
    return juce::var(o);
}

bool isProject(const juce::var& project)
{
    return project["format"].toString() == "talvek";
}
} // namespace talvek
