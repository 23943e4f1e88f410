#pragma once
// The audio thread's side of the standalone app's hardware ports: MIDI clock to the main port,
// and each block's notes routed to the ports their voices play on, with an all-notes-off when
// asked. The ports themselves are the port manager's (processor/HardwarePorts.h); this side only
// tries their lock, so a block that finds it busy sends nothing and keeps what must not be lost
// (note-offs) for the next block that gets it.

#include <juce_audio_basics/juce_audio_basics.h>

#include "processor/HardwarePorts.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>

namespace talvek
{
using VoiceChannels = std::array<int32_t, 4>;

// What the port stages of one block need besides its MIDI. Only the standalone app has one.
struct PortOutput
{
    HardwarePorts* ports = nullptr;
    double startMs = 0.0;          // when the block's first sample is due at the devices (portSendStartMs)
    bool portNotes = false;        // the notes go to the ports too
    bool hostOutputTaken = false;  // the Launchpad LEDs have the host's output: no controllers
    std::atomic<bool>* panicRequest = nullptr;     // raised by the message thread, cleared when served
    std::atomic<juce::int32>* sentNotes = nullptr; // note-ons that went to an open port
};

// The device clock time at which a block's first sample goes out: one block ahead of now, so
// the device's sending thread is never late, moved by the clock offset setting (index 0..16 for
// -40..+40 ms in steps of 5).
inline double portSendStartMs(double nowMs, int numSamples, double sampleRate, int clockOffsetIndex) noexcept
{
    return nowMs + double(numSamples) * 1000.0 / sampleRate + 5.0 * double(std::clamp(clockOffsetIndex, 0, 16))
           - 40.0;
}

// Hands the block's clock to the main port with a timed send. False when it did not go out: the
// port lock busy, no main port open, or the port's queue full.
bool sendClockToMainPort(HardwarePorts& ports, const juce::MidiBuffer& clock, double startMs,
                         double sampleRate) noexcept;

class PortRouter
{
public:
    // Sizes the port and carry buffers for blocks whose own note buffer holds bufferBytes
    // (message or host thread, before playing).
    void prepare(HardwarePorts& ports, size_t bufferBytes);

    // One block, after the host output: the note buffer's events to the voices' ports (voice
    // channel mapping applied, other channels to the main port unchanged), the controllers to the
    // main port, an all-notes-off first when one is asked for or the notes were just switched off.
    void route(const PortOutput& out, const juce::MidiBuffer& notes, const juce::MidiBuffer& controllers,
               int numSamples, double sampleRate, const VoiceChannels& voiceChannels) noexcept;

private:
    void keepForNextBlock(HardwarePorts& ports, const juce::MidiBuffer& notes, const VoiceChannels& voiceChannels) noexcept;
    void addPanic(HardwarePorts& ports) noexcept;
    void routeNotes(const PortOutput& out, const juce::MidiBuffer& notes, const VoiceChannels& voiceChannels) noexcept;
    void send(const PortOutput& out, double sampleRate) noexcept;
    bool addKept(juce::MidiBuffer& into, const juce::uint8* data, int numBytes) noexcept;

    bool portsActive = false; // notes went to ports in the last block that routed
    // A block's note-offs did not all fit in the carry buffers: an all-notes-off ends them instead.
    bool panicOwed = false;
    // Where each voice's notes went in the last block that routed: its note-offs follow them there
    // while the lock is busy, and the all-notes-off reaches those ports after a change.
    std::array<int32_t, numVoicePorts> routedIndex { voiceOnNoPort, voiceOnNoPort, voiceOnNoPort, voiceOnNoPort };
    size_t carryRoom = 0;
};
} // namespace talvek
