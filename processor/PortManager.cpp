/*
 * Turns the current device list into a set of open output ports and swaps them in for the audio
 * thread. A scan takes one listing, lets scanPorts choose names and voice places, then plans and
 * installs the extra ports before it settles the main port. Devices are opened before the port
 * lock is taken and closed after it is released, so the audio thread only waits out pointer moves.
 * What scanPorts remembers goes into the next scan and into status(), and carriedNotes tells
 * close() which ports need silencing.
 */
#include "processor/PortManager.h"

#include <algorithm>

namespace talvek
{
namespace
{
using Lock = juce::SpinLock::ScopedLockType;

// When two devices share a name the first one listed wins. The result points into listed, so it is
// good only while that vector stays unchanged.
const MidiPortInfo* firstListed(const std::vector<MidiPortInfo>& listed, const juce::String& name)
{
    const auto it = std::find_if(listed.begin(), listed.end(), [&](const MidiPortInfo& p) { return p.name == name; });
    return it == listed.end() ? nullptr : &*it;
}

// An open port still reaches the device listed under name.
bool stillThere(const MidiOutPort& port, const std::vector<MidiPortInfo>& listed, const juce::String& name)
{
    if (!port.alive())
        return false;
    // Name and identifier must both match: a second device of the same name does not count as the
    // one this port was opened on.
    return std::any_of(listed.begin(), listed.end(), [&](const MidiPortInfo& p) {
        return p.name == name && p.identifier == port.info().identifier;
    });
}

std::unique_ptr<MidiOutPort> openListed(DeviceLayer& layer, const std::vector<MidiPortInfo>& listed, const juce::String& name)
{
    if (const auto* entry = firstListed(listed, name))
        return layer.openOutput(entry->identifier);
    return {};
}

const juce::MidiBuffer& allNotesOff()
{
    // Built on the first call and shared from then on: 16 events, one per channel, all at position
    // 0.
    static const juce::MidiBuffer buffer = [] {
        juce::MidiBuffer b;
        for (int channel = 1; channel <= 16; ++channel)
            b.addEvent(juce::MidiMessage::allNotesOff(channel), 0);
        return b;
    }();
    return buffer;
}
} // namespace

void PortManager::listInputs(DeviceLayer& layer)
{
    juce::StringArray listed;
    for (const auto& p : layer.inputs())
        listed.add(p.name);
    inputNames = filterableInputs(listed);
}

void PortManager::scan(DeviceLayer& layer, PortScanInput in)
{
    // One listing serves the whole scan, so the names scanPorts decides on and the identifiers
    // opened later come from the same moment.
    const auto listed = layer.outputs();
    in.listed.clear();
    for (const auto& p : listed)
        in.listed.add(p.name);
    outputNames = in.listed;
    const PortScan s = scanPorts(in, remembered);
    remembered = s.memory;

    auto plan = planExtraPorts(layer, listed, s.extraNames);
    // The plan names installed ports by slot number, so nothing may move in ports.extraPorts
    // between planning and installing.
    installExtraPorts(plan, s.voicePortIndex);
    replaceMainPort(layer, listed, s.mainPort);
    // Comes last because it reads the voice places and port pointers just installed.
    noteCarriers();
}

PortManager::ExtraPlan PortManager::planExtraPorts(DeviceLayer& layer, const std::vector<MidiPortInfo>& listed,
                                                   const juce::StringArray& extraNames)
{
    // A port already open on the same device moves to its new place; the others are opened
    // now, before the lock.
    ExtraPlan plan;
    // Slot 0 is a real slot, so "none" has to be -1. Slots past the end of extraNames keep it and
    // end up empty.
    plan.kept.fill(-1);
    for (int k = 0; k < std::min(numExtraPorts, extraNames.size()); ++k)
    {
        const auto slot = size_t(k);
        const juce::String& name = plan.names[slot] = extraNames[k];
        // With A and B open in slots 0 and 1 and the names B, C wanted, slot 0 keeps port 1, slot
        // 1 opens C, and A is left over to be closed.
        for (int j = 0; j < numExtraPorts && plan.kept[slot] < 0; ++j)
        {
            const auto& port = ports.extraPorts[size_t(j)];
            // One open port can serve one slot only. If A is wanted twice but open once, the first
            // slot keeps it and the second opens its own.
            const bool taken = std::find(plan.kept.begin(), plan.kept.end(), j) != plan.kept.end();
            if (port != nullptr && !taken && ports.extraPortNames[size_t(j)] == name && stillThere(*port, listed, name))
                plan.kept[slot] = j;
        }
        if (plan.kept[slot] < 0)
            plan.opened[slot] = openListed(layer, listed, name);
        plan.present[slot] = plan.kept[slot] >= 0 || plan.opened[slot] != nullptr;
    }
    return plan;
}

void PortManager::installExtraPorts(ExtraPlan& plan, const std::array<int32_t, numVoicePorts>& voicePortIndex)
{
    std::vector<std::unique_ptr<MidiOutPort>> unused;
    {
        const Lock lock(ports.portLock);
        // Filled apart from the installed array because kept ports may change slots: moving port 1
        // straight into slot 0 would destroy the port there, under the lock and without its
        // all-notes-off.
        std::array<std::unique_ptr<MidiOutPort>, numExtraPorts> next;
        for (size_t k = 0; k < next.size(); ++k)
            next[k] = plan.kept[k] >= 0 ? std::move(ports.extraPorts[size_t(plan.kept[k])]) : std::move(plan.opened[k]);
        // Kept ports were moved out above and left null behind, so what remains here is no longer
        // wanted.
        for (auto& old : ports.extraPorts)
            if (old != nullptr)
                unused.push_back(std::move(old));
        ports.extraPorts = std::move(next);
        ports.extraPortNames = plan.names;
        // Notes already sent may now belong to another port or channel: end them all.
        if (ports.voicePortIndex != voicePortIndex || ports.extraPresent != plan.present)
            panic.store(true);
        ports.voicePortIndex = voicePortIndex;
        ports.extraPresent = plan.present;
    }
    for (auto& port : unused)
        close(std::move(port));
}

void PortManager::replaceMainPort(DeviceLayer& layer, const std::vector<MidiPortInfo>& listed, const juce::String& chosen)
{
    // Replaced when another one is chosen, or when the open one lost its device.
    const MidiOutPort* open = ports.mainPort.get();
    const bool lost = open != nullptr && !stillThere(*open, listed, ports.mainPortOpenName);
    // Nothing to do when the name is the same, a port is open exactly if one is wanted, and its
    // device is still there. With nothing chosen and nothing open this returns too.
    if (chosen == ports.mainPortOpenName && (open != nullptr) == chosen.isNotEmpty() && !lost)
        return;
    // A failed open leaves the open name empty, so the next scan tries again.
    auto next = chosen.isNotEmpty() ? openListed(layer, listed, chosen) : nullptr;
    std::unique_ptr<MidiOutPort> previous;
    {
        const Lock lock(ports.portLock);
        previous = std::move(ports.mainPort);
        ports.mainPort = std::move(next);
        ports.mainPortOpenName = ports.mainPort != nullptr ? chosen : juce::String();
    }
    close(std::move(previous));
}

void PortManager::noteCarriers()
{
    auto note = [this](const MidiOutPort* port) {
        // Each port is noted once, however many voices play on it and however many scans see it.
        if (port != nullptr && std::find(carriedNotes.begin(), carriedNotes.end(), port) == carriedNotes.end())
            carriedNotes.push_back(port);
    };
    for (const auto index : ports.voicePortIndex)
    {
        if (index == voiceOnMainPort)
            note(ports.mainPort.get());
        else if (index >= 0 && index < numExtraPorts)
            note(ports.extraPorts[size_t(index)].get());
    }
}

void PortManager::close(std::unique_ptr<MidiOutPort> port)
{
    if (port == nullptr)
        return;
    const auto it = std::find(carriedNotes.begin(), carriedNotes.end(), port.get());
    const bool carried = it != carriedNotes.end();
    // The entry goes before the port is freed, so a later port at the same address does not
    // inherit it.
    if (carried)
        carriedNotes.erase(it);
    // The audio thread no longer reaches this port, so these sends are its one producer's. A
    // device that has gone has nothing left to silence.
    if (carried && port->alive())
    {
        // Clears the queue first, so that no waiting note follows the all-notes-off.
        port->dropPending();
        port->sendNow(allNotesOff());
    }
    port.reset(); // what was just sent goes out before the device closes
}

void PortManager::closeAll()
{
    std::vector<std::unique_ptr<MidiOutPort>> unused;
    {
        const Lock lock(ports.portLock);
        // Empty slots are handed over as well; close() returns at once on null.
        unused.push_back(std::move(ports.mainPort));
        ports.mainPortOpenName = {};
        for (auto& port : ports.extraPorts)
            unused.push_back(std::move(port));
        ports.extraPresent = {};
        ports.voicePortIndex.fill(voiceOnNoPort);
    }
    for (auto& port : unused)
        close(std::move(port));
}

PortStatus PortManager::status() const
{
    return { outputNames, ports.mainPortOpenName, inputNames, remembered.statusText, remembered.statusCounter };
}
} // namespace talvek
