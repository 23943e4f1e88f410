// The Launchpad's input ring between the MIDI input thread and the audio thread, what the audio
// thread does with each record, and which host messages are the device's.
#include "midi/LaunchpadInputRing.h"
#include "midi/LaunchpadProtocol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using namespace talvek::lp;

namespace
{
std::vector<uint8_t> bytesOf(std::initializer_list<int> list)
{
    return std::vector<uint8_t>(list.begin(), list.end());
}
} // namespace

TEST(LaunchpadInputRing, KeepsTwoHundredFiftyFiveInOrder)
{
    auto ring = std::make_unique<LaunchpadInputRing>();
    for (int i = 0; i < 256; ++i)
    {
        const uint8_t m[3] { 0x90, uint8_t(11 + i % 78), uint8_t(i % 128) };
        EXPECT_EQ(ring->push(m, 3), i < 255) << i; // the 256th in a row finds the ring full
    }
    EXPECT_EQ(ring->waiting(), 255u);
    LpInMessage m;
    for (int i = 0; i < 255; ++i)
    {
        ASSERT_TRUE(ring->pop(m));
        EXPECT_EQ(m.length, 3);
        EXPECT_EQ(m.bytes[1], 11 + i % 78);
        EXPECT_EQ(m.bytes[2], i % 128) << i;
    }
    EXPECT_FALSE(ring->pop(m));
    // Room again once read, across the wrap.
    const uint8_t cc[3] { 0xB0, 90, 127 };
    EXPECT_TRUE(ring->push(cc, 3));
    ASSERT_TRUE(ring->pop(m));
    EXPECT_EQ(m.bytes[1], 90);

    // Switched off: what waits is dropped.
    ring->push(cc, 3);
    ring->push(cc, 3);
    ring->discard();
    EXPECT_EQ(ring->waiting(), 0u);
    EXPECT_FALSE(ring->pop(m));
}

TEST(LaunchpadInputRing, RecordsAndTheirUse)
{
    LaunchpadInputRing ring;
    EXPECT_FALSE(ring.push(nullptr, 0)); // an empty message is not kept

    struct Row
    {
        std::vector<uint8_t> message;
        int storedLength;
        RecordUse use;
    };
    const Row rows[] = {
        { bytesOf({ 0x90, 11, 100 }), 3, RecordUse::control },
        { bytesOf({ 0xB0, 90, 0 }), 3, RecordUse::control },
        { bytesOf({ 0xD0, 5 }), 2, RecordUse::control },
        // The device's layout report, as the device sends it and with another byte 4.
        { bytesOf({ 0xF0, 0x00, 0x20, 0x29, 0x02, 0x0E, 0x00, 0x11, 0x00, 0x00, 0xF7 }), 11, RecordUse::layoutReport },
        { bytesOf({ 0xF0, 0x00, 0x20, 0x29, 0x7F, 0x0E, 0x00, 0x11 }), 8, RecordUse::layoutReport },
        { bytesOf({ 0xF0, 0x00, 0x20, 0x29, 0x02, 0x0E, 0x00, 0xF7 }), 8, RecordUse::ignore },
        { bytesOf({ 0xF0, 0x00, 0x20, 0x29, 0x02, 0x0E, 0x0E, 0x01, 0xF7 }), 9, RecordUse::ignore },
        { bytesOf({ 0xF0, 0x00, 0x20, 0x28, 0x02, 0x0E, 0x00, 0x11, 0xF7 }), 9, RecordUse::ignore },
        // 20 bytes: the first 11 are kept.
        { bytesOf({ 0xF0, 0x00, 0x20, 0x29, 0x02, 0x0E, 0x00, 0x11, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0xF7 }), 11,
          RecordUse::layoutReport },
    };
    for (const Row& r : rows)
    {
        ASSERT_TRUE(ring.push(r.message.data(), int(r.message.size())));
        LpInMessage m;
        ASSERT_TRUE(ring.pop(m));
        EXPECT_EQ(m.length, r.storedLength);
        EXPECT_TRUE(std::equal(m.bytes.begin(), m.bytes.begin() + m.length, r.message.begin()));
        EXPECT_EQ(recordUse(m), r.use) << int(r.message.size());
    }
    EXPECT_EQ(recordUse(LpInMessage {}), RecordUse::skip);
}

