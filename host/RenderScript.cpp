/*
 * Turns the JSON text of a render script into a checked, time-ordered RenderScript, and provides
 * the play head that moves through it. readRenderScriptFile loads the text and hands it to
 * parseRenderScript, which reads the head, knobs, events and devices in turn and stops at the
 * first error. Errors travel as text through one shared string, and only the file reader prints
 * them. ScriptedPlayHead keeps a running sample count plus an anchor, a pair of quarter-note
 * position and sample count, from which it works out the musical position on demand.
 */
#include "host/RenderScript.h"

#include "engine/PatternDna.h"
#include "state/FileRead.h"
#include "state/JsonText.h"
#include "state/VarRead.h"

#include <algorithm>
#include <cmath>
#include <iostream>

const char* const renderScriptHelp =
    "render script (--script FILE): one JSON object, every key optional\n"
    "  \"seed\": N                 fixed pattern seed (as --seed, which wins over it)\n"
    "  \"knobs\": {id: value}      generator knobs (plain values), set before the seed\n"
    "                            makes its pattern; events at sample 0 apply after both\n"
    "  \"playHead\": {             a host play head; without it the plug-in runs its own clock\n"
    "     \"bpm\": 120,             tempo (leave out: the head gives no tempo)\n"
    "     \"ppq\": true,            gives the position in quarter notes (false: LV2 style,\n"
    "     \"samples\": true,        time in samples only); gives the time in samples\n"
    "     \"playing\": true, \"position\": 0 }  playing at the start; quarter notes at sample 0\n"
    "  \"events\": [ {\"at\": SECONDS or \"sample\": N, and one of:\n"
    "     \"param\": id, \"value\": plain | \"normalized\": 0..1\n"
    "     \"action\": N              an engine action by number (0 play, 1 regen, 2 mutate ...)\n"
    "     \"slot\": 0..7, \"mode\": 0..3   recall, save, clear, toggle\n"
    "     \"transport\": \"play\" | \"stop\"   the play head's transport, else the play request\n"
    "     \"bpm\": N                 the play head's tempo, else the internal clock's\n"
    "     \"locate\": QUARTERS       the play head jumps\n"
    "     \"pad\": \"fill|break|repeat|half|echo|filter\", \"down\": true|false\n"
    "     \"midi\": [status, data1, data2]   incoming MIDI; also a SysEx [240, ..., 247] of up\n"
    "                            to 64 bytes\n"
    "     \"page\": {\"op\": ...}      a page action object, as the page sends it\n"
    "     \"learn\": \"target\", \"target\": TEXT   arms MIDI learn for a target (\"k:cutoff\",\n"
    "                            \"a:regen\", \"s:3\"), as the page does; the next controller or\n"
    "                            note on the MIDI input binds to it. The learn clock is the\n"
    "                            rendered time (sample x 1000 / rate, rounded down)\n"
    "     \"learn\": \"off\"           disarms MIDI learn\n"
    "     \"learn\": \"clear\", \"target\": TEXT   removes every binding of the target\n"
    "     \"view\": true             view prints the engine view here; render ignores it\n"
    "  } ]\n";

