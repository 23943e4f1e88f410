// The input filter's work on the MIDI input thread (the decision under inFilterLock and the
// hand-over to the player) allocates, frees and blocks on nothing, whether the message passes
// or is dropped, from a named input or from one without an entry.
#include "midi/InputFilter.h"
#include "processor/InFilter.h"
#include "support/AllocProbe.h"

#include <gtest/gtest.h>

using namespace talvek;
using namespace talvek::test;

namespace
{
struct CountingPlayer : juce::MidiInputCallback
{
    int heard = 0;
    void handleIncomingMidiMessage(juce::MidiInput*, const juce::MidiMessage&) override { ++heard; }
};

class NoInputs final : public TalvekProcessor::InFilter::Inputs
{
public:
    void add(juce::MidiInputCallback&) override {}
    void remove(juce::MidiInputCallback&) override {}
};
} // namespace

TEST(AllocProbeInFilter, TheFiltersCallbackIsWaitFree)
{
    PortSettings settings;
    settings.inputNames = { "Other", "Keys" };
    settings.inputMasks = { 0, inputPassesClock };
    CountingPlayer player;
    TalvekProcessor::InFilter filter(settings, std::make_unique<NoInputs>(), player);

    // Built before the probe: names and messages allocate.
    const juce::String keys("Keys"), pads("Pads");
    const juce::MidiMessage note = juce::MidiMessage::noteOn(1, 60, juce::uint8(100));
    const juce::MidiMessage clock = juce::MidiMessage::midiClock();
    const juce::uint8 sysexBytes[] = { 0xf0, 0x7e, 0x7f, 0x06, 0x01, 0xf7 };
    const juce::MidiMessage sysex(sysexBytes, int(sizeof(sysexBytes)));

    const auto counts = probeDuring([&] {
        for (int i = 0; i < 1000; ++i)
        {
            filter.forward(keys, nullptr, note); // dropped
            filter.forward(keys, nullptr, clock);
            filter.forward(pads, nullptr, note);
            filter.forward(keys, nullptr, sysex);
        }
    });
    EXPECT_EQ(player.heard, 3000);
    if (probeAvailable())
    {
        EXPECT_EQ(counts.allocations, 0);
        EXPECT_EQ(counts.frees, 0);
        EXPECT_EQ(counts.locks, 0);
    }
}
