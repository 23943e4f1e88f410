#pragma once
// One Launchpad LED frame as the bytes that go out: the programmer-mode set-up when the device
// needs it, then only the LEDs whose value changed since the last frame (the cache remembers what
// was sent), in ascending LED order; or, once the surface is switched off, every LED dark and the
// device back in live mode. Fixed storage throughout: the audio thread builds a frame every block.

#include "midi/LaunchpadLeds.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace talvek::lp
{
// The messages of one frame, back to back, with where each ends.
class FrameBytes
{
public:
    // The largest frame: the set-up message and every LED on both channels.
    static constexpr int maxBytes = int(programmerMode.size()) + numExistingLeds * 6;
    static constexpr int maxMessages = 1 + numExistingLeds * 2;

    void clear() noexcept { numBytes = numMessages = 0; }
    bool empty() const noexcept { return numMessages == 0; }
    int messages() const noexcept { return numMessages; }
    int size() const noexcept { return numBytes; }
    const uint8_t* data() const noexcept { return bytes.data(); }

    // Message i's bytes and length.
    const uint8_t* message(int i) const noexcept { return bytes.data() + (i == 0 ? 0 : ends[std::size_t(i - 1)]); }
    int messageSize(int i) const noexcept { return ends[std::size_t(i)] - (i == 0 ? 0 : ends[std::size_t(i - 1)]); }

    template <std::size_t n>
    void add(const std::array<uint8_t, n>& m) noexcept { add(m.data(), int(n)); }
    void add(const uint8_t* m, int n) noexcept;

private:
    std::array<uint8_t, maxBytes> bytes {};
    std::array<uint16_t, maxMessages> ends {};
    int numBytes = 0, numMessages = 0;
};

// The channel-1 message of LED n with colour c (a note for the pads, a controller for the
// buttons) and its channel-2 twin, which sets the colour it flashes to.
void addLedMessage(FrameBytes& out, int n, int colour, int channel) noexcept;

class LedFrame
{
public:
    // An enabled frame into out (cleared first). setUp asks for the programmer-mode set-up (a
    // re-initialisation request); it also happens when the device was not set up yet. True when
    // the frame starts with the set-up (the device may echo a layout report to it).
    bool enabled(const LedValues& values, bool setUp, FrameBytes& out) noexcept;

    // The darkening frame into out (cleared first): every LED off and live mode, only while the
    // device is set up. True when it was sent; the device then counts as not set up.
    bool disabled(FrameBytes& out) noexcept;

    // The next enabled frame sends every LED (the transport started, or a frame went missing).
    void resendAll() noexcept { lpLedCache.fill(0xFFFF); }

    // The last frame built never reached the device (its queue was full): an update is drawn
    // again in full by the next frame, a set-up is repeated, and a darkening frame is built again.
    void lost() noexcept;

    // Read on any thread (the block decides the host output's route by it); changed only by
    // whoever builds the frames.
    bool initialised() const noexcept { return lpInitialised.load(std::memory_order_relaxed); }
    // The device went away: the next frame on a device sets it up again.
    void forget() noexcept { setInitialised(false); }

private:
    enum class Last : uint8_t
    {
        none,
        update,
        setUp,
        dark
    };

    void setInitialised(bool on) noexcept { lpInitialised.store(on, std::memory_order_relaxed); }

    std::array<uint16_t, numLeds> lpLedCache {}; // value last sent per LED; 0xFFFF: none yet
    std::atomic<bool> lpInitialised { false };
    Last last = Last::none;
};
} // namespace talvek::lp
