#pragma once
// The MIDI setup of the hardware ports (voice channels, slide controller, per-input filter
// masks), the voice port list and the clock port name as plain values, and their clamping. The
// JSON forms are in state/MidiJson.h; the live settings in midi/PortSettings.h.

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>

namespace talvek
{
constexpr int numVoicePorts = 4;
// Output channel per voice (acid, chords, sub bass, acid 2).
constexpr std::array<int32_t, numVoicePorts> defaultVoiceChannels { 1, 2, 3, 6 };
// Mask with every bit set: the input passes everything and is not stored.
constexpr int32_t maskAll = 7;
// Inputs beyond this many in a setup object are not read; a machine has a handful.
constexpr int maxStoredInputs = 256;

struct MidiSetup
{
    std::array<int32_t, numVoicePorts> chans = defaultVoiceChannels;
    int32_t slideCc = -1;
    juce::StringArray inputNames;
    juce::Array<int32_t> inputMasks; // parallel to inputNames, each 0..6

    bool operator==(const MidiSetup& o) const
    {
        return chans == o.chans && slideCc == o.slideCc && inputNames == o.inputNames && inputMasks == o.inputMasks;
    }
};

inline int32_t clampVoiceChannel(int32_t ch) noexcept { return juce::jlimit(1, 16, ch); }
// Any negative value means no slide controller.
inline int32_t clampSlideCc(int32_t cc) noexcept { return cc < 0 ? -1 : juce::jmin(127, cc); }
inline int32_t clampInputMask(int32_t m) noexcept { return juce::jlimit(0, maskAll, m); }

// Updates a mask list the way the settings drawer does: 7 removes a stored name, another mask
// replaces it; an unknown non-empty name is added with a mask below 7.
void setInputMask(MidiSetup& s, const juce::String& name, int32_t mask);
// The same on a pair of parallel lists (the live settings keep theirs apart from a setup).
void setInputMask(juce::StringArray& names, juce::Array<int32_t>& masks, const juce::String& name, int32_t mask);

// Per voice: "" the main port, "-" no port, else a device name.
using VoicePorts = std::array<juce::String, numVoicePorts>;

// The clock port name as set by the page or a state: empty means "auto".
inline juce::String clockPortOrAuto(const juce::String& name) { return name.isEmpty() ? juce::String("auto") : name; }
} // namespace talvek
