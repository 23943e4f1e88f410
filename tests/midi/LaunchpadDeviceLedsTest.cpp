// What the device shows after the bytes it was sent: hand-made messages (which ones address an
// LED, flashing on channel 2 and its end, the mode switches), and frames the instrument builds
// read back to the values they were built from.
#include "midi/LaunchpadDeviceLeds.h"
#include "midi/LaunchpadFrame.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

using namespace talvek;
using Bytes = std::vector<uint8_t>;

namespace
{
const Bytes programmer { 0xF0, 0x00, 0x20, 0x29, 0x02, 0x0E, 0x0E, 0x01, 0xF7 };
const Bytes live { 0xF0, 0x00, 0x20, 0x29, 0x02, 0x0E, 0x0E, 0x00, 0xF7 };
// It shares its first six bytes with the two switches above, so a match on those alone would take
// it for a mode change. The last case expects it to be refused.
const Bytes report { 0xF0, 0x00, 0x20, 0x29, 0x02, 0x0E, 0x00, 0x11, 0x00, 0x00, 0xF7 };

// Every LED the display was sent, with its value.
std::map<int, int> shown(const lp::DeviceLeds& d)
{
    // A map keeps an LED that was sent 0 apart from one that was never sent: the first has an
    // entry, the second has none.
    std::map<int, int> m;
    // The loop starts one below zero and ends at numLeds itself, so everSent() is also asked about
    // numbers just outside the range. An LED wrongly recorded there would show up as an extra
    // entry.
    for (int n = -1; n <= lp::numLeds; ++n)
        if (d.everSent(n))
            m[n] = d.value(n);
    return m;
}
} // namespace

TEST(LaunchpadDeviceLeds, WhichMessagesTheDisplayFollows)
{
    struct Case
    {
        const char* what;
        std::vector<Bytes> messages;
        // One entry per message, in the same order: what take() must return for it.
        std::vector<bool> taken;
        // A value holds the channel-1 colour plus 256 times the channel-2 colour: 10 and then 9
        // give 10 + 256 * 9 = 2314, and channel 2 alone with 1 gives 256.
        std::map<int, int> leds;
        // Cases that name no mode thereby check that their messages leave it unset.
        lp::DeviceMode mode = lp::DeviceMode::unset;
    };
    const Case cases[] = {
        { "a pad by note", { { 0x90, 11, 5 } }, { true }, { { 11, 5 } } },
        { "a button by controller", { { 0xB0, 91, 3 }, { 0xB0, 1, 2 }, { 0xB0, 108, 30 } }, { true, true, true },
          { { 1, 2 }, { 91, 3 }, { 108, 30 } } },
        { "flashing: channel 2 adds the second colour", { { 0x90, 44, 10 }, { 0x91, 44, 9 } }, { true, true },
          { { 44, 10 + 256 * 9 } } },
        { "a channel-1 message ends the flashing", { { 0xB0, 20, 2 }, { 0xB1, 20, 9 }, { 0xB0, 20, 3 } },
          { true, true, true }, { { 20, 3 } } },
        { "channel 2 alone", { { 0x91, 58, 1 } }, { true }, { { 58, 256 } } },
        { "channel 2 keeps the colour, then replaces its own", { { 0x90, 58, 10 }, { 0x91, 58, 1 }, { 0x91, 58, 9 } },
          { true, true, true }, { { 58, 10 + 256 * 9 } } },
        { "off is a value that was sent", { { 0x90, 11, 5 }, { 0x90, 11, 0 } }, { true, true }, { { 11, 0 } } },
        { "a note on a button, a controller on a pad", { { 0x90, 91, 3 }, { 0xB0, 11, 5 } }, { false, false }, {} },
        { "no such LED", { { 0xB0, 0, 1 }, { 0xB0, 9, 1 }, { 0xB0, 100, 1 }, { 0xB0, 109, 1 }, { 0x90, 19, 1 }, { 0x90, 89, 1 } },
          { false, false, false, false, false, false }, {} },
        { "other channels and kinds", { { 0x92, 11, 5 }, { 0xB2, 91, 3 }, { 0x80, 11, 0 }, { 0xA0, 11, 5 }, { 0xC0, 5 } },
          { false, false, false, false, false }, {} },
        { "data bytes above 127, short and long messages", { { 0x90, 11, 0x85 }, { 0xB0, 0x8B, 1 }, { 0x90, 11 }, { 0x90, 11, 5, 1 } },
          { false, false, false, false }, {} },
        { "programmer mode", { programmer }, { true }, {}, lp::DeviceMode::programmer },
        { "live mode follows the last switch", { programmer, { 0x90, 11, 5 }, live }, { true, true, true }, { { 11, 5 } },
          lp::DeviceMode::live },
        { "back to programmer mode", { live, programmer }, { true, true }, {}, lp::DeviceMode::programmer },
        { "a layout report or a cut-off switch is no mode",
          { report, Bytes(programmer.begin(), programmer.end() - 1), { 0xF0, 0x00, 0x20, 0x29, 0x02, 0x0D, 0x0E, 0x01, 0xF7 } },
          { false, false, false }, {} },
    };
    for (const Case& c : cases)
    {
        // Each case starts from a fresh display, so no LED or mode carries over from the one
        // before.
        lp::DeviceLeds d;
        // The loop below indexes taken by message number, so a shorter list has to stop the test
        // here.
        ASSERT_EQ(c.messages.size(), c.taken.size()) << c.what;
        for (size_t i = 0; i < c.messages.size(); ++i)
            EXPECT_EQ(d.take(c.messages[i].data(), int(c.messages[i].size())), c.taken[i]) << c.what << ", message " << i;
        // Compared once all messages are in, so a refused message must also have left no LED
        // behind.
        EXPECT_EQ(shown(d), c.leds) << c.what;
        EXPECT_EQ(d.mode(), c.mode) << c.what;
    }
    lp::DeviceLeds d;
    EXPECT_FALSE(d.take(nullptr, 0));
    EXPECT_STREQ(lp::deviceModeName(lp::DeviceMode::unset), "unset");
    EXPECT_STREQ(lp::deviceModeName(lp::DeviceMode::programmer), "programmer");
    EXPECT_STREQ(lp::deviceModeName(lp::DeviceMode::live), "live");
}

