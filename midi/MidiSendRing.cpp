/*
 * Stores each MIDI message as a header followed by its bytes, so the reader knows where one ends
 * and the next begins. push() moves only writePos and pop() only readPos; each side loads the
 * other's position with acquire, which pairs with the release store there. front() copies the
 * oldest message out of the ring, and pop() then frees its space.
 */
#include "midi/MidiSendRing.h"

#include <cmath>
#include <cstring>

namespace talvek
{
static_assert((MidiSendRing::capacity & (MidiSendRing::capacity - 1)) == 0, "the ring index is a mask");

void MidiSendRing::write(juce::uint32 at, const void* src, juce::uint32 n) noexcept
{
    // With at = 8190 and n = 16, first is 2: two bytes fill the end of the ring and the other 14
    // start at index 0.
    const juce::uint32 start = at & (capacity - 1);
    const juce::uint32 first = juce::jmin(n, capacity - start);
    std::memcpy(bytes.data() + start, src, first);
    std::memcpy(bytes.data(), static_cast<const juce::uint8*>(src) + first, n - first);
}

void MidiSendRing::read(juce::uint32 at, void* dst, juce::uint32 n) const noexcept
{
    const juce::uint32 start = at & (capacity - 1);
    const juce::uint32 first = juce::jmin(n, capacity - start);
    std::memcpy(dst, bytes.data() + start, first);
    std::memcpy(static_cast<juce::uint8*>(dst) + first, bytes.data(), n - first);
}

bool MidiSendRing::push(const juce::MidiBuffer& messages, bool timed, double startMs, double sampleRate) noexcept
{
    juce::uint32 needed = 0;
    for (const auto meta : messages)
        needed += juce::uint32(sizeof(Header)) + juce::uint32(meta.numBytes);
    const juce::uint32 w = writePos.load(std::memory_order_relaxed);
    // Unsigned subtraction holds across the wrap at 2^32: w = 4 and a read position of 4294967292
    // give 8 bytes used.
    const juce::uint32 used = w - readPos.load(std::memory_order_acquire);
    if (needed > capacity - used)
    {
        droppedCount.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    // Without a positive sample rate the step is 0, so every timed message is due at startMs.
    const double msPerSample = sampleRate > 0.0 ? 1000.0 / sampleRate : 0.0;
    juce::uint32 at = w;
    for (const auto meta : messages)
    {
        const double due = startMs + msPerSample * meta.samplePosition;
        // A time that is no number would never come: such a message goes at once.
        const Header h { timed && std::isfinite(due) ? due : 0.0, std::int32_t(meta.samplePosition),
                         std::uint16_t(meta.numBytes), std::uint8_t(timed ? 1 : 0), 0 };
        // The space check has already bounded each message by the capacity, so its length fits the
        // header's 16 bits.
        write(at, &h, sizeof(h));
        write(at + sizeof(h), meta.data, juce::uint32(meta.numBytes));
        at += juce::uint32(sizeof(h)) + juce::uint32(meta.numBytes);
    }
    // The consumer sees the buffer's messages only once they are all written.
    writePos.store(at, std::memory_order_release);
    return true;
}

const QueuedMidi* MidiSendRing::front() noexcept
{
    // Until pop() clears the length, repeated calls return the same copy without touching the
    // ring.
    if (currentLength != 0)
        return &current;
    const juce::uint32 r = readPos.load(std::memory_order_relaxed);
    if (writePos.load(std::memory_order_acquire) == r)
        return nullptr;
    Header h {};
    read(r, &h, sizeof(h));
    read(r + sizeof(h), scratch.data(), h.size);
    current = { h.timed != 0, h.dueMs, int(h.position), int(h.size), scratch.data() };
    currentLength = juce::uint32(sizeof(h)) + h.size;
    return &current;
}

void MidiSendRing::pop() noexcept
{
    if (currentLength == 0 && front() == nullptr)
        return;
    // Only this store lets the producer reuse the bytes.
    readPos.store(readPos.load(std::memory_order_relaxed) + currentLength, std::memory_order_release);
    currentLength = 0;
}
} // namespace talvek
