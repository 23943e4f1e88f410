/*
 * Converts the MIDI map, the MIDI setup and the voice port names to and from var trees. The
 * readers take whatever they are given: entries they cannot use are skipped or replaced by
 * defaults, and walks over an object's properties stop at a fixed count. In the map, one integer
 * per key packs a target together with a kind, and mapToVar and mapFromVar must agree on that
 * packing.
 */
#include "state/MidiJson.h"

#include "state/VarRead.h"

namespace talvek
{
namespace
{
// Property names of a map object beyond this many are not read: a map holds at most 4096.
constexpr int maxMapWalk = 2 * mapKeys;
} // namespace

juce::var mapToVar(const MapCodes& codes, const ParamName& paramId)
{
    auto* o = new juce::DynamicObject();
    for (int key = 0; key < mapKeys; ++key)
    {
        const int code = codes[size_t(key)];
        // A negative code marks a key with no mapping, the same value mapFromVar fills in at the
        // start.
        if (code < 0)
            continue;
        const juce::String target = targetString(code % kindStride, paramId);
        if (target.isNotEmpty())
            o->setProperty(juce::Identifier(keyString(key, code / kindStride)), target);
    }
    return juce::var(o);
}

MapCodes mapFromVar(const juce::var& v, const ParamLookup& paramIndexOf)
{
    MapCodes codes;
    codes.fill(-1);
    const auto* o = v.getDynamicObject();
    if (o == nullptr || v.isArray())
        return codes;
    int walked = 0;
    for (const auto& prop : o->getProperties())
    {
        // Skipped entries count too, so the limit bounds the work done and not just the number of
        // mappings kept.
        if (++walked > maxMapWalk)
            break;
        int key = 0, kind = 0;
        if (!parseKeyString(prop.name.toString(), key, kind))
            continue;
        const int code = targetCode(prop.value.toString(), paramIndexOf);
        if (code < 0)
            continue;
        // A target t of kind 2 is stored as t + 2 * kindStride, which mapToVar splits again with %
        // and /. Codes from actionBase up are stored without their kind. If two names parse to the
        // same key, the later one wins.
        codes[size_t(key)] = code < actionBase ? code + kindStride * kind : code;
    }
    return codes;
}
juce::var midiSetupToVar(const MidiSetup& s)
{
    juce::Array<juce::var> chans;
    for (auto c : s.chans)
        chans.add(int(c));
    auto* inputs = new juce::DynamicObject();
    // The two lists run in parallel, so the loop ends with the shorter one. Names become property
    // keys, so a repeated name keeps only its last mask.
    for (int i = 0; i < s.inputNames.size() && i < s.inputMasks.size(); ++i)
        if (s.inputNames[i].isNotEmpty())
            inputs->setProperty(juce::Identifier(s.inputNames[i]), int(s.inputMasks[i]));
    auto* o = new juce::DynamicObject();
    o->setProperty("chans", chans);
    o->setProperty("slideCc", int(s.slideCc));
    o->setProperty("inputs", juce::var(inputs));
    return juce::var(o);
}

MidiSetup midiSetupFromVar(const juce::var& v)
{
    MidiSetup s;
    const juce::var chans = v["chans"];
    // A list that is too short is completed with the default channels and surplus entries are
    // ignored; when chans is no list at all, s keeps its initial channels.
    if (chans.isArray())
        for (int k = 0; k < numVoicePorts; ++k)
            s.chans[size_t(k)] = k < arraySize(chans) ? clampVoiceChannel(varInt(entry(chans, k), defaultVoiceChannels[size_t(k)]))
                                                      : defaultVoiceChannels[size_t(k)];
    // Only a property that is present may replace the initial slideCc.
    if (const auto* o = v.getDynamicObject(); o != nullptr && o->hasProperty("slideCc"))
        s.slideCc = clampSlideCc(varInt(v["slideCc"], -1));
    const juce::var inputs = v["inputs"];
    if (const auto* in = inputs.getDynamicObject(); in != nullptr && !inputs.isArray())
    {
        int walked = 0;
        for (const auto& prop : in->getProperties())
        {
            if (++walked > maxStoredInputs)
                break;
            // Clamped first: a mask that clamps to 7 passes everything, which is stored as no
            // entry, so 9 is not kept either (keeping it as 7 would not survive the next load).
            const int32_t mask = clampInputMask(varInt(prop.value, maskAll));
            const juce::String name = prop.name.toString();
            if (mask == maskAll || name.isEmpty())
                continue;
            // Name and mask are added together, which keeps the indices of both lists matched.
            s.inputNames.add(name);
            s.inputMasks.add(mask);
        }
    }
    return s;
}

juce::var voicePortsToVar(const VoicePorts& ports)
{
    juce::Array<juce::var> a;
    for (const auto& p : ports)
        a.add(p);
    return a;
}

VoicePorts voicePortsFromVar(const juce::var& v)
{
    VoicePorts out;
    // Ports beyond the end of a short list keep their initial value.
    if (v.isArray())
        for (int k = 0; k < numVoicePorts && k < arraySize(v); ++k)
            out[size_t(k)] = entry(v, k).toString();
    return out;
}
} // namespace talvek
