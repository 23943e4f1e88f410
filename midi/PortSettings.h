#pragma once
// The stored settings of the hardware MIDI ports: clock and voice port names, voice channels,
// slide controller and the per-input filter masks, as the processor keeps them live.
//
// The names are handed over under portNamesLock (a host may load state on any thread). The
// voice channels and the slide controller are read by the audio thread while a state load may
// write them from the host's thread: writers and off-thread readers go through atomic_ref. The
// input lists are read and written only under inFilterLock; the standalone app's input filter
// reads them on the MIDI input thread (processor/InFilter.h).

#include <juce_core/juce_core.h>

#include "midi/MidiSetup.h"

#include <array>
#include <atomic>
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

// Every access to voiceChannels and slideCc, from any thread, goes through these.
inline juce::int32 loadShared(const juce::int32& x) noexcept
{
    return std::atomic_ref<juce::int32>(const_cast<juce::int32&>(x)).load();
}

inline void storeShared(juce::int32& x, juce::int32 value) noexcept
{
    std::atomic_ref<juce::int32>(x).exchange(value);
}

// The four voice channels as they are now, each read atomically.
inline std::array<juce::int32, numVoicePorts> voiceChannelsNow(const PortSettings& p) noexcept
{
    std::array<juce::int32, numVoicePorts> out {};
    for (size_t k = 0; k < out.size(); ++k)
        out[k] = loadShared(p.voiceChannels[k]);
    return out;
}
} // namespace talvek