namespace
{
// A var converts booleans and text to double without complaint, so the type is tested first. A
// missing property reads as a void var, which fails here too; callers can therefore test v["mode"]
// without asking whether the key exists.
bool isNumber(const juce::var& v)
{
    return v.isInt() || v.isInt64() || v.isDouble();
}

// Returns false so that a caller can set the message and leave in one statement.
bool fail(juce::String& error, const juce::String& text)
{
    error = text;
    return false;
}

// Keys that are left out keep the defaults of PlayHeadSetup; an empty object therefore gives a
// playing head at quarter note 0 with no tempo.
bool readHead(const juce::var& v, PlayHeadSetup& head, juce::String& error)
{
    if (v.getDynamicObject() == nullptr)
        return fail(error, "\"playHead\" must be an object");
    head.present = true;
    if (v.hasProperty("bpm"))
    {
        // Written as a negated "greater than" so that a NaN is refused along with zero and
        // negatives. The tempo is a divisor in ScriptedPlayHead::locate.
        if (!isNumber(v["bpm"]) || !(double(v["bpm"]) > 0.0))
            return fail(error, "\"playHead.bpm\" must be a positive number");
        head.bpm = double(v["bpm"]);
    }
    for (auto [key, flag] : { std::pair { "ppq", &head.givesPpq }, std::pair { "samples", &head.givesSamples },
                              std::pair { "playing", &head.playing } })
        if (v.hasProperty(key))
        {
            // Strict on purpose of type: 0 and 1 are refused, only JSON true and false pass.
            if (!v[key].isBool())
                return fail(error, juce::String("\"playHead.") + key + "\" must be true or false");
            *flag = bool(v[key]);
        }
    if (v.hasProperty("position"))
    {
        if (!isNumber(v["position"]))
            return fail(error, "\"playHead.position\" must be a number");
        head.position = double(v["position"]);
    }
    return true;
}

// The kind comes from the first key that matches in the order of the tests below, and keys of
// later kinds are ignored: an event with both "param" and "bpm" is a parameter move. A new key
// that can appear beside an existing one needs its place in the chain chosen with that in mind.
bool readEvent(const juce::var& v, double sampleRate, ScriptEvent& e, juce::String& error)
{
    if (v.getDynamicObject() == nullptr)
        return fail(error, "every event must be an object");
    // "sample" wins over "at", but an unusable "sample" falls through to "at" instead of failing.
    // Seconds are rounded to the nearest sample: 0.5 at 48000 becomes 24000.
    if (v.hasProperty("sample") && isNumber(v["sample"]) && double(v["sample"]) >= 0.0)
        e.at = juce::int64(v["sample"]);
    else if (v.hasProperty("at") && isNumber(v["at"]) && double(v["at"]) >= 0.0)
        e.at = juce::int64(std::llround(double(v["at"]) * sampleRate));
    else
        return fail(error, "every event needs \"at\" (seconds) or \"sample\", not negative");

    static const char* const pads[] = { "fill", "break", "repeat", "half", "echo", "filter" };
    if (v.hasProperty("param"))
    {
        e.kind = ScriptEvent::param;
        e.id = v["param"].toString();
        // When both are given, the plain value wins and "normalized" is not looked at.
        if (isNumber(v["value"]))
            e.value = double(v["value"]);
        else if (isNumber(v["normalized"]))
        {
            e.value = double(v["normalized"]);
            e.normalised = true;
        }
        else
            return fail(error, "\"param\" needs a number \"value\" or \"normalized\"");
    }
    else if (v.hasProperty("action"))
    {
        if (!isNumber(v["action"]))
            return fail(error, "\"action\" must be a number");
        e.kind = ScriptEvent::action;
        e.number = int(v["action"]);
    }
    else if (v.hasProperty("slot"))
    {
        if (!isNumber(v["slot"]) || !isNumber(v["mode"]))
            return fail(error, "\"slot\" and \"mode\" must be numbers");
        e.kind = ScriptEvent::slot;
        e.number = int(v["slot"]);
        e.mode = int(v["mode"]);
    }
    else if (v.hasProperty("transport"))
    {
        const auto t = v["transport"].toString();
        if (t != "play" && t != "stop")
            return fail(error, "\"transport\" is \"play\" or \"stop\"");
        e.kind = ScriptEvent::transport;
        e.flag = t == "play";
    }
    else if (v.hasProperty("bpm"))
    {
        if (!isNumber(v["bpm"]) || !(double(v["bpm"]) > 0.0))
            return fail(error, "\"bpm\" must be a positive number");
        e.kind = ScriptEvent::tempo;
        e.value = double(v["bpm"]);
    }
    else if (v.hasProperty("locate"))
    {
        if (!isNumber(v["locate"]))
            return fail(error, "\"locate\" must be a number");
        e.kind = ScriptEvent::locate;
        e.value = double(v["locate"]);
    }
    else if (v.hasProperty("pad"))
    {
        const auto name = v["pad"].toString();
        // The index in pads becomes the pad number, so "half" gives 3. Reordering the table would
        // make scripts press other pads.
        const auto* it = std::find_if(std::begin(pads), std::end(pads), [&](const char* p) { return name == p; });
        if (it == std::end(pads) || !v["down"].isBool())
            return fail(error, "\"pad\" needs a pad name and \"down\": true or false");
        e.kind = ScriptEvent::pad;
        e.number = int(it - std::begin(pads));
        e.flag = bool(v["down"]);
    }
    else if (v.hasProperty("midi") || v.hasProperty("lp"))
    {
        // Both keys share one reader and differ only in the event kind; the key goes along for use
        // in the error text. With both present, "midi" wins.
        const char* key = v.hasProperty("midi") ? "midi" : "lp";
        e.kind = v.hasProperty("midi") ? ScriptEvent::midi : ScriptEvent::lp;
        if (!readScriptMessage(v[key], key, e.message, error))
            return false;
    }
    else if (v.hasProperty("page"))
    {
        if (!talvek::isJsonObject(v["page"]))
            return fail(error, "\"page\" must be an action object");
        e.kind = ScriptEvent::page;
        e.payload = v["page"];
    }
    else if (v.hasProperty("learn"))
    {
        const auto op = v["learn"].toString();
        // The text is taken with toString, which also converts other types, hence the separate
        // isString test.
        if (!v["learn"].isString() || (op != "target" && op != "off" && op != "clear"))
            return fail(error, "\"learn\" is \"target\", \"off\" or \"clear\"");
        if (op != "off" && !v["target"].isString())
            return fail(error, "\"learn\": \"" + op + "\" needs a \"target\" text");
        e.kind = ScriptEvent::learn;
        e.id = op;
        // "off" needs no target; when it is missing the payload is an empty text.
        e.payload = v["target"].toString();
    }
    else if (isDeviceEvent(v))
    {
        e.kind = ScriptEvent::plugging;
        // The device reader fills in the flag and the device, and its result is the result for the
        // whole event.
        return readDeviceEvent(v, e.flag, e.device, error);
    }
    else if (v.hasProperty("view"))
    {
        // False is refused rather than taken as "no view", since the key alone selects the kind.
        if (!v["view"].isBool() || !bool(v["view"]))
            return fail(error, "\"view\" must be true");
        e.kind = ScriptEvent::view;
    }
    else
        return fail(error, "an event needs one of param, action, slot, transport, bpm, locate, pad, midi, lp, page, learn, view, plug, unplug");
    return true;
}
} // namespace

