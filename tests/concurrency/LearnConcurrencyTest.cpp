// MIDI learn with the audio thread capturing while the message thread arms, times out and
// commits: knob values commit on the audio thread, lone encoder values wait for the timer's
// timeout, and the two race for the same learn. Every learn must end in exactly one binding,
// never none and never two. Under ThreadSanitizer (scripts/sanitize.sh) an unsynchronised read
// or write on either side fails the run.
#include "midi/LearnValues.h"
#include "support/AllocProbeScenes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace talvek::test;

TEST(LearnConcurrency, EveryLearnEndsInExactlyOneBinding)
{
    TalvekProcessor proc;
    proc.stopTimer(); // this thread is the message thread
    SceneHost host(proc, 48000.0, 64);
    std::atomic<juce::uint32> clock { 1000 };
    proc.msClock = [&clock] { return clock.load(); };

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::thread audio([&] {
        juce::Random rng(7);
        for (int b = 0; !stop.load(); ++b)
        {
            host.midi.clear();
            // Mostly quiet; now and then one controller of four, sending an encoder's value (which
            // waits) or a knob's (which binds at once), sometimes twice in a row.
            const int roll = rng.nextInt(10);
            if (roll < 3)
            {
                const int number = 20 + rng.nextInt(4);
                const int value = roll == 0 ? 16 + rng.nextInt(33) : (rng.nextBool() ? 1 + rng.nextInt(15) : 113 + rng.nextInt(15));
                host.midi.addEvent(juce::MidiMessage::controllerEvent(1, number, value), 0);
                if (rng.nextInt(4) == 0)
                    host.midi.addEvent(juce::MidiMessage::controllerEvent(1, number, value), 1);
            }
            proc.processBlock(host.buffer, host.midi);
            blocks.store(b + 1);
        }
    });

    const char* const targets[] = { "k:density", "k:color", "k:trigger", "a:mutate", "s:1" };
    constexpr int learns = 500;
    for (int i = 0; i < learns; ++i)
    {
        const juce::String target = targets[i % 5];
        const int code = proc.targetCode(target);
        const int counter = proc.mapState.learnCounter.load();
        proc.learnEvent("target", target);
        // 40 ms of the clock a tick: a lone encoder value times out within eight ticks.
        for (int tick = 0; proc.mapState.learnCounter.load() == counter; ++tick)
        {
            ASSERT_LT(tick, 1000000) << "learn " << i << " never completed";
            clock.fetch_add(40);
            proc.timerCallback();
            std::this_thread::yield();
        }
        // Nothing else arrives for it, however long the audio thread goes on.
        const int blocksThen = blocks.load();
        for (int tick = 0; tick < 20 || blocks.load() < blocksThen + 20; ++tick)
        {
            clock.fetch_add(40);
            proc.timerCallback();
            std::this_thread::yield();
        }
        EXPECT_EQ(proc.mapState.learnCounter.load(), counter + 1) << "learn " << i;
        EXPECT_EQ(proc.learn.learnTarget.load(), -1) << "learn " << i;
        int bound = 0;
        for (const auto& entry : proc.mapState.midiMap)
            if (const int c = entry.load(); c >= 0 && talvek::mapCodeTarget(c) == code)
                ++bound;
        EXPECT_EQ(bound, 1) << "learn " << i << " of " << target;
        EXPECT_TRUE(proc.mapState.lastLearned.startsWith(target + "|")) << proc.mapState.lastLearned;
    }
    stop = true;
    audio.join();
}
