/*
 * Builds one LED frame by comparing the wanted values with lpLedCache. The cache is updated as
 * messages are built, before anyone knows whether they arrive. last records the kind of frame, so
 * that lost() can undo that assumption when a send fails.
 */
#include "midi/LaunchpadFrame.h"

#include <cstring>

namespace talvek::lp
{
void FrameBytes::add(const uint8_t* m, int n) noexcept
{
    // A message that does not fit is dropped whole, so ends still marks complete messages.
    if (n <= 0 || numBytes + n > maxBytes || numMessages >= maxMessages)
        return;
    std::memcpy(bytes.data() + numBytes, m, std::size_t(n));
    numBytes += n;
    ends[std::size_t(numMessages++)] = uint16_t(numBytes);
}

void addLedMessage(FrameBytes& out, int n, int colour, int channel) noexcept
{
    const uint8_t status = uint8_t((isPad(n) ? 0x90 : 0xB0) | (channel - 1));
    const uint8_t m[3] { status, uint8_t(n & 0x7F), uint8_t(colour & 0x7F) };
    out.add(m, 3);
}

bool LedFrame::enabled(const LedValues& values, bool setUp, FrameBytes& out) noexcept
{
    out.clear();
    const bool setsUp = setUp || !initialised();
    if (setsUp)
    {
        out.add(programmerMode);
        resendAll();
        setInitialised(true);
    }
    last = setsUp ? Last::setUp : Last::update;
    for (const uint8_t n : existingLeds)
    {
        const uint16_t v = values[n];
        if (v == lpLedCache[n])
            continue;
        // Channel 1 goes first because it ends the flashing: 773 goes out as colour 5, then 3 on
        // channel 2.
        addLedMessage(out, n, v & 0xFF, 1);
        if (v > 255)
            addLedMessage(out, n, v >> 8, 2);
        lpLedCache[n] = v;
    }
    return setsUp;
}

bool LedFrame::disabled(FrameBytes& out) noexcept
{
    out.clear();
    if (!initialised())
    {
        last = Last::none;
        return false;
    }
    for (const uint8_t n : existingLeds)
        addLedMessage(out, n, 0, 1);
    out.add(liveMode);
    setInitialised(false);
    last = Last::dark;
    return true;
}

void LedFrame::lost() noexcept
{
    switch (last)
    {
    case Last::update: resendAll(); break;
    case Last::setUp: setInitialised(false); break; // the next frame sets up and draws everything
    case Last::dark: setInitialised(true); break;   // still lit: the next disabled frame darkens it
    case Last::none: break;
    }
    // Cleared so that a second call for the same frame does nothing.
    last = Last::none;
}
} // namespace talvek::lp
