#pragma once
// The standalone app's hardware MIDI port manager (message thread). Once a second it lists the
// outputs, decides the main port, the notices and the voices' places (midi/PortScan.h), opens
// what is new through the device layer, swaps it into the HardwarePorts under the port lock and
// closes what is no longer used after the lock is released. A port that played notes hears
// all-notes-off on every channel before it closes, so no synth keeps a note sounding.
//
// An open port counts only while the device it was opened on is still listed under the same
// identifier and the port is alive: a device pulled out and plugged back in between two scans
// is opened afresh (on ALSA it may come back under the same identifier, or a new one).

#include "midi/DeviceLayer.h"
#include "midi/PortScan.h"
#include "midi/PortStatus.h"
#include "processor/HardwarePorts.h"

#include <array>
#include <atomic>
#include <memory>
#include <vector>

namespace talvek
{
class PortManager
{
public:
    PortManager(HardwarePorts& hardware, std::atomic<bool>& panicRequest) noexcept : ports(hardware), panic(panicRequest) {}
    ~PortManager() = default; // closeAll() runs first, in the owner's destructor
    PortManager(const PortManager&) = delete;
    PortManager& operator=(const PortManager&) = delete;

    // The input names the page offers filters for.
    void listInputs(DeviceLayer& layer);
    // One scan: in.listed is filled here from the layer.
    void scan(DeviceLayer& layer, PortScanInput in);
    // Takes every port out from under the audio thread and closes it.
    void closeAll();

    PortStatus status() const;

private:
    // A scan's extra ports: each slot's name, the installed port it keeps (its slot, -1 none) or
    // the port opened for it, and whether it has one.
    struct ExtraPlan
    {
        std::array<std::unique_ptr<MidiOutPort>, numExtraPorts> opened;
        std::array<int, numExtraPorts> kept {};
        std::array<juce::String, numExtraPorts> names;
        std::array<bool, numExtraPorts> present {};
    };
    ExtraPlan planExtraPorts(DeviceLayer& layer, const std::vector<MidiPortInfo>& listed, const juce::StringArray& extraNames);
    // Swaps the extra ports and the voices' places in under the lock, then closes what is left.
    void installExtraPorts(ExtraPlan& plan, const std::array<int32_t, numVoicePorts>& voicePortIndex);
    void replaceMainPort(DeviceLayer& layer, const std::vector<MidiPortInfo>& listed, const juce::String& chosen);
    // Closes after the port lock is released: all-notes-off first when it played notes and its
    // device is still there.
    void close(std::unique_ptr<MidiOutPort> port);
    void noteCarriers();

    HardwarePorts& ports;
    std::atomic<bool>& panic;
    PortScanMemory remembered;
    juce::StringArray outputNames, inputNames;
    // Ports a voice was routed to while they were installed: they may have notes sounding.
    std::vector<const MidiOutPort*> carriedNotes;
};
} // namespace talvek
