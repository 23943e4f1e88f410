#include "midi/LaunchpadPortName.h"

namespace talvek
{
bool isLaunchpadPort(const juce::String& portName)
{
    // The numbered MIDIIN/MIDIOUT ports are the device's DAW and DIN ports under another name.
    if (portName.startsWithIgnoreCase("MIDIIN") || portName.startsWithIgnoreCase("MIDIOUT"))
        return false;
    if (portName.containsIgnoreCase("LPProMK3 MIDI"))
        return true;
    return portName.containsIgnoreCase("Launchpad Pro") && !portName.containsIgnoreCase("DAW")
           && !portName.containsIgnoreCase("DIN");
}
} // namespace talvek
