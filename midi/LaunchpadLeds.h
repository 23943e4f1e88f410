#pragma once
// The colour of every Launchpad LED from a snapshot of what the instrument shows and the
// surface's own state (page, held buttons, shift). A value's low byte is a palette colour
// (0 off) sent on channel 1; a value above 255 also carries a colour in its high byte, sent on
// channel 2, which makes the LED flash between the two. Plain code; audio thread.

#include "midi/LaunchpadInput.h"
#include "midi/LaunchpadProtocol.h"
#include "midi/LaunchpadShown.h"

#include <array>
#include <cstdint>

namespace talvek::lp
{
using LedValues = std::array<uint16_t, numLeds>;

// `a` over `b`: b shown, flashing to a.
constexpr uint16_t over(int a, int b) noexcept
{
    return uint16_t(b + 256 * a);
}

// Palette colour per drum lane (kick, hat, open, rim, snare, tom, zap, shaker); the next
// palette entry is the same hue dimmer.
constexpr std::array<int, 8> lpBeatCol { 9, 13, 17, 37, 45, 49, 57, 21 };
// Colour per launch mode (Loop, Bar, Beat, Now).
constexpr std::array<int, 4> launchCol { 2, 3, 10, 9 };

// Pad of step j (0..31) of the grid, eight to a row from the top; also the beat-lane view's.
constexpr int stepPad(int j) noexcept
{
    return (8 - j / 8) * 10 + j % 8 + 1;
}

// Bar height of a fader: rows 1..h lit, the head on row h + 1. The energy fader is bipolar,
// centred on row 4: three rows below its zero and four above.
int faderHeight(double normalised, bool bipolar) noexcept;

// Every LED's value for one frame (the LEDs that do not exist stay 0).
void ledValues(const LaunchpadShown& shown, const LaunchpadInputState& input, LedValues& out) noexcept;
} // namespace talvek::lp
