/*
 * Turns JSON-like property objects into three results: a fresh store of text values, a project
 * object and a flat list of entries to merge. One key test filters both project directions, while
 * an object read from a chunk keeps its per-user keys. Input that is no object yields an empty
 * result, never a null one.
 */
#include "state/UiStoreJson.h"

#include "state/JsonText.h"
#include "state/VarRead.h"

namespace talvek
{
namespace
{
void appendEntries(const juce::var& v, UiEntries& out)
{
    if (!isJsonObject(v))
        return;
    int walked = 0;
    for (const auto& prop : v.getDynamicObject()->getProperties())
    {
        // Counted before the per-user test, so skipped keys use up the limit too.
        if (++walked > maxStoreKeys)
            break;
        if (isPerUserKey(prop.name.toString()))
            continue;
        // Unlike uiStoreFromVar, which stores true as "1", this gives "true".
        out.emplace_back(prop.name, prop.value.isString() ? prop.value.toString() : toJsonLine(prop.value));
    }
}
} // namespace

bool isPerUserKey(const juce::String& key)
{
    return key == "talv.view" || key == "talv.help" || key == "talv.theme";
}

juce::DynamicObject::Ptr uiStoreFromVar(const juce::var& ui)
{
    juce::DynamicObject::Ptr store(new juce::DynamicObject());
    if (!isJsonObject(ui))
        return store;
    int walked = 0;
    for (const auto& prop : ui.getDynamicObject()->getProperties())
    {
        if (++walked > maxStoreKeys)
            break;
        store->setProperty(prop.name, prop.value.toString());
    }
    return store;
}

juce::var projectUiToVar(const juce::var& store)
{
    auto* ui = new juce::DynamicObject();
    const juce::var uiVar(ui);
    if (const auto* s = store.getDynamicObject())
        for (const auto& prop : s->getProperties())
            if (!isPerUserKey(prop.name.toString()))
                ui->setProperty(prop.name, prop.value);
    return uiVar;
}

UiEntries uiEntriesFromProject(const juce::var& ui, const juce::var& store)
{
    UiEntries out;
    appendEntries(ui, out);
    // A key in both objects yields two entries, the one from store last.
    appendEntries(store, out);
    return out;
}
} // namespace talvek
