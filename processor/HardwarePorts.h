#pragma once
// The standalone app's hardware MIDI ports, where the port manager (message thread) installs them
// and block processing (audio thread) sends to them: the main port, which carries the clock and
// the voices routed to it, up to four extra ports for voices routed elsewhere, and each voice's
// place among them.
//
// portLock guards the ports, their names, the voice port indices, the present flags and the
// buffers. The audio thread only tries it; the manager holds it only to swap what it opened or
// is about to close, never across a device call.

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include "midi/DeviceLayer.h"
#include "midi/MidiSetup.h"

#include <array>
#include <cstdint>
#include <memory>

namespace talvek
{
constexpr int numExtraPorts = 4;
constexpr int numPortBuffers = 1 + numExtraPorts; // index 0 the main port, k + 1 extra port k

// A voice's place among the ports: no notes on any port, the main port, or extra port 0..3.
constexpr int32_t voiceOnNoPort = -2;
constexpr int32_t voiceOnMainPort = -1;

struct HardwarePorts
{
    juce::SpinLock portLock;
    std::unique_ptr<MidiOutPort> mainPort;
    juce::String mainPortOpenName; // "" while none is open
    std::array<std::unique_ptr<MidiOutPort>, numExtraPorts> extraPorts;
    std::array<juce::String, numExtraPorts> extraPortNames;
    std::array<bool, numExtraPorts> extraPresent {}; // the device was listed at the last scan
    std::array<int32_t, numVoicePorts> voicePortIndex { voiceOnNoPort, voiceOnNoPort, voiceOnNoPort, voiceOnNoPort };

    // Audio thread: this block's messages for each port, and what a block that found the lock
    // busy leaves for the next one that gets it. Sized ahead by the processor's MIDI preparation.
    // Only the audio thread touches them once playing (the carry also while the lock is busy).
    std::array<juce::MidiBuffer, numPortBuffers> portBuffers, carryBuffers;
};
} // namespace talvek
