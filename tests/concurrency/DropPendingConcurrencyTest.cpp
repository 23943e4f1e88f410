// Dropping what a queued output holds while its sending thread runs: the asker's drop and the
// thread's discard meet through the drop tickets only. Timed notes due far ahead never go out;
// a note sent after a drop does, and the thread keeps sending after every drop.
#include "midi/QueuedMidiOutput.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

using namespace talvek;

TEST(DropPendingConcurrency, DropsWhileTheSendingThreadRuns)
{
    std::mutex m;
    std::vector<int> got;
    const auto delivered = [&] {
        const std::lock_guard g(m);
        return got.size();
    };
    {
        QueuedMidiOutput out({ "x", "1" }, [&](const juce::uint8* d, int) {
            const std::lock_guard g(m);
            got.push_back(d[1]);
        }, [] { return 0.0; });
        juce::MidiBuffer ahead, marker;
        ahead.addEvent(juce::MidiMessage::noteOn(1, 1, juce::uint8(100)), 0);
        for (int round = 0; round < 300; ++round)
        {
            for (int i = 0; i < 8; ++i)
                out.sendTimed(ahead, 1.0e9, 48000.0);
            out.dropPending();
            marker.clear();
            marker.addEvent(juce::MidiMessage::noteOn(1, 2 + round % 100, juce::uint8(100)), 0);
            ASSERT_TRUE(out.sendNow(marker));
            // The next drop would take the marker too if it still waited: it is delivered first.
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (delivered() < size_t(round + 1) && std::chrono::steady_clock::now() < until)
                std::this_thread::yield();
        }
    }
    ASSERT_EQ(got.size(), 300u) << "a note due far ahead went out, or a marker was lost";
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_EQ(got[i], 2 + int(i % 100));
}
