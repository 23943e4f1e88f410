#pragma once
// The stored settings of the hardware MIDI ports: clock and voice port names, voice channels,
// slide controller and the per-input filter masks, as the processor keeps them live.
//
// The names are handed over under portNamesLock (a host may load state on any thread). The
// voice channels and the slide controller are read by the audio thread while a state load may
// write them from the host's thread: writers and off-thread readers go through atomic_ref. The
// input lists are read and written only under inFilterLock.

#include <juce_core/juce_core.h>

#include "midi/MidiSetup.h"

#include <array>
#include <cstdint>

namespace talvek
{
struct PortSettings
{
    juce::CriticalSection portNamesLock; // guards clockPortName and voicePortNames
    juce::String clockPortName { "auto" };
    VoicePorts voicePortNames;
    std::array<juce::int32, numVoicePorts> voiceChannels { 1, 2, 3, 6 };
    juce::int32 slideCc = -1;
    juce::SpinLock inFilterLock; // guards inputNames and inputMasks
    juce::StringArray inputNames;
    juce::Array<juce::int32> inputMasks;
};
} // namespace talvek
