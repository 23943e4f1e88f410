#pragma once
// The soak of talvek-host soak: a long offline render driven as a host would drive a plug-in over
// an evening, with random automation, tempo changes, transport starts and stops and position
// jumps, that checks the output samples, the note on/off invariant of the MIDI output, and that
// the cost of a block does not creep up over time.

#include <juce_audio_processors/juce_audio_processors.h>

#include "host/SampleScan.h"

#include <functional>
#include <vector>

namespace soak
{
struct Options
{
    double sampleRate = 48000.0;
    int block = 512;
    double seconds = 3600.0;
    // The first and the last window are rendered with the same script from the same parameter
    // values, so their costs compare.
    double windowSeconds = 600.0;
    double cpuTolerance = 1.5; // last window's cost / first window's cost
    juce::uint32 seed = 1;
    // Scales the gaps between host events: 1 gives a parameter change every 5 to 40 ms, an
    // action every 0.5 to 4 s, a tempo change every 5 to 30 s, a transport change every 10 to
    // 40 s (stops of 1 to 5 s), a position jump every 5 to 20 s.
    double pace = 1.0;
    // Parameters left at their defaults: the Launchpad switch sends its LED frames as notes,
    // keyboard play stops the sequencer, and the internal sound switch would mute the output.
    // A loaded plug-in's bypass switch is left alone too: while bypassed a plug-in is not run,
    // so the notes it was playing end only when it runs again.
    juce::StringArray untouched { "launchpad", "midiPlay", "sound" };
    // Fires one random engine action between blocks (empty when there are none).
    std::function<void(juce::Random&)> action;
    // The processor's message-thread housekeeping, called 60 times per second of audio.
    std::function<void()> housekeeping;
};

struct Figures
{
    double seconds = 0.0, wallSeconds = 0.0;
    juce::int64 blocks = 0;
    SampleScan scan;
    juce::int64 noteOns = 0, noteOffs = 0, allNotesOff = 0, doubleOns = 0, strayOffs = 0, hanging = 0;
    double longestNoteSeconds = 0.0;
    juce::StringArray noteFaults; // the first few breaks of the invariant
    juce::int64 paramChanges = 0, actions = 0, tempoChanges = 0, transportChanges = 0, jumps = 0;
    std::vector<double> windowCpuSeconds; // processor CPU time per window
    double cpuTolerance = 1.5;

    double cpuRatio() const;
    bool passed() const;
    // The figures, one per line, and the reasons for a failure.
    juce::StringArray report() const;
};

Figures run(juce::AudioProcessor& p, const Options& o);

// The in-process processor's engine actions and slot operations as an Options::action (empty
// for a loaded plug-in, whose engine a host cannot reach).
std::function<void(juce::Random&)> engineActions(juce::AudioProcessor& p);
} // namespace soak
