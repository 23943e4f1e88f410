// The audio thread flooding an output's queue while its sending thread drains it. Under
// ThreadSanitizer (scripts/sanitize.sh) an unsynchronised byte of the ring fails the run; in every
// build each buffer the queue took arrives whole and in order, and the ones it refused not at all.
#include "midi/QueuedMidiOutput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

using namespace talvek;

TEST(MidiSendConcurrency, ARingFloodAgainstTheDrain)
{
    constexpr int buffers = 20000;
    std::mutex m;
    std::vector<std::pair<int, int>> got; // (buffer, message) as delivered
    std::vector<bool> accepted(buffers, false);
    {
        QueuedMidiOutput out({ "flood", "1" }, [&](const juce::uint8* d, int size) {
            ASSERT_GE(size, 6);
            const int buffer = d[1] | (d[2] << 7) | (d[3] << 14);
            const std::lock_guard g(m);
            got.emplace_back(buffer, d[4]);
        }, [] { return 1.0e12; }); // every timed message is due at once
        std::thread audio([&] {
            juce::MidiBuffer b;
            b.ensureSize(4096);
            for (int i = 0; i < buffers; ++i)
            {
                b.clear();
                // One to eight SysEx messages of growing length, each naming its buffer and place.
                const int count = 1 + i % 8;
                for (int k = 0; k < count; ++k)
                {
                    juce::uint8 bytes[64] = { 0xF0, juce::uint8(i & 0x7F), juce::uint8((i >> 7) & 0x7F),
                                              juce::uint8((i >> 14) & 0x7F), juce::uint8(k) };
                    const int size = 6 + (i + k) % 50;
                    bytes[size - 1] = 0xF7;
                    b.addEvent(bytes, size, 0); // all due at once: they keep the order sent
                }
                // A refused buffer is mostly tried again a little later, so that most go through
                // while the drain reads; every fifth is tried once and may be dropped for good.
                const int attempts = i % 5 == 0 ? 1 : 20;
                for (int attempt = 0; attempt < attempts && !accepted[size_t(i)]; ++attempt)
                {
                    accepted[size_t(i)] = (i % 3 == 0) ? out.sendNow(b) : out.sendTimed(b, 0.0, 48000.0);
                    if (!accepted[size_t(i)])
                        std::this_thread::sleep_for(std::chrono::microseconds(50));
                }
            }
        });
        audio.join();
    } // the close sends what still waits
    std::vector<std::pair<int, int>> expected;
    for (int i = 0; i < buffers; ++i)
        if (accepted[size_t(i)])
            for (int k = 0; k < 1 + i % 8; ++k)
                expected.emplace_back(i, k);
    EXPECT_EQ(got, expected);
    const auto taken = std::count(accepted.begin(), accepted.end(), true);
    EXPECT_GT(taken, buffers / 10);
    EXPECT_LT(taken, buffers) << "nothing was refused: the flood did not fill the ring";
    std::printf("ring flood: %d of %d buffers taken\n", int(taken), buffers);
}