bool parseRenderScript(const juce::String& text, double sampleRate, RenderScript& out, juce::String& error)
{
    juce::var root;
    const auto result = juce::JSON::parse(text, root);
    if (result.failed())
        return fail(error, "script is not JSON: " + result.getErrorMessage());
    if (root.getDynamicObject() == nullptr)
        return fail(error, "script must be a JSON object");
    // Cleared only once the root is known to be an object. A later error leaves out partly filled,
    // so it may be used only when the function returns true.
    out = {};
    if (root.hasProperty("seed"))
    {
        if (!isNumber(root["seed"]) || double(root["seed"]) < 0.0)
            return fail(error, "\"seed\" must be a non-negative number");
        // Drops any fraction and keeps the low 32 bits: 4294967297 becomes seed 1.
        out.seed = juce::uint32(juce::int64(root["seed"]) & 0xFFFFFFFF);
    }
    if (root.hasProperty("knobs"))
    {
        auto* obj = root["knobs"].getDynamicObject();
        if (obj == nullptr)
            return fail(error, "\"knobs\" must be an object");
        for (const auto& p : obj->getProperties())
        {
            const auto id = p.name.toString();
            // Ids are resolved to indices here, so a misspelt knob stops the script, with the
            // valid ids listed, instead of being skipped.
            const int index = talvek::knobIndex(id.toRawUTF8());
            if (index < 0)
            {
                juce::StringArray ids;
                for (const char* k : talvek::knobIds)
                    ids.add(k);
                return fail(error, "\"knobs\": '" + id + "' is no generator knob; the knobs are " + ids.joinIntoString(", "));
            }
            if (!isNumber(p.value))
                return fail(error, "knob \"" + id + "\" must be a number");
            out.knobs.push_back({ index, double(p.value) });
        }
    }
    // Without the key, head.present stays false, which means no play head at all.
    if (root.hasProperty("playHead") && !readHead(root["playHead"], out.head, error))
        return false;
    if (root.hasProperty("events"))
    {
        const auto* events = root["events"].getArray();
        if (events == nullptr)
            return fail(error, "\"events\" must be an array");
        for (const auto& v : *events)
        {
            ScriptEvent e;
            if (!readEvent(v, sampleRate, e, error))
                return false;
            out.events.push_back(e);
        }
    }
    if (!readScriptDevices(root, out.devices, error))
        return false;
    // Has to wait until both events and devices are read. It tests whether the list is there, not
    // how long it is.
    if (!out.devices && std::any_of(out.events.begin(), out.events.end(), [](const auto& e) { return e.kind == ScriptEvent::plugging; }))
        return fail(error, "\"plug\" and \"unplug\" need the script's \"devices\" list (the stand-in devices)");
    // The sort must be stable: events at the same sample keep their script order, so a "locate"
    // written before a "transport" at sample 0 is still applied first.
    std::stable_sort(out.events.begin(), out.events.end(), [](const auto& a, const auto& b) { return a.at < b.at; });
    return true;
}

