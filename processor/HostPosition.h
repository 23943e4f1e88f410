#pragma once
// What block processing takes from the host's play head: tempo, playing flag and musical
// position in quarter notes. Hosts differ in what they report: some give the position in
// quarter notes, JUCE's LV2 wrapper gives only the time in samples, and a host without a tempo
// (jalv under a JACK transport with no timebase master) still says whether it plays: the
// internal clock then drives the steps, started and stopped by the host.

#include <juce_audio_basics/juce_audio_basics.h>

namespace talvek
{
struct HostPosition
{
    bool sync = false;        // the host gave a usable tempo
    bool hasPosition = false; // ... and a position to follow (quarter notes or samples)
    bool transport = false;   // the host says whether it plays: its stop is obeyed
    bool playing = false;
    double bpm = 0.0;
    double ppq = 0.0; // quarter notes at the block's first sample
};

// No tempo (or a non-finite or non-positive one): no sync. No quarter-note position: derived
// from the time in samples at the host's tempo; neither: no position.
//
// The playing flag is a plain bool in JUCE's position, so whether a host reports it at all has
// to be read from what comes with it. A tempo always counts as a transport report. Without a
// tempo, a position with a time in samples or in quarter notes counts, when flagWithoutTempo:
// JUCE's LV2 wrapper has a position only once the host sent one (time:speed gives the playing
// flag, time:frame the samples), so a position there is the host's word. JUCE's VST3 wrapper
// makes one for every block from the host's process context, time 0 and stopped when the host
// passes none, and JUCE's own VST3 hosting passes an empty context when it has no play head;
// a VST3 host with a transport gives its tempo, so there the caller passes false and a position
// without a tempo leaves the internal clock running, as it always did.
HostPosition hostPosition(const juce::AudioPlayHead::PositionInfo& info, double sampleRate,
                          bool flagWithoutTempo) noexcept;
} // namespace talvek
