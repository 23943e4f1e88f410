#include "midi/PortScan.h"

#include "midi/LaunchpadPortName.h"

namespace talvek
{
namespace
{
// Names that mark a port no synth hangs on: the Launchpad's own, the systems' software and
// network ports, the kernel's loop-back ("Midi Through") and this program's own.
const char* const notAnInterface[] = { "LPProMK3", "Launchpad", "IAC", "Network", "Session",
                                       "Virtual", "loopMIDI", "Microsoft GS", "Through", "TALVEK" };

bool ordinaryInterface(const juce::String& name)
{
    for (const char* word : notAnInterface)
        if (name.containsIgnoreCase(word))
            return false;
    return true;
}

// The voice port names that name a device (neither the main port nor no port), once each.
juce::StringArray namedVoicePorts(const VoicePorts& voices)
{
    juce::StringArray names;
    for (const auto& v : voices)
        if (v.isNotEmpty() && v != "-")
            names.addIfNotAlreadyThere(v);
    return names;
}

void notice(PortScan& s, const juce::String& text)
{
    s.notices.add(text);
    s.memory.statusText = text;
    ++s.memory.statusCounter;
}
} // namespace

juce::String autoPickNotice(const juce::String& name) { return "Main port: " + name + " (auto)."; }
juce::String connectedNotice(const juce::String& name) { return name + " connected."; }
juce::String disconnectedNotice(const juce::String& name) { return name + " disconnected: it reconnects when it's back."; }

juce::String autoMainPort(const juce::StringArray& listed, const juce::StringArray& voiceNames,
                          const juce::String& previousPick)
{
    // A second interface plugged in later must not take the clock away from the first.
    if (previousPick.isNotEmpty() && listed.contains(previousPick) && !voiceNames.contains(previousPick))
        return previousPick;
    for (const auto& name : listed)
        if (name.containsIgnoreCase("LPProMK3 DIN"))
            return name;
    juce::String pick;
    int candidates = 0;
    for (const auto& name : listed)
        if (ordinaryInterface(name) && !voiceNames.contains(name))
        {
            ++candidates; // two devices of one name are two: which one would be a guess
            pick = name;
        }
    return candidates == 1 ? pick : juce::String();
}

namespace
{
// The main port before the voices are routed: a named one only while it is listed.
juce::String chooseMainPort(PortScan& s, const PortScanInput& in, const juce::StringArray& voiceNames,
                            const PortScanMemory& previous)
{
    if (in.clockPort != "auto")
        return in.listed.contains(in.clockPort) ? in.clockPort : juce::String();
    const juce::String pick = autoMainPort(in.listed, voiceNames, previous.autoPick);
    if (pick.isNotEmpty() && pick != previous.autoPick)
        notice(s, autoPickNotice(pick));
    s.memory.autoPick = pick;
    return pick;
}

// A named device that went since the last scan, or came back.
void noticeComingsAndGoings(PortScan& s, const PortScanInput& in, const juce::StringArray& voiceNames,
                            const PortScanMemory& previous)
{
    juce::StringArray wanted;
    if (in.clockPort != "auto")
        wanted.add(in.clockPort);
    for (const auto& v : voiceNames)
        wanted.addIfNotAlreadyThere(v);
    juce::StringArray missing;
    for (const auto& name : wanted)
    {
        if (in.listed.contains(name))
        {
            if (previous.missing.contains(name))
                notice(s, connectedNotice(name));
            continue;
        }
        missing.add(name);
        if (previous.wanted.contains(name) && !previous.missing.contains(name))
            notice(s, disconnectedNotice(name));
    }
    s.memory.missing = missing;
    s.memory.wanted = wanted;
}

// Each voice's place; true when a voice plays on the main port.
bool routeVoices(PortScan& s, const PortScanInput& in, const juce::String& main)
{
    bool mainUsed = false;
    for (size_t v = 0; v < s.voicePortIndex.size(); ++v)
    {
        const juce::String& name = in.voicePorts[v];
        if (!in.portNotes || name == "-")
            s.voicePortIndex[v] = -2;
        else if (name.isEmpty() || name == main)
        {
            s.voicePortIndex[v] = -1;
            mainUsed = true;
        }
        else
        {
            s.extraNames.addIfNotAlreadyThere(name);
            s.voicePortIndex[v] = int32_t(s.extraNames.indexOf(name));
        }
    }
    return mainUsed;
}
} // namespace

PortScan scanPorts(const PortScanInput& in, const PortScanMemory& previous)
{
    PortScan s;
    s.memory = previous;
    const juce::StringArray voiceNames = namedVoicePorts(in.voicePorts);
    const juce::String main = chooseMainPort(s, in, voiceNames, previous);
    noticeComingsAndGoings(s, in, voiceNames, previous);
    const bool mainUsed = routeVoices(s, in, main);
    // Nothing to send there: no port is kept open for it.
    s.mainPort = mainUsed || in.clockNeedsPort ? main : juce::String();
    return s;
}

juce::StringArray filterableInputs(const juce::StringArray& listed)
{
    juce::StringArray names;
    for (const auto& name : listed)
        if (!isLaunchpadPort(name) && !name.containsIgnoreCase("LPProMK3"))
            names.addIfNotAlreadyThere(name);
    return names;
}
} // namespace talvek
