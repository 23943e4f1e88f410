// The threads of a live instrument at once: an audio thread rendering blocks (with automation and
// MIDI input) while the message thread runs the 60 Hz timer, engine commands, slot commands,
// every action the page sends, state save and load, project save and load and the page's
// engine view (built as its timer builds it), and a host thread sets parameters with gestures.
// Under ThreadSanitizer (scripts/sanitize.sh) any unsynchronised access fails the run; in
// other builds it checks that the output stays finite and bounded while all of it happens.
#include "support/AllocProbeScenes.h"
#include "support/PageActions.h"
#include "support/TempDir.h"
#include "state/JsonText.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

using namespace talvek::test;

namespace
{
// Counts that keep the run to a few seconds under ThreadSanitizer's slowdown.
constexpr int audioBlocks = 1500;
constexpr int messageRounds = 150;

struct Shared
{
    std::atomic<bool> audioDone { false };
    std::atomic<int> nonFinite { 0 };
    std::atomic<int> blocks { 0 };
    std::atomic<float> peak { 0.0f };
};

void audioThread(SceneHost& host, Shared& shared)
{
    juce::Random rng(7);
    auto& params = host.proc.getParameters();
    for (int b = 0; b < audioBlocks; ++b)
    {
        host.midi.clear();
        if (b % 16 == 0)
            host.midi.addEvent(juce::MidiMessage::noteOn(1, 40 + b % 24, juce::uint8(90)), 0);
        if (b % 16 == 8)
            host.midi.addEvent(juce::MidiMessage::noteOff(1, 40 + (b - 8) % 24), 3);
        // Host automation arrives on the audio thread.
        if (auto* p = dynamic_cast<juce::RangedAudioParameter*>(params[rng.nextInt(params.size())]))
            if (p->getParameterID() != "clockMode" && p->getParameterID() != "sound")
                p->setValue(rng.nextFloat());
        host.proc.processBlock(host.buffer, host.midi);
        host.head.advance(host.block);
        for (int c = 0; c < host.buffer.getNumChannels(); ++c)
            for (int i = 0; i < host.buffer.getNumSamples(); ++i)
            {
                const float x = host.buffer.getSample(c, i);
                if (!std::isfinite(x))
                    shared.nonFinite.fetch_add(1);
                else if (std::abs(x) > shared.peak.load())
                    shared.peak.store(std::abs(x));
            }
        shared.blocks.fetch_add(1);
    }
    shared.audioDone = true;
}

void hostThread(TalvekProcessor& proc, const Shared& shared)
{
    // A host's own thread playing automation lanes, as a host's wrapper does: the value set and
    // the parameter's listeners told. Change gestures are the plug-in's word to the host (its
    // timer's knob publish makes them on the message thread); a host never opens one itself.
    juce::Random rng(11);
    const char* ids[] = { "density", "cutoff", "reso", "fb", "verb", "sway", "energy", "xfade", "beatKickDens" };
    while (!shared.audioDone.load())
        for (const char* id : ids)
            if (auto* p = proc.parameters.getParameter(id))
            {
                const float v = rng.nextFloat();
                p->setValue(v);
                p->sendValueChangedMessageToListeners(v);
                std::this_thread::yield();
            }
}
} // namespace

TEST(Concurrency, AudioRendersWhileTheMessageThreadWorks)
{
    TalvekProcessor proc;
    SceneHost host(proc, 48000.0, 128);
    everythingOn(proc);
    for (int slot = 0; slot < 3; ++slot)
    {
        proc.doAction(actRegen);
        proc.doSlot(slot, TalvekProcessor::slotSave);
    }
    setParam(proc, "morph", 1);
    const TempDir home; // the usage statistics switch writes its file here, not in the user's folder
    proc.dataFolder = home.file("TALVEK");
    std::vector<juce::var> actions;
    for (const char* a : pageActions)
        if (juce::String(a) != R"({"op": "play"})") // the scene's own play toggles keep it running
            actions.push_back(talvek::parseJson(a));

    Shared shared;
    std::thread audio([&] { audioThread(host, shared); });
    std::thread hostParams([&] { hostThread(proc, shared); });

    // The message thread: timer ticks, engine and slot commands, state and project save and load.
    juce::Random rng(5);
    juce::MemoryBlock saved;
    proc.getStateInformation(saved);
    for (int round = 0; round < messageRounds || !shared.audioDone.load(); ++round)
    {
        proc.timerCallback();
        const int a = 1 + rng.nextInt(numEngineActions - 1); // play excepted
        proc.doAction(a);
        proc.doSlot(rng.nextInt(4), TalvekProcessor::SlotMode(rng.nextInt(4)));
        // Every page action in turn, a few each round.
        for (int k = 0; k < 3; ++k)
            proc.handleAction(actions[size_t(round * 3 + k) % actions.size()]);
        if (!juce::JSON::toString(proc.getEngineView(), true).startsWith("{\"stats\""))
            ADD_FAILURE() << "the engine view's text";
        if (round % 10 == 0)
        {
            juce::MemoryBlock now;
            proc.getStateInformation(now);
            const auto& chunk = round % 20 == 0 ? saved : now;
            proc.setStateInformation(chunk.getData(), int(chunk.getSize()));
        }
        if (round % 25 == 5)
            proc.loadProject(proc.getProject()); // a project file saved and opened again
        if (round % 50 == 0)
            proc.doAction(actPlay); // stop and start the internal transport
        if (round >= messageRounds * 50)
            break; // the audio thread is stuck: fail below rather than hang
        std::this_thread::yield();
    }
    audio.join();
    hostParams.join();

    EXPECT_EQ(shared.blocks.load(), audioBlocks);
    EXPECT_EQ(shared.nonFinite.load(), 0);
    EXPECT_LE(shared.peak.load(), 1.0f);
}
