// The standalone app's input filter decides on the MIDI input thread while the page changes the
// masks and a state load swaps the whole lists on the message thread. Under ThreadSanitizer
// (scripts/sanitize.sh) a read of the lists outside the input filter lock fails the run.
#include "midi/InputFilter.h"
#include "processor/InFilter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
struct CountingPlayer : juce::MidiInputCallback
{
    std::atomic<int> heard { 0 };
    void handleIncomingMidiMessage(juce::MidiInput*, const juce::MidiMessage&) override { heard.fetch_add(1); }
};

class NoInputs final : public TalvekProcessor::InFilter::Inputs
{
public:
    void add(juce::MidiInputCallback&) override {}
    void remove(juce::MidiInputCallback&) override {}
};
} // namespace

TEST(InFilterConcurrency, MasksChangeWhileTheInputThreadFilters)
{
    TalvekProcessor proc;
    CountingPlayer player;
    TalvekProcessor::InFilter filter(proc.portSettings, std::make_unique<NoInputs>(), player);
    // "Pads" keeps nothing throughout: a third of the messages never reach the player.
    auto loadSetup = [&](int keysMask) {
        talvek::MidiSetup setup;
        setup.inputNames = { "Pads", "Keys" };
        setup.inputMasks = { 0, keysMask };
        proc.applyMidiSetup(setup);
    };
    loadSetup(7);

    std::atomic<bool> done { false };
    std::thread input([&] {
        const juce::String names[] = { "Keys", "Pads", "Input 7" };
        const juce::MidiMessage messages[] = { juce::MidiMessage::noteOn(1, 60, juce::uint8(100)),
                                               juce::MidiMessage::controllerEvent(1, 1, 64),
                                               juce::MidiMessage::midiClock() };
        for (int i = 0; i < 200000; ++i)
            filter.forward(names[i % 3], nullptr, messages[(i / 3) % 3]);
        done = true;
    });
    for (int round = 0; !done.load() && round < 1000000; ++round)
    {
        proc.setInputFilter("Input " + juce::String(round % 16), round % 8);
        proc.setInputFilter("Keys", round % 7);
        if (round % 32 == 0)
            loadSetup(round % 7);
        std::this_thread::yield();
    }
    input.join();
    EXPECT_GT(player.heard.load(), 0);
    EXPECT_LE(player.heard.load(), 200000 / 3 * 2 + 1);
}
