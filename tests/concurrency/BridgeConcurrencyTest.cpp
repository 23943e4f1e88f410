// The plug-in window's bridge while the audio thread renders with the host automating: the
// editor's ticks read the published levels, the parameters and the engine view, and the page's
// events set parameters, gestures, the UI store, actions and MIDI learn, all as the audio thread
// plays, automates and learns. Under ThreadSanitizer (scripts/sanitize.sh) an unsynchronised
// read or write on either side fails the run.
#include "editor/RecordingEmitter.h"
#include "editor/RecordingLauncher.h"
#include "editor/TalvekEditor.h"
#include "state/JsonText.h"
#include "support/AllocProbeScenes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>

using namespace talvek::test;

TEST(BridgeConcurrency, TicksAndPageEventsWhileTheAudioThreadRenders)
{
    TalvekProcessor proc;
    proc.stopTimer(); // this thread runs its ticks, between the editor's
    SceneHost host(proc, 48000.0, 128);
    everythingOn(proc);
    setParam(proc, "steps", 4); // short loops: the step and the pattern view move often
    proc.sequencer.requestPlay(true);
    auto* automated = dynamic_cast<juce::RangedAudioParameter*>(proc.parameters.getParameter("cutoff"));
    ASSERT_NE(automated, nullptr);

    std::map<juce::String, int> sent;
    talvek::RecordingEmitter page;
    page.sink = [&sent](const juce::String& name, const juce::var&) { ++sent[name]; };
    TalvekEditor editor(proc, page);
    editor.setLauncher(std::make_unique<talvek::RecordingLauncher>());

    // Both sides run until each has done its share: the audio thread at least 3000 blocks, the
    // message thread every event several times, however a loaded machine schedules the two.
    std::atomic<int> blocks { 0 };
    std::atomic<bool> stop { false };
    std::thread audio([&] {
        juce::Random rng(20951);
        for (int b = 0; !stop.load(); ++b)
        {
            automate(*automated, rng.nextFloat());
            host.midi.clear();
            // A controller now and then: it lands on a learn the page may just have asked for.
            if (b % 50 == 0)
                host.midi.addEvent(juce::MidiMessage::controllerEvent(1, 20 + (b / 50) % 8, b % 128), 0);
            proc.processBlock(host.buffer, host.midi);
            host.head.advance(host.block);
            blocks.store(b + 1);
        }
    });

    const char* const events[][2] = {
        { "param", R"({"id": "density", "value": 0.3})" },
        { "gesture", R"({"id": "reso", "on": true})" },
        { "param", R"({"id": "reso", "value": 0.7})" },
        { "gesture", R"({"id": "reso", "on": false})" },
        { "store", R"({"key": "talv.acid2", "value": "1"})" },
        { "action", R"({"op": "mutate"})" },
        { "learn", R"({"op": "target", "target": "k:density"})" },
        { "window", R"({"op": "size", "view": "midi"})" },
        { "action", R"({"op": "regen"})" },
        { "learn", R"({"op": "clear", "target": "k:density"})" },
        { "store", R"({"key": "talv.acid2", "value": "0"})" },
        { "window", R"({"op": "size", "view": "full"})" },
    };
    std::vector<std::pair<juce::String, juce::var>> payloads;
    for (const auto& e : events)
        payloads.emplace_back(e[0], talvek::parseJson(e[1]));

    const int minRounds = 4 * int(payloads.size());
    int rounds = 0;
    for (; blocks.load() < 3000 || rounds < minRounds; ++rounds)
    {
        const auto& [name, payload] = payloads[size_t(rounds) % payloads.size()];
        EXPECT_TRUE(editor.handlePageEvent(name, payload));
        proc.timerCallback();
        editor.timerCallback();
        if (rounds % 64 == 0)
            editor.changeListenerCallback(nullptr); // a state load's whole picture again
        std::this_thread::yield();
    }
    stop = true;
    audio.join();
    EXPECT_GT(sent["engine"], 0);
    EXPECT_GT(sent["param"], 0) << "the host's automation reaches the page";
    EXPECT_GT(sent["state"], 0);
}