// Starts with a locate, so the sample time agrees with the starting position: quarter note 4 at
// 120 BPM and 48000 Hz begins at sample 96000.
ScriptedPlayHead::ScriptedPlayHead(const PlayHeadSetup& s, double sr) : setup(s), sampleRate(sr)
{
    locate(s.position);
}

// Example: 24000 samples past the anchor at 48000 Hz is 0.5 s, which at 120 BPM adds 1 quarter
// note. With no tempo the position stays at the anchor, however far the samples run.
double ScriptedPlayHead::quarters() const
{
    // From whole sample counts, so the position never depends on how the time was cut up.
    return setup.bpm ? anchorPpq + double(hostSamples - anchorSamples) / sampleRate * *setup.bpm / 60.0 : anchorPpq;
}

juce::Optional<juce::AudioPlayHead::PositionInfo> ScriptedPlayHead::getPosition() const
{
    PositionInfo p;
    p.setIsPlaying(setup.playing);
    if (setup.bpm)
        p.setBpm(*setup.bpm);
    // A musical position is given only together with a tempo. Fields not set here stay empty,
    // which tells the reader of the position that the host does not know them.
    if (setup.givesPpq && setup.bpm)
        p.setPpqPosition(quarters());
    if (setup.givesSamples)
        p.setTimeInSamples(hostSamples);
    return p;
}

void ScriptedPlayHead::advance(int numSamples)
{
    // While stopped the sample count stands still, and with it the position in quarter notes.
    if (setup.playing)
        hostSamples += numSamples;
}

void ScriptedPlayHead::setTempo(double bpm)
{
    // The position must be taken before the tempo changes, because quarters() applies the current
    // tempo to everything since the anchor. After 48000 samples at 120 BPM and 48000 Hz the anchor
    // becomes 2; at 60 BPM the next 48000 samples then lead to 3. Replacing the tempo first would
    // make the position jump back to 1.
    anchorPpq = quarters();
    anchorSamples = hostSamples;
    setup.bpm = bpm;
}

void ScriptedPlayHead::locate(double ppq)
{
    anchorPpq = ppq;
    // The sample time is rounded to a whole count, but the anchor keeps the exact ppq, so
    // quarters() returns just what was asked for right after a jump. With no tempo there is no way
    // to convert, and the sample time restarts at 0.
    hostSamples = setup.bpm ? juce::int64(std::llround(ppq * 60.0 / *setup.bpm * sampleRate)) : 0;
    anchorSamples = hostSamples;
}

bool readRenderScriptFile(const juce::File& file, double sampleRate, RenderScript& out, const char* command)
{
    juce::String error;
    juce::MemoryBlock bytes;
    bool read = false;
    // Tested apart from the read so that a wrong path gets its own message.
    if (!file.existsAsFile())
        error = "no script file " + file.getFullPathName();
    else if (!talvek::readFileWithin(file, talvek::maxTextBytes, bytes))
        error = "cannot read " + file.getFullPathName() + " (no regular file, or larger than 16 MB)";
    else
        read = parseRenderScript(juce::MemoryInputStream(bytes, false).readEntireStreamAsString(), sampleRate, out, error);
    // All three ways to fail, a missing file, a failed read and a bad script, meet here, so one
    // line is printed for each failed call.
    if (!read)
        std::cerr << command << ": " << error << "\n";
    return read;
}
