// Instances made and destroyed on a host's own thread while the message thread runs their timers,
// as an LV2 host does when it re-instantiates a plug-in around a state restore. The teardown must
// wait for the message thread, so that no timer callback (the instance's 60 Hz housekeeping, its
// parameter tree's flush) runs on freed members. Under ThreadSanitizer any overlap fails the run;
// in other builds an overlap shows as a crash now and then.
#include "processor/TalvekProcessor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

TEST(Teardown, InstancesDestroyedOffTheMessageThreadWhileTheirTimersRun)
{
    constexpr int rounds = 60;
    std::atomic<int> finished { 0 };
    std::thread host([&] {
        for (int round = 0; round < rounds; ++round)
        {
            auto proc = std::make_unique<TalvekProcessor>();
            proc->prepareToPlay(48000.0, 256);
            // Changed values keep the parameter tree's flush busy on the message thread.
            juce::Random rng(round);
            for (auto* p : proc->getParameters())
                p->setValue(rng.nextFloat());
            std::this_thread::sleep_for(std::chrono::microseconds(200 * (round % 13)));
            proc.reset();
            ++finished;
        }
        juce::MessageManager::getInstance()->stopDispatchLoop();
    });
    juce::MessageManager::getInstance()->runDispatchLoop();
    host.join();
    EXPECT_EQ(finished.load(), rounds);
}
