/*
 * Turns the parsed JSON of a render script into device descriptions and MIDI messages, checking
 * types and ranges before a value is taken. The starting list and the plug event go through the
 * same name and flag readers, so both accept the same keys. Each reader returns false with a
 * message in error at the first problem, and its results count only when it returns true.
 */
#include "host/DeviceScript.h"

// The 64 bytes and the "fake-N" identifiers promised here come from maxSysex and readScriptDevices
// below, so they have to change together.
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
    "                            \"id\" under a fresh identifier; also \"echo\", \"failOpen\")\n"
    "     \"lp\": [BYTES]            arrives on the Launchpad's own input (one message as\n"
    "                            \"midi\" takes, a SysEx up to 64 bytes) through the stand-in's\n"
    "                            input thread before the block at its time; dropped while no\n"
    "                            Launchpad input is open. Not with --plugin\n";

namespace
{
// Returns false so that a reader can set the message and leave in one statement.
bool fail(juce::String& error, const juce::String& text)
{
    error = text;
    return false;
}

// Writes only the keys that are present, through pointers into d: the caller sets the defaults
// beforehand, and they differ between the list and a plug event.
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

// An absent key leaves out without a value, while "devices": [] gives an empty list, so a caller
// can tell the two apart. The devices are gathered aside and moved to out at the end; after an
// error out holds nothing.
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
        // A listed device is output only unless it says otherwise; a plugged one starts with both
        // directions.
        d.in = false;
        if (v.getDynamicObject() == nullptr)
            return fail(error, where + " must be an object");
        if (!readName(v["name"], d.name, where, error) || !readFlags(v, d, where, error))
            return false;
        // N counts every entry, not just those without an "id": if only the first of two has its
        // own, the second is still "fake-1".
        if (d.id.isEmpty())
            d.id = "fake-" + juce::String(i);
        devices.push_back(d);
    }
    out = std::move(devices);
    return true;
}

bool readScriptMessage(const juce::var& v, const char* key, juce::MidiMessage& out, juce::String& error)
{
    constexpr int maxSysex = 64;
    const juce::String name = juce::String("\"") + key + "\"";
    const auto* list = v.getArray();
    // The size is checked before the copy below, which would otherwise run past raw.
    if (list == nullptr || list->isEmpty() || list->size() > maxSysex)
        return fail(error, name + " must be an array of 1 to 64 bytes");
    juce::uint8 raw[maxSysex] {};
    for (int i = 0; i < list->size(); ++i)
    {
        const auto& b = list->getReference(i);
        // A var converts texts and booleans to numbers too, so the type is checked first; the
        // comparison with the int then refuses fractions such as 1.5.
        const bool number = b.isInt() || b.isInt64() || b.isDouble();
        if (!number || double(b) != double(int(b)) || int(b) < 0 || int(b) > 255)
            return fail(error, name + ": bytes are whole numbers 0..255");
        raw[i] = juce::uint8(int(b));
    }
    const int size = list->size();
    const bool sysex = raw[0] == 0xF0;
    // Only a SysEx's last byte and a message's first are status bytes.
    for (int i = 0; i < size; ++i)
        if ((raw[i] >= 0x80) != (i == 0 || (sysex && i == size - 1)))
            return fail(error, sysex ? name + ": a SysEx runs from 240 (F0) to 247 (F7), data bytes below 128 between"
                                     : name + ": a status byte then data bytes below 128");
    // The loop above lets two bad forms through: a lone 240, and one ending in another status
    // byte, such as 240 1 144.
    if (sysex && (size < 2 || raw[size - 1] != 0xF7))
        return fail(error, name + ": a SysEx runs from 240 (F0) to 247 (F7), data bytes below 128 between");
    // 144 60 100 passes, as a note-on takes three bytes; 144 60 is refused.
    if (!sysex && juce::MidiMessage::getMessageLengthFromFirstByte(raw[0]) != size)
        return fail(error, name + ": wrong number of bytes for that status");
    out = juce::MidiMessage(raw, size); // the bytes as they are (the parsing form would read a SysEx length)
    return true;
}

bool isDeviceEvent(const juce::var& event)
{
    return event.hasProperty("plug") || event.hasProperty("unplug");
}

// With both keys present "plug" wins. An unplug fills in the name alone and leaves the rest of d
// as the caller passed it; a plug starts from a fresh d, and its id stays empty when the event
// gives none.
bool readDeviceEvent(const juce::var& v, bool& plug, ScriptDevice& d, juce::String& error)
{
    plug = v.hasProperty("plug");
    if (!plug)
        return readName(v["unplug"], d.name, "\"unplug\"", error);
    d = {};
    d.in = true;
    return readName(v["plug"], d.name, "\"plug\"", error) && readFlags(v, d, "\"plug\"", error);
}
