#pragma once
// Which MIDI port of a Launchpad Pro MK3 is its main (programmer) port, by the port's name: JUCE
// names an ALSA port "Launchpad Pro MK3 LPProMK3 MIDI" (and "... DIN", "... DAW" for the other
// two), other systems "LPProMK3 MIDI" or "MIDIIN2 (LPProMK3 MIDI)" for the second ports.

#include <juce_core/juce_core.h>

namespace talvek
{
bool isLaunchpadPort(const juce::String& portName);
} // namespace talvek
