#pragma once
// What one scan of the MIDI outputs decides, as plain values: which device is the main port
// (a named one, or the one obvious interface that "auto" finds), which notices the user gets
// about devices coming and going, where each voice's notes go and which extra ports that needs.
// The port manager opens and closes what this decides; nothing here touches a device.

#include <juce_core/juce_core.h>

#include "midi/MidiSetup.h"

#include <array>
#include <cstdint>

namespace talvek
{
// What a scan leaves for the next: the notices compare against it.
struct PortScanMemory
{
    juce::String autoPick;            // the device "auto" chose, "" none
    juce::StringArray missing;        // wanted names that were not listed
    juce::StringArray wanted;         // the named main port and the voices' named ports
    juce::String statusText;          // the last notice
    int32_t statusCounter = 0;        // notices so far

    bool operator==(const PortScanMemory&) const = default;
};

struct PortScanInput
{
    juce::StringArray listed;   // the output names listed now, in the system's order
    juce::String clockPort;     // "auto" or a device name
    VoicePorts voicePorts;      // "" the main port, "-" no port, else a device name
    bool portNotes = false;     // voices play on the hardware ports at all
    bool clockNeedsPort = false; // the clock goes out (clock out, or clock in and thru)
};

struct PortScan
{
    juce::String mainPort;          // the main port to have open, "" none
    juce::StringArray notices;      // this scan's notices, in order
    std::array<int32_t, numVoicePorts> voicePortIndex {}; // -2 no port, -1 main, else an extra name
    juce::StringArray extraNames;   // distinct voice devices besides the main port, in first use order
    PortScanMemory memory;          // for the next scan
};

PortScan scanPorts(const PortScanInput& in, const PortScanMemory& previous);

// The device "auto" chooses among the listed names: the previous pick while it stays listed,
// else the hardware Launchpad's MIDI socket, else the one ordinary interface (no software port,
// no Launchpad, none the voices name); "" when there are none or several.
juce::String autoMainPort(const juce::StringArray& listed, const juce::StringArray& voiceNames,
                          const juce::String& previousPick);

// The inputs the page offers a filter for: every listed input name once, in order, without the
// Launchpad's own ports.
juce::StringArray filterableInputs(const juce::StringArray& listed);

// The notices' texts.
juce::String autoPickNotice(const juce::String& name);
juce::String connectedNotice(const juce::String& name);
juce::String disconnectedNotice(const juce::String& name);
} // namespace talvek
