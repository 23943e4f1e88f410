// The Launchpad as the processor's control surface, on the stand-in device layer: the device's
// messages reach the surface through its own input or through the host's MIDI input (and which
// of the two then counts as ordinary MIDI), are dropped while the switch is off, and what the
// surface holds is let go when the switch or the direct input goes.
#include "processor/TalvekProcessor.h"
#include "support/FakeDeviceLayer.h"
#include "support/LaunchpadDevice.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

using namespace talvek;
using talvek::test::FakeDeviceLayer;
using Bytes = std::vector<juce::uint8>;

namespace
{
const juce::String& mainPort = talvek::test::launchpadMainPort;
const Bytes fillDown { 0xB0, 101, 127 }, fillUp { 0xB0, 101, 0 };
const Bytes throwAcidDown { 0xB0, 107, 127 };
const Bytes playButton { 0xB0, 20, 127 };
const Bytes layoutReport { 0xF0, 0x00, 0x20, 0x29, 0x02, 0x0E, 0x00, 0x11, 0x00, 0x00, 0xF7 };

struct Surface
{
    FakeDeviceLayer& fake;
    std::unique_ptr<TalvekProcessor> proc;
    juce::AudioBuffer<float> audio { 2, 256 };

    Surface(FakeDeviceLayer& f, bool standalone = false) : fake(f)
    {
        const ScopedWrapperType type(standalone ? juce::AudioProcessor::wrapperType_Standalone
                                                : juce::AudioProcessor::wrapperType_VST3);
        proc = std::make_unique<TalvekProcessor>();
        proc->stopTimer();
        proc->prepareToPlay(48000.0, 256);
        setSwitch(true);
    }
    void setSwitch(bool on) { talvek::test::setLaunchpadSwitch(*proc, on); }
    void ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            proc->timerCallback();
    }
    // One block with these host messages in.
    void block(std::initializer_list<Bytes> hostIn = {})
    {
        juce::MidiBuffer midi;
        for (const auto& b : hostIn)
            midi.addEvent(b.data(), int(b.size()), 0);
        proc->processBlock(audio, midi);
    }
    void play(const Bytes& b) { ASSERT_TRUE(fake.play(mainPort, b)); }
};

struct Rig : ::testing::Test
{
    FakeDeviceLayer fake;
    ScopedDeviceLayer installed { fake };
};
} // namespace

using LaunchpadSurface = Rig;

TEST_F(LaunchpadSurface, TheDirectInputsMessagesActInTheNextBlock)
{
    fake.add({ mainPort, "", true, true });
    Surface s(fake);
    s.ticks(1);
    ASSERT_TRUE(s.proc->lpPorts.inputOpen());
    s.block();

    s.play(fillDown);
    EXPECT_FALSE(s.proc->lpMomentary[0]) << "nothing acts before the block";
    s.block();
    EXPECT_TRUE(s.proc->lpMomentary[0]);
    EXPECT_TRUE(s.proc->momentary[0].load());
    s.play(fillUp);
    s.block();
    EXPECT_FALSE(s.proc->momentary[0].load());

    const bool requested = s.proc->sequencer.playRequested();
    s.play(playButton);
    s.block();
    EXPECT_NE(s.proc->sequencer.playRequested(), requested);

    // Well after the set-up's programmer-mode switch (a report right after it is the device's
    // answer to it).
    for (int i = 0; i < 48; ++i)
        s.block();
    fake.takeLog();
    s.play(layoutReport);
    s.block();
    const auto sent = fake.takeLog();
    EXPECT_TRUE(!sent.empty() && sent.front().bytes == FakeDeviceLayer::programmerMode())
        << "the device left programmer mode: the next frame sets it up again";
}

TEST_F(LaunchpadSurface, WhileSwitchedOffTheDevicesMessagesAreDropped)
{
    fake.add({ mainPort, "", true, true });
    Surface s(fake);
    s.ticks(1);
    s.block();
    s.setSwitch(false);
    s.play(fillDown); // the input stays open for the grace ticks
    s.block();
    s.setSwitch(true);
    s.block();
    EXPECT_FALSE(s.proc->lpMomentary[0]);
    s.block({ fillDown });
    EXPECT_FALSE(s.proc->lpMomentary[0]) << "the direct input is open: the host's copy is not the surface's";
}

// A channel-1 controller that is the device's, arriving through the host's input while MIDI
// learn waits for a source: it goes to the surface (and nowhere else) when the device has no
// direct input here, is swallowed in the standalone app when the direct input has it already,
// and is ordinary MIDI (learned) in a plug-in host that has the direct input too.
TEST_F(LaunchpadSurface, TheHostsCopyOfTheDevicesMessagesGoesToTheSurfaceOrIsOrdinaryMidi)
{
    struct Case
    {
        const char* name;
        bool standalone, plugged, switchOn;
        bool handled, learned;
    };
    const Case cases[] {
        { "plug-in, no direct input", false, false, true, true, false },
        { "standalone, no direct input", true, false, true, true, false },
        { "plug-in, direct input open", false, true, true, false, true },
        { "standalone, direct input open", true, true, true, false, false },
        { "switched off", false, true, false, false, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.plugged)
            fake.add({ mainPort, "", true, true });
        {
            Surface s(fake, c.standalone);
            s.ticks(1);
            s.setSwitch(c.switchOn);
            ASSERT_EQ(s.proc->lpPorts.inputOpen(), c.plugged);
            s.block();
            s.proc->learnEvent("target", "a:lock");
            s.block({ fillDown });
            EXPECT_EQ(s.proc->lpMomentary[0], c.handled);
            EXPECT_EQ(s.proc->learn.takeResult() >= 0, c.learned);
        }
        if (c.plugged)
            fake.remove(mainPort);
    }
}

// The surface's own held pads and throws go up when the device is switched off or its direct
// input goes (an unplugged device sends no releases); what the page holds stays held.
TEST_F(LaunchpadSurface, WhatTheSurfaceHoldsIsLetGoWhenTheSwitchOrTheDirectInputGoes)
{
    for (const bool unplug : { false, true })
    {
        SCOPED_TRACE(unplug ? "unplugged" : "switched off");
        fake.add({ mainPort, "", true, true });
        {
            Surface s(fake);
            s.ticks(1);
            s.block();
            s.play(fillDown);
            s.play(throwAcidDown);
            s.proc->pageMomentary[1] = true;
            s.proc->throwDubHeld = true; // from the page
            s.block();
            ASSERT_TRUE(s.proc->lpMomentary[0]);
            ASSERT_TRUE(s.proc->throwAcidHeld.load());

            if (unplug)
            {
                fake.remove(mainPort);
                s.ticks(60);
                ASSERT_FALSE(s.proc->lpPorts.inputOpen());
            }
            else
                s.setSwitch(false);
            s.block();
            EXPECT_FALSE(s.proc->lpMomentary[0]);
            EXPECT_FALSE(s.proc->momentary[0].load());
            EXPECT_FALSE(s.proc->throwAcidHeld.load());
            EXPECT_TRUE(s.proc->momentary[1].load()) << "the page's pad";
            EXPECT_TRUE(s.proc->throwDubHeld.load()) << "the page's throw";
        }
        fake.remove(mainPort);
    }
}
