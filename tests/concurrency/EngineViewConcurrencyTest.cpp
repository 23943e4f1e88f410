// The standalone app's engine view while its audio thread follows an incoming MIDI clock that
// starts and stops, with the root sequence stepping: the view reads whether the clock runs and
// where the root sequence stands while the audio thread changes both. Under ThreadSanitizer
// (scripts/sanitize.sh) an unsynchronised read fails the run.
#include "support/AllocProbeScenes.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

using namespace talvek::test;

TEST(EngineViewConcurrency, TheStandaloneViewWhileTheClockStartsAndStops)
{
    std::unique_ptr<TalvekProcessor> proc;
    {
        const ScopedWrapperType standalone(juce::AudioProcessor::wrapperType_Standalone);
        proc = std::make_unique<TalvekProcessor>();
    }
    proc->stopTimer();
    SceneHost host(*proc, 48000.0, 128);
    setParam(*proc, "clockMode", 1); // follow the incoming clock
    setParam(*proc, "rootSeqOn", 1);
    proc->setRootSeq(juce::JSON::parse("[0, 5, 7, -1, -1, -1, -1, -1]"));
    proc->sequencer.requestPlay(true);

    std::atomic<bool> done { false };
    std::thread audio([&] {
        // 24 ticks a quarter note at 120 BPM: a tick every 1000 samples.
        juce::int64 nextTick = 0, time = 0;
        for (int b = 0; b < 4000; ++b)
        {
            host.midi.clear();
            // A start or a stop in most blocks, so the view often reads while one lands; runs of
            // ticks between them step the pattern and the root sequence.
            if (b % 40 < 30 ? b % 3 == 0 : b % 2 == 0)
                host.midi.addEvent(b % 40 < 30 ? juce::MidiMessage::midiStart() : juce::MidiMessage::midiStop(), 0);
            for (; nextTick < time + host.block; nextTick += 1000)
                host.midi.addEvent(juce::MidiMessage::midiClock(), int(nextTick - time));
            proc->processBlock(host.buffer, host.midi);
            time += host.block;
        }
        done = true;
    });
    int views = 0, running = 0;
    while (!done.load())
    {
        const juce::var v = proc->getEngineView();
        running += bool(v["extRun"]) ? 1 : 0;
        ++views;
        std::this_thread::yield();
    }
    audio.join();
    EXPECT_GT(views, 0);
    EXPECT_TRUE(bool(proc->getEngineView()["hostSync"]) == false);
}
