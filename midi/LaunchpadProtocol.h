#pragma once
// The Launchpad Pro MK3's programmer-mode protocol as the instrument uses it: the SysEx messages
// it sends and recognises, the numbering of pads and buttons, and which LEDs exist. Plain data
// and byte tests, no JUCE, so the input handler, the LED frame and the port code share one copy.
//
// Numbering: a control is row x 10 + column. Pads 11..88 (rows 1..8 from the bottom, columns
// 1..8) send note-on and note-off on channel 1; every other control sends a controller on
// channel 1 whose number is the control number (value > 0 press, 0 release).

#include <array>
#include <cstdint>

namespace talvek::lp
{
// Every SysEx to and from the device starts with the maker's id and the model byte.
constexpr std::array<uint8_t, 6> sysexHeader { 0xF0, 0x00, 0x20, 0x29, 0x02, 0x0E };
constexpr std::array<uint8_t, 9> programmerMode { 0xF0, 0x00, 0x20, 0x29, 0x02, 0x0E, 0x0E, 0x01, 0xF7 };
constexpr std::array<uint8_t, 9> liveMode { 0xF0, 0x00, 0x20, 0x29, 0x02, 0x0E, 0x0E, 0x00, 0xF7 };

// A pad of the 8 x 8 grid (note messages, not controllers).
constexpr bool isPad(int n) noexcept
{
    return n >= 11 && n <= 88 && n % 10 >= 1 && n % 10 <= 8;
}

// The LEDs the device has: the bottom and top button rows, the left and right button columns,
// the 64 pads and the eight buttons under the grid (101..108).
constexpr bool ledExists(int n) noexcept
{
    if (n >= 1 && n <= 8)
        return true;
    if (n >= 10 && n <= 90 && n % 10 == 0)
        return true;
    if (n >= 19 && n <= 89 && n % 10 == 9)
        return true;
    if (isPad(n))
        return true;
    return (n >= 91 && n <= 99) || (n >= 101 && n <= 108);
}

constexpr int numLeds = 128; // indices of the LED cache and of a frame's values
constexpr int numExistingLeds = 106;

// The existing LEDs in ascending order: the order in which a frame sends them.
constexpr std::array<uint8_t, numExistingLeds> existingLeds = [] {
    std::array<uint8_t, numExistingLeds> list {};
    std::size_t k = 0;
    for (int n = 0; n < numLeds; ++n)
        if (ledExists(n))
            list[k++] = uint8_t(n);
    return list;
}();

// The device's answer when it falls back to a layout that is not programmer mode (it needs
// setting up again): F0 00 20 29, any byte, then 0E 00 11; at least 8 bytes.
constexpr bool isLayoutReport(const uint8_t* data, int size) noexcept
{
    return size >= 8 && data[0] == 0xF0 && data[1] == 0x00 && data[2] == 0x20 && data[3] == 0x29
        && data[5] == 0x0E && data[6] == 0x00 && data[7] == 0x11;
}

// A message arriving through the host's MIDI input that belongs to the device: a note-off,
// note-on, polyphonic pressure, controller or channel pressure on channel 1, or one of the
// device's SysEx messages (at least 7 bytes).
constexpr bool isLaunchpadHostMessage(const uint8_t* data, int size) noexcept
{
    if (size < 1)
        return false;
    switch (data[0])
    {
        case 0x80: case 0x90: case 0xA0: case 0xB0: case 0xD0: return true;
        case 0xF0:
            if (size < 7)
                return false;
            for (std::size_t i = 0; i < sysexHeader.size(); ++i)
                if (data[i] != sysexHeader[i])
                    return false;
            return true;
        default: return false;
    }
}
} // namespace talvek::lp
