#pragma once
// The block's MIDI output: the note-out queue that step playback and the drum sink fill, turned
// into MIDI for the host with the voice channel mapping; the six performance controllers at
// 100 Hz, sent only on change; MIDI clock out; and the table of notes sounding as sent, which
// lets a bypass end them. Audio thread only; the buffers are sized by prepare, so no block
// allocates.

#include <juce_audio_basics/juce_audio_basics.h>

#include "engine/Lfo.h"
#include "engine/PatternDna.h"
#include "processor/PortRouting.h"
#include "processor/SequencerTypes.h"

#include <array>

namespace talvek
{
// What of the block's notes the host's output takes: everything, or, while the Launchpad's LED
// frames use that output, only note-offs until the device is set up (so nothing is left
// sounding) and nothing after.
enum class HostNotes : uint8_t
{
    all,
    noteOffsOnly,
    none
};

// What one block's output depends on besides the queue.
struct MidiBlock
{
    int64_t samplePos = 0; // absolute time of the block's first sample
    int numSamples = 0;
    double sampleRate = 44100.0;
    double bpm = 120.0;
    int clockMode = 0;     // ClockMode; clock output only in standalone mode
    bool running = false;  // the transport
    bool standalone = false;
    HostNotes hostNotes = HostNotes::all;
    const PortOutput* ports = nullptr; // the standalone app's hardware ports, else null
};

// What the controllers show during one block, read by the processor with the engine lock held.
struct ControllerFrame
{
    std::array<LfoSet, 2> lfos {}; // drawn points point into `points`
    std::array<std::array<double, numLfoPoints>, 2> points {};
    Knobs knobs {};                // as read for playing, before the sway wobble
    double sway = 0.0;
    double unlockedLoops = 0.0;
    double cutoff = 0.0, reso = 0.0; // the acid filter's parameters, 0..1
    int channel = 1;                 // 1..16
    std::array<int, 6> numbers {};   // controller numbers 0..127, in output order
};

class MidiOutput
{
public:
    // Reserves the block's MIDI buffers for blocks of up to blockSize samples, and the hardware
    // ports' buffers when there are ports.
    void prepare(int blockSize, HardwarePorts* ports = nullptr);

    // Step playback and the drum sink append here; the queue keeps future events across blocks.
    NoteOutQueue& noteQueue() noexcept { return noteOut; }
    // Block processing copies the incoming clock here (clock-thru mode) before the output runs.
    juce::MidiBuffer& thru() noexcept { return thruBuffer; }

    // Play start: the clock's first tick falls on the first sample of the next block.
    void restartClock() noexcept { clockOut.phase = 0.0; }

    // One block, after step scheduling: clock out, the due notes, the host output, the
    // controllers (cc null while controller output is off) and the hardware ports. timeline holds
    // this block's steps.
    void writeBlock(juce::MidiBuffer& out, const MidiBlock& block, const VoiceChannels& voiceChannels,
                    const ControllerFrame* cc, const LfoTimeline& timeline);

    // A bypass begins: the queue's due note-offs, then a note-off for every note still sounding,
    // all inside this block; the queue is left empty.
    void endAllNotes(juce::MidiBuffer& out, int64_t samplePos, int numSamples, const VoiceChannels& voiceChannels);

    // channel 1..16, note 0..127: a note-on went out and its note-off has not.
    bool isSounding(int channel, int note) const noexcept;

private:
    void noteQueueToBuffer(int64_t samplePos, int numSamples);
    void controllerOutput(const MidiBlock& block, const ControllerFrame* cc, const LfoTimeline& timeline);

    NoteOutQueue noteOut;
    ControllerOutput ccOut;
    ClockOutput clockOut;
    PortRouter portRouter;
    // This block's outgoing notes, controllers, clock and clock thru.
    juce::MidiBuffer noteBuffer, ccBuffer, clockBuffer, thruBuffer;
    std::array<bool, 16 * 128> notesSounding {}; // by channel and note, as sent
};
} // namespace talvek
