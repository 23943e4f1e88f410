// The Launchpad's LED frame as bytes: the set-up order, a still display that sends nothing, the
// changed LEDs alone, flashing on channel 2, the darkening frame once.
#include "LaunchpadTestSupport.h"

#include <gtest/gtest.h>

using namespace talvek;
using lptest::hex;
using lp::over;

namespace
{
constexpr const char* programmer = "F0 00 20 29 02 0E 0E 01 F7";
constexpr const char* live = "F0 00 20 29 02 0E 0E 00 F7";

// The message at position i of a frame.
std::string messageAt(const lp::FrameBytes& f, int i)
{
    lp::FrameBytes one;
    one.add(f.message(i), f.messageSize(i));
    return hex(one);
}
} // namespace

TEST(LaunchpadFrame, EncodingOfOneLed)
{
    struct Row
    {
        int led;
        uint16_t value;
        const char* bytes;
    };
    const Row rows[] = {
        { 1, 2, "B0 01 02" },                      // bottom row: controllers
        { 10, 3, "B0 0A 03" },                     // left column
        { 19, 9, "B0 13 09" },                     // right column
        { 11, 5, "90 0B 05" },                     // pads: notes
        { 88, 127, "90 58 7F" },
        { 58, over(1, 10), "90 3A 0A | 91 3A 01" }, // flashing: the second colour on channel 2
        { 20, over(9, 2), "B0 14 02 | B1 14 09" },
        { 99, 1, "B0 63 01" },                     // top row
        { 108, 30, "B0 6C 1E" },                   // under the grid
        { 101, 0x1FF, "B0 65 7F | B1 65 01" },     // colours are 7 bits
    };
    for (const Row& r : rows)
    {
        lp::LedFrame frame;
        lp::FrameBytes out;
        lp::LedValues zero {};
        frame.enabled(zero, false, out);
        lp::LedValues v {};
        v[std::size_t(r.led)] = r.value;
        frame.enabled(v, false, out);
        EXPECT_EQ(hex(out), r.bytes) << r.led;
    }
}

TEST(LaunchpadFrame, SetUpThenOnlyWhatChanged)
{
    lp::LedFrame frame;
    lp::FrameBytes out;
    lp::LedValues v {};
    v[1] = 2;
    v[81] = over(9, 10);
    v[127] = 5; // no such LED: never sent

    // The first frame sets the device up, then sends every LED in ascending order.
    EXPECT_FALSE(frame.initialised());
    EXPECT_TRUE(frame.enabled(v, false, out));
    EXPECT_TRUE(frame.initialised());
    ASSERT_EQ(out.messages(), 1 + lp::numExistingLeds + 1);
    EXPECT_EQ(messageAt(out, 0), programmer);
    EXPECT_EQ(messageAt(out, 1), "B0 01 02");
    EXPECT_EQ(messageAt(out, 2), "B0 02 00");
    EXPECT_EQ(messageAt(out, 9), "B0 0A 00");  // after 1..8 comes 10
    EXPECT_EQ(messageAt(out, 10), "90 0B 00"); // then pad 11
    int n81 = 0;
    for (int i = 0; i < out.messages(); ++i)
        if (out.messageSize(i) == 3 && out.message(i)[1] == 81)
            ++n81;
    EXPECT_EQ(n81, 2);
    EXPECT_EQ(messageAt(out, out.messages() - 1), "B0 6C 00");
    EXPECT_EQ(out.size(), 9 + 3 * (lp::numExistingLeds + 1));

    // Nothing changed: nothing sent.
    EXPECT_FALSE(frame.enabled(v, false, out));
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(out.size(), 0);

    // One LED changed: that LED alone. From flashing to steady takes one channel-1 message.
    v[81] = 3;
    v[20] = over(9, 2);
    frame.enabled(v, false, out);
    EXPECT_EQ(hex(out), "B0 14 02 | B1 14 09 | 90 51 03");
    frame.enabled(v, false, out);
    EXPECT_TRUE(out.empty());

    // A re-initialisation request sets up again and redraws; a transport start only redraws.
    EXPECT_TRUE(frame.enabled(v, true, out));
    EXPECT_EQ(messageAt(out, 0), programmer);
    EXPECT_EQ(out.messages(), 1 + lp::numExistingLeds + 1);
    frame.resendAll();
    EXPECT_FALSE(frame.enabled(v, false, out));
    EXPECT_EQ(messageAt(out, 0), "B0 01 02");
    EXPECT_EQ(out.messages(), lp::numExistingLeds + 1);
}

TEST(LaunchpadFrame, DarkeningFrameOnce)
{
    lp::LedFrame frame;
    lp::FrameBytes out;
    // Never set up: nothing to darken.
    EXPECT_FALSE(frame.disabled(out));
    EXPECT_TRUE(out.empty());

    lp::LedValues v {};
    v[90] = over(3, 1);
    frame.enabled(v, false, out);
    EXPECT_TRUE(frame.disabled(out));
    EXPECT_FALSE(frame.initialised());
    ASSERT_EQ(out.messages(), lp::numExistingLeds + 1);
    for (int i = 0; i < lp::numExistingLeds; ++i)
    {
        const uint8_t n = lp::existingLeds[std::size_t(i)];
        EXPECT_EQ(out.message(i)[0], lp::isPad(n) ? 0x90 : 0xB0);
        EXPECT_EQ(out.message(i)[1], n);
        EXPECT_EQ(out.message(i)[2], 0);
    }
    EXPECT_EQ(messageAt(out, lp::numExistingLeds), live);

    // Once: the next disabled frame sends nothing; switched on again, the device is set up anew.
    EXPECT_FALSE(frame.disabled(out));
    EXPECT_TRUE(out.empty());
    frame.enabled(v, false, out);
    EXPECT_EQ(messageAt(out, 0), programmer);
    EXPECT_EQ(out.messages(), 1 + lp::numExistingLeds + 1);

    // A device that went away is set up again on the next frame.
    frame.forget();
    frame.enabled(v, false, out);
    EXPECT_EQ(messageAt(out, 0), programmer);
}

TEST(LaunchpadFrame, FromSnapshotToBytes)
{
    // A still snapshot through colours and frame: after the first frame nothing more goes out,
    // until the snapshot changes.
    lp::LaunchpadShown shown;
    lp::LaunchpadInputState input;
    lp::LedFrame frame;
    lp::LedValues v {};
    lp::FrameBytes out;
    lp::ledValues(shown, input, v);
    frame.enabled(v, false, out);
    EXPECT_FALSE(out.empty());
    lp::ledValues(shown, input, v);
    frame.enabled(v, false, out);
    EXPECT_TRUE(out.empty());
    shown.playRequest = true; // play requested, not yet running: 9 over 2
    lp::ledValues(shown, input, v);
    frame.enabled(v, false, out);
    EXPECT_EQ(hex(out), "B0 14 02 | B1 14 09");
}
