#pragma once
// The hand-over of the Launchpad's direct input from the MIDI input thread to the audio thread:
// a fixed ring of 256 short records, one writer and one reader, neither of which ever waits or
// allocates. One slot always stays free to tell full from empty, so at most 255 records wait; a
// message that finds the ring full is dropped. Messages are kept as their first 11 bytes, which
// holds every pad and button message and the device's layout report whole.

#include "midi/LaunchpadProtocol.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>

namespace talvek::lp
{
struct LpInMessage
{
    uint8_t length = 0; // 1..11
    std::array<uint8_t, 11> bytes {};
};

// What the audio thread does with a record it takes from the ring.
enum class RecordUse
{
    skip,         // empty record
    control,      // a channel message: to the input handler
    layoutReport, // the device left programmer mode: set it up again
    ignore        // any other SysEx
};

inline RecordUse recordUse(const LpInMessage& m) noexcept
{
    if (m.length == 0)
        return RecordUse::skip;
    if (m.bytes[0] != 0xF0)
        return RecordUse::control;
    return isLayoutReport(m.bytes.data(), m.length) ? RecordUse::layoutReport : RecordUse::ignore;
}

class LaunchpadInputRing
{
public:
    static constexpr uint32_t size = 256;
    static constexpr int maxBytes = 11;

    // Writer (MIDI input thread). False when the message is empty or the ring is full.
    bool push(const uint8_t* data, int numBytes) noexcept
    {
        if (numBytes < 1)
            return false;
        const uint32_t w = write.load(std::memory_order_relaxed);
        const uint32_t next = (w + 1) % size;
        if (next == read.load(std::memory_order_acquire))
            return false;
        LpInMessage& slot = records[w];
        slot.length = uint8_t(std::min(numBytes, maxBytes));
        std::memcpy(slot.bytes.data(), data, slot.length);
        // Published only once the record is whole.
        write.store(next, std::memory_order_release);
        return true;
    }

    // Reader (audio thread). False when nothing waits.
    bool pop(LpInMessage& out) noexcept
    {
        const uint32_t r = read.load(std::memory_order_relaxed);
        if (r == write.load(std::memory_order_acquire))
            return false;
        out = records[r];
        read.store((r + 1) % size, std::memory_order_release);
        return true;
    }

    // Reader: drops everything that waits (the Launchpad is switched off).
    void discard() noexcept { read.store(write.load(std::memory_order_acquire), std::memory_order_release); }

    // Records waiting; exact on either side's own thread when the other is idle.
    uint32_t waiting() const noexcept
    {
        return (write.load(std::memory_order_acquire) + size - read.load(std::memory_order_acquire)) % size;
    }

private:
    std::array<LpInMessage, size> records {};
    alignas(64) std::atomic<uint32_t> write { 0 };
    alignas(64) std::atomic<uint32_t> read { 0 };
};
} // namespace talvek::lp
