#pragma once
// What block processing takes from the host's play head: tempo, playing flag and musical
// position in quarter notes. Hosts differ in what they report: some give the position in
// quarter notes, JUCE's LV2 wrapper gives only the time in samples, a host without tempo gives
// no sync at all (the internal clock runs then).

#include <juce_audio_basics/juce_audio_basics.h>

namespace talvek
{
struct HostPosition
{
    bool sync = false;        // the host gave a usable tempo
    bool hasPosition = false; // ... and a position to follow (quarter notes or samples)
    bool playing = false;
    double bpm = 0.0;
    double ppq = 0.0; // quarter notes at the block's first sample
};

// No tempo (or a non-finite or non-positive one): no sync. No quarter-note position: derived
// from the time in samples at the host's tempo; neither: no position.
HostPosition hostPosition(const juce::AudioPlayHead::PositionInfo& info, double sampleRate) noexcept;
} // namespace talvek