// The instrument's frames, read back message by message: after each, the device shows exactly
// the values the frame was built from, in programmer mode; the darkening frame leaves every LED
// off in live mode.
TEST(LaunchpadDeviceLeds, FramesReadBackToTheirValues)
{
    // The fixed seed gives the same rounds on every run, so a reported round and LED can be
    // reproduced.
    std::mt19937 random(7);
    lp::LedFrame frame;
    lp::FrameBytes out;
    lp::DeviceLeds d;
    // ASSERT_TRUE returns from this lambda only: after a refused message the rest of the frame is
    // skipped, but the test itself goes on with its own checks.
    const auto feed = [&] {
        for (int i = 0; i < out.messages(); ++i)
            ASSERT_TRUE(d.take(out.message(i), out.messageSize(i))) << "message " << i;
    };
    // Values, frame and display all live through the rounds, so an LED not picked in a round must
    // still show its earlier value.
    lp::LedValues values {};
    for (int round = 0; round < 50; ++round)
    {
        // Some LEDs change each round: plain colours, flashing pairs, off.
        for (const auto n : lp::existingLeds)
            if (random() % 4 == 0)
            {
                // Both colours stay within 0 to 127, so the largest value is 127 + 256 * 127 =
                // 32639, which fits uint16_t. About two in three picks get no second colour.
                const int b = int(random() % 128), a = random() % 3 == 0 ? int(random() % 128) : 0;
                values[n] = uint16_t(b + 256 * a);
            }
        // The flag is true in round 20 only, and the read-back must match there as in the other
        // rounds.
        frame.enabled(values, round == 20, out);
        feed();
        EXPECT_EQ(d.mode(), lp::DeviceMode::programmer);
        for (const auto n : lp::existingLeds)
            ASSERT_EQ(d.value(n), values[n]) << "round " << round << ", LED " << int(n);
    }
    ASSERT_TRUE(frame.disabled(out));
    feed();
    EXPECT_EQ(d.mode(), lp::DeviceMode::live);
    for (const auto n : lp::existingLeds)
    {
        // Asked along with the value, so that 0 counts as an off that was sent and not as an LED
        // never addressed.
        EXPECT_TRUE(d.everSent(n));
        EXPECT_EQ(d.value(n), 0) << int(n);
    }
}
