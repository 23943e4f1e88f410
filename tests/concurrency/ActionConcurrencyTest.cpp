// Presets from the page while step playback keeps landing them: with a one-step loop at the
// fastest tempo every sixteenth is a launch point, so the audio thread writes the pending knobs
// all the time the message thread reads them for the next preset. Under ThreadSanitizer
// (scripts/sanitize.sh) a read of the knobs outside the engine lock fails the run.
#include "support/AllocProbeScenes.h"
#include "state/JsonText.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace talvek::test;

TEST(ActionConcurrency, PresetsArriveWhileStepPlaybackLandsThem)
{
    TalvekProcessor proc;
    SceneHost host(proc, 48000.0, 64);
    proc.setPlayHead(nullptr); // the internal clock, at the page's tempo
    setParam(proc, "steps", 1);
    proc.handleAction(talvek::parseJson(R"({"op": "bpm", "value": 300})"));
    proc.sequencer.requestPlay(true);

    std::atomic<bool> done { false };
    std::atomic<int> landed { 0 };
    std::thread audio([&] {
        for (int b = 0; b < 1200; ++b)
        {
            host.proc.processBlock(host.buffer, host.midi);
            host.midi.clear();
            if (!proc.armedPending.load())
                landed.fetch_add(1);
        }
        done = true;
    });
    const juce::var preset = talvek::parseJson(R"({"op": "preset", "seed": 7, "p": {"density": 0.7, "cutoff": 0.4}})");
    for (int round = 0; !done.load() && round < 1000000; ++round)
    {
        proc.handleAction(preset);
        if (round % 16 == 0)
            proc.timerCallback(); // moves the landed knobs to the host and forgets them
        std::this_thread::yield();
    }
    audio.join();
    EXPECT_TRUE(proc.sequencer.isRunning());
    EXPECT_GT(landed.load(), 0);
}
