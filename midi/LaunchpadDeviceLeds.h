#pragma once
// What a Launchpad would show after the bytes it was sent: each LED's colour pair and the mode it
// is in, read from the messages themselves (the notes, controllers and mode switches of the
// programmer-mode protocol), never from what the sender believes it sent. A trace of the
// device's display for talvek-host and the tests; plain code, no JUCE.
//
// An LED's value is the channel-1 colour plus 256 x the channel-2 colour it flashes to. A
// channel-1 message sets the colour and ends the flashing (the device drops the second colour);
// a channel-2 message sets only the second colour.

#include "midi/LaunchpadProtocol.h"

#include <array>
#include <cstdint>

namespace talvek::lp
{
enum class DeviceMode
{
    unset,      // no mode message seen yet
    programmer, // the programmer-mode message was the last
    live        // the live-mode message was the last
};

const char* deviceModeName(DeviceMode m) noexcept;

class DeviceLeds
{
public:
    // Takes one whole message as the device receives it. True when it is one the display
    // follows: a note on a pad or a controller on another LED (channel 1 or 2, data below 128),
    // or a mode switch; anything else changes nothing.
    bool take(const uint8_t* data, int size) noexcept;

    DeviceMode mode() const noexcept { return deviceMode; }
    // Whether LED n was ever sent, and the value it shows (0 until then).
    bool everSent(int n) const noexcept { return n >= 0 && n < numLeds && sent[std::size_t(n)]; }
    int value(int n) const noexcept { return everSent(n) ? values[std::size_t(n)] : 0; }

private:
    std::array<uint16_t, numLeds> values {};
    std::array<bool, numLeds> sent {};
    DeviceMode deviceMode = DeviceMode::unset;
};
} // namespace talvek::lp
