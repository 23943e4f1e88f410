#pragma once
// Keyboard play and root input from the host's MIDI input. With keyboard play on, the acid
// voice follows the keys as a monophonic line with last-note priority, and keys on channel 2
// strike chords (keys within 30 ms of a chord's first key join it). With root input on, a key's
// pitch class becomes the root: at the next bar while the sequencer runs, at once while stopped.
// Audio thread, except pendingRoot, which step playback and the Launchpad take at the next bar.

#include <juce_audio_basics/juce_audio_basics.h>

#include "processor/ParamCache.h"

#include <array>
#include <atomic>

namespace talvek::dsp
{
class Synth;
}

namespace talvek
{
class KeyboardInput
{
public:
    // The voices it plays and the sound parameters it reads (cutoffs, chord decay, "midiPlay").
    KeyboardInput(dsp::Synth& synth, const ParamCache& cache) noexcept : synth(synth), cache(cache) {}

    // Block start: switching keyboard play on or off silences the acid line and forgets the keys.
    void followSwitch(int64_t time) noexcept;
    // Keyboard play takes note-ons and note-offs whose key the MIDI map does not hold, and
    // controllers 120 and 123 (all notes off); false when m is not for it.
    bool play(const juce::MidiMessage& m, bool mappedNote, int64_t time, double sampleRate) noexcept;
    int heldCount() const noexcept { return keys.heldCount; }

    // Root input: while running the key's pitch class waits in pendingRoot and -1 is returned;
    // while stopped it is returned (0..11) for the host's "root" parameter, and kept for the rest
    // of the block: a start in the same block plays its first step in that key.
    int rootKey(int key, bool running) noexcept;
    // The block's input begins: the last block's root keys are gone.
    void beginBlock() noexcept { stoppedRoot = -1; }
    // The root the block's keys gave while stopped (0..11), or -1.
    int rootWhileStopped() const noexcept { return stoppedRoot; }
    // The root still waiting (0..11), or -1; it is no longer waiting afterwards.
    int takePendingRoot() noexcept { return pendingRoot.exchange(-1); }
    // The hand-over itself, for the readers that take it at the next bar; -1 = none.
    std::atomic<juce::int32>& pendingRootSlot() noexcept { return pendingRoot; }

private:
    void note(const juce::MidiMessage& m, int64_t time, double sampleRate) noexcept;

    dsp::Synth& synth;
    const ParamCache& cache;
    struct KeyboardPlay
    {
        std::array<juce::int32, 16> heldNotes {}; // newest last
        juce::int32 heldCount = 0;
        juce::int64 lastChordTime = -1; // absolute time of the last chord's first key; -1 none
        bool midiPlayState = false;
    } keys;
    std::atomic<juce::int32> pendingRoot { -1 }; // 0..11, -1 = none
    juce::int32 stoppedRoot = -1;                // this block's root while stopped, -1 = none
};
} // namespace talvek