TEST(LaunchpadInputRing, FloodAgainstTheDrain)
{
    // One writer as fast as it can, one reader: every record arrives whole and in order, and a
    // full ring only ever drops (the writer counts what it got in).
    auto ring = std::make_unique<LaunchpadInputRing>();
    constexpr int total = 200000;
    std::atomic<int> accepted { 0 };
    std::atomic<bool> done { false };
    std::thread writer([&] {
        for (int i = 0; i < total; ++i)
        {
            const uint8_t m[11] { 0xF0, uint8_t(i & 0x7F), uint8_t((i >> 7) & 0x7F), uint8_t((i >> 14) & 0x7F),
                                  1, 2, 3, 4, 5, 6, uint8_t(i & 0x7F) };
            if (ring->push(m, 11))
                accepted.fetch_add(1);
        }
        done = true;
    });
    int received = 0, last = -1, broken = 0;
    LpInMessage m;
    while (!done.load() || ring->waiting() > 0)
        while (ring->pop(m))
        {
            const int i = m.bytes[1] | m.bytes[2] << 7 | m.bytes[3] << 14;
            broken += i <= last || m.length != 11 || m.bytes[10] != m.bytes[1];
            last = i;
            ++received;
        }
    writer.join();
    EXPECT_EQ(broken, 0); // out of order or torn
    EXPECT_EQ(received, accepted.load());
    EXPECT_GT(received, 0);
}

TEST(LaunchpadProtocol, HostMessagesOfTheDevice)
{
    struct Row
    {
        std::vector<uint8_t> message;
        bool device;
    };
    const Row rows[] = {
        { bytesOf({ 0x80, 11, 0 }), true },  { bytesOf({ 0x90, 11, 100 }), true },
        { bytesOf({ 0xA0, 11, 30 }), true }, { bytesOf({ 0xB0, 90, 127 }), true },
        { bytesOf({ 0xD0, 30 }), true },     { bytesOf({ 0x91, 11, 100 }), false },
        { bytesOf({ 0xB1, 90, 127 }), false }, { bytesOf({ 0xC0, 3 }), false },
        { bytesOf({ 0xE0, 0, 64 }), false }, { bytesOf({ 0xF8 }), false },
        { bytesOf({ 0xF0, 0x00, 0x20, 0x29, 0x02, 0x0E, 0xF7 }), true },
        { bytesOf({ 0xF0, 0x00, 0x20, 0x29, 0x02, 0x0E }), false }, // too short
        { bytesOf({ 0xF0, 0x00, 0x20, 0x29, 0x02, 0x0D, 0x00, 0xF7 }), false }, // another model
        { bytesOf({ 0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7, 0xF7 }), false },
        { {}, false },
    };
    for (const Row& r : rows)
        EXPECT_EQ(isLaunchpadHostMessage(r.message.data(), int(r.message.size())), r.device)
            << (r.message.empty() ? 0 : int(r.message[0])) << " " << r.message.size();
}

TEST(LaunchpadProtocol, ExistingLeds)
{
    // 8 below, 9 on the left (10..90), 8 on the right, 64 pads, 9 on top, 8 under the grid.
    EXPECT_EQ(existingLeds.front(), 1);
    EXPECT_EQ(existingLeds.back(), 108);
    EXPECT_TRUE(std::is_sorted(existingLeds.begin(), existingLeds.end()));
    for (int n : { 0, 9, 100, 109, 127 })
        EXPECT_FALSE(ledExists(n)) << n;
    for (int n : { 1, 8, 10, 19, 11, 88, 89, 90, 91, 99, 101, 108 })
        EXPECT_TRUE(ledExists(n)) << n;
    EXPECT_TRUE(isPad(11));
    EXPECT_FALSE(isPad(19));
    EXPECT_FALSE(isPad(90));
    EXPECT_FALSE(isPad(10));
}
