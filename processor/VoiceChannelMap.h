#pragma once
// Which of the four voices a source channel belongs to. The lines leave on fixed channels (1 acid,
// 2 chords, 3 sub bass, 6 acid 2); the user's voice channels and voice ports apply to those four,
// while the pad notes (5) and the drums (10) always keep their own channel and the main port.

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <array>
#include <cstdint>

namespace talvek
{
// 0..3 for source channels 1, 2, 3 and 6; -1 for every other channel.
constexpr int voiceOfChannel(int channel) noexcept
{
    switch (channel)
    {
    case 1: return 0;
    case 2: return 1;
    case 3: return 2;
    case 6: return 3;
    default: return -1;
    }
}

// The voice of a channel message's raw bytes, or -1 (system messages, other channels).
inline int voiceOfMessage(const juce::uint8* data, int numBytes) noexcept
{
    if (numBytes < 1 || data[0] < 0x80 || data[0] >= 0xF0)
        return -1;
    return voiceOfChannel((data[0] & 0x0F) + 1);
}

// The status byte with the voice's chosen channel (1..16) in place of the source channel.
inline juce::uint8 onVoiceChannel(juce::uint8 status, int32_t channel) noexcept
{
    return juce::uint8((status & 0xF0) | (std::clamp(int(channel), 1, 16) - 1));
}
} // namespace talvek
