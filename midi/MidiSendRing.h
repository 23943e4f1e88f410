#pragma once
// The queue between a sender of MIDI (the audio thread) and the thread that passes it to a
// device: a fixed ring of bytes, one producer and one consumer, wait-free on both sides. A buffer
// of messages goes in whole or not at all, so a frame of LEDs is never cut in two.

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>

namespace talvek
{
// One message as the consumer sees it; data stays valid until pop().
struct QueuedMidi
{
    bool timed = false;
    double dueMs = 0.0; // timed only: when it is to go out, on the sender's clock
    int position = 0;   // its sample position in the buffer it was sent in
    int size = 0;
    const juce::uint8* data = nullptr;
};

class MidiSendRing
{
public:
    static constexpr juce::uint32 capacity = 8192; // bytes, message headers included

    // Producer. Immediate messages carry no time; timed ones are due at startMs plus their
    // sample position at sampleRate. False when the buffer does not fit (nothing is queued).
    bool push(const juce::MidiBuffer& messages, bool timed, double startMs, double sampleRate) noexcept;

    // Consumer: the oldest message, or null when none waits.
    const QueuedMidi* front() noexcept;
    void pop() noexcept;

    // Buffers refused since construction (any thread).
    juce::uint32 dropped() const noexcept { return droppedCount.load(std::memory_order_relaxed); }

private:
    struct Header
    {
        double dueMs;
        std::int32_t position;
        std::uint16_t size;
        std::uint8_t timed;
        std::uint8_t unused;
    };
    static_assert(sizeof(Header) == 16);

    void write(juce::uint32 at, const void* src, juce::uint32 n) noexcept;
    void read(juce::uint32 at, void* dst, juce::uint32 n) const noexcept;

    std::array<juce::uint8, capacity> bytes {};
    // Positions count bytes for ever (wrapping at 2^32); the ring index is the position modulo
    // the capacity, a power of two.
    std::atomic<juce::uint32> writePos { 0 }, readPos { 0 };
    std::atomic<juce::uint32> droppedCount { 0 };

    // The consumer's copy of the front message, whole even when it wraps round the ring's end.
    QueuedMidi current;
    juce::uint32 currentLength = 0; // header and data, 0 when front() has not been read
    std::array<juce::uint8, capacity> scratch {};
};
} // namespace talvek
