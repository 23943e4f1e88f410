/*
 * Replays sent messages into a table of LED values and a mode. take() tries the two mode switches
 * first, by exact bytes. What is left must be a three-byte message, whose number selects the LED
 * and decides which status may address it.
 */
#include "midi/LaunchpadDeviceLeds.h"

#include <algorithm>

namespace talvek::lp
{
const char* deviceModeName(DeviceMode m) noexcept
{
    switch (m)
    {
        case DeviceMode::programmer: return "programmer";
        case DeviceMode::live: return "live";
        case DeviceMode::unset: break;
    }
    return "unset";
}

namespace
{
template <std::size_t n>
bool is(const std::array<uint8_t, n>& message, const uint8_t* data, int size) noexcept
{
    // The length test comes first, so std::equal cannot read past data.
    return size == int(n) && std::equal(message.begin(), message.end(), data);
}
} // namespace

bool DeviceLeds::take(const uint8_t* data, int size) noexcept
{
    if (data == nullptr || size <= 0)
        return false;
    if (is(programmerMode, data, size) || is(liveMode, data, size))
    {
        deviceMode = is(programmerMode, data, size) ? DeviceMode::programmer : DeviceMode::live;
        return true;
    }
    if (size != 3 || data[1] > 0x7F || data[2] > 0x7F)
        return false;
    const int type = data[0] & 0xF0, channel = data[0] & 0x0F, n = data[1];
    // Pads are addressed by notes, every other LED by a controller of its number.
    const bool addressed = (type == 0x90 && isPad(n)) || (type == 0xB0 && ledExists(n) && !isPad(n));
    if (!addressed || channel > 1)
        return false;
    auto& v = values[std::size_t(n)];
    // Colour 5, then 3 on channel 2, gives 5 + 3 * 256 = 773; a new channel-1 colour 7 leaves 7.
    v = channel == 0 ? uint16_t(data[2]) : uint16_t((v & 0xFF) | (data[2] << 8));
    sent[std::size_t(n)] = true;
    return true;
}
} // namespace talvek::lp
