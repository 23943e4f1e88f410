#include "host/DeviceScript.h"

const char* const deviceScriptHelp =
    "  \"devices\": [{\"name\": TEXT, \"id\": TEXT, \"out\": true, \"in\": false,\n"
    "     \"echo\": false, \"failOpen\": false}, ...]   stand-in MIDI devices from sample 0\n"
    "                            in place of the machine's (\"id\" by default \"fake-N\", N the\n"
    "                            position in the list; \"echo\": answers programmer mode with\n"
    "                            the layout report; \"failOpen\": its first open fails).\n"
    "                            render only, and not with --plugin (exit 2)\n"
    "  device events (need \"devices\"):\n"
    "     \"unplug\": NAME           the first device of that name goes\n"
    "     \"plug\": NAME, \"id\": TEXT, \"out\": true, \"in\": true   a device comes (without\n"
    "                            \"id\" under a fresh identifier; also \"echo\", \"failOpen\")\n";

namespace
{
bool fail(juce::String& error, const juce::String& text)
{
    error = text;
    return false;
}

bool readFlags(const juce::var& v, ScriptDevice& d, const juce::String& where, juce::String& error)
{
    for (auto [key, flag] : { std::pair { "out", &d.out }, std::pair { "in", &d.in }, std::pair { "echo", &d.echo },
                              std::pair { "failOpen", &d.failOpen } })
        if (v.hasProperty(key))
        {
            if (!v[key].isBool())
                return fail(error, where + " \"" + key + "\" must be true or false");
            *flag = bool(v[key]);
        }
    if (v.hasProperty("id"))
    {
        if (!v["id"].isString() || v["id"].toString().isEmpty())
            return fail(error, where + " \"id\" must be a text that is not empty");
        d.id = v["id"].toString();
    }
    return true;
}

bool readName(const juce::var& v, juce::String& name, const juce::String& where, juce::String& error)
{
    if (!v.isString() || v.toString().isEmpty())
        return fail(error, where + " needs a device name that is not empty");
    name = v.toString();
    return true;
}
} // namespace

bool readScriptDevices(const juce::var& root, std::optional<std::vector<ScriptDevice>>& out, juce::String& error)
{
    out.reset();
    if (!root.hasProperty("devices"))
        return true;
    const auto* list = root["devices"].getArray();
    if (list == nullptr)
        return fail(error, "\"devices\" must be an array of device objects");
    std::vector<ScriptDevice> devices;
    for (int i = 0; i < list->size(); ++i)
    {
        const auto& v = list->getReference(i);
        const juce::String where = "\"devices\"[" + juce::String(i) + "]";
        ScriptDevice d;
        d.in = false;
        if (v.getDynamicObject() == nullptr)
            return fail(error, where + " must be an object");
        if (!readName(v["name"], d.name, where, error) || !readFlags(v, d, where, error))
            return false;
        if (d.id.isEmpty())
            d.id = "fake-" + juce::String(i);
        devices.push_back(d);
    }
    out = std::move(devices);
    return true;
}

bool isDeviceEvent(const juce::var& event)
{
    return event.hasProperty("plug") || event.hasProperty("unplug");
}

bool readDeviceEvent(const juce::var& v, bool& plug, ScriptDevice& d, juce::String& error)
{
    plug = v.hasProperty("plug");
    if (!plug)
        return readName(v["unplug"], d.name, "\"unplug\"", error);
    d = {};
    d.in = true;
    return readName(v["plug"], d.name, "\"plug\"", error) && readFlags(v, d, "\"plug\"", error);
}
