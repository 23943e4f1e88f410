#pragma once
// What the hardware port manager shows the page: the device names it found, the main port it
// has open, and its status text with a counter that moves at every new notice. A manager that has
// not scanned yet holds the default: no devices, nothing open, no notice.

#include <juce_core/juce_core.h>

#include <cstdint>

namespace talvek
{
struct PortStatus
{
    juce::StringArray clockPorts; // output device names
    juce::String clockOpen;       // name of the open main port, "" none
    juce::StringArray midiIns;    // input device names
    juce::String portNotice;
    int32_t portNoticeN = 0;
};
} // namespace talvek
