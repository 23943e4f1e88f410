// The Launchpad's ports as the processor's timer opens and closes them on the stand-in device
// layer: only the device's main port, one instance at a time, half a second's grace after the
// switch goes off, a vanished or re-plugged device, a failed open, and the direct input's
// messages reaching the audio thread's ring. Every tick here is a direct timerCallback().
#include "processor/TalvekProcessor.h"
#include "support/FakeDeviceLayer.h"
#include "support/LaunchpadDevice.h"

#include <gtest/gtest.h>

using namespace talvek;
using talvek::test::FakeDeviceLayer;
using Entry = FakeDeviceLayer::Entry;

namespace
{
const juce::String& mainPort = talvek::test::launchpadMainPort;

// The opens and closes since the last call, as "open out, open in" (one device in these tests).
juce::String portEvents(FakeDeviceLayer& fake)
{
    juce::StringArray out;
    for (const auto& e : fake.takeLog())
        if (e.kind == Entry::open || e.kind == Entry::close)
            out.add(juce::String(e.kind == Entry::open ? "open " : "close ") + (e.output ? "out" : "in"));
    return out.joinIntoString(", ");
}
const juce::String opens = "open out, open in";
const juce::String closes = "close out, close in";

// A processor with its timer driven by hand, the Launchpad switch on. No port may ever be open
// while the instance does not own the device: checked on every tick.
struct Instance
{
    std::unique_ptr<TalvekProcessor> proc = std::make_unique<TalvekProcessor>();
    Instance(bool on = true)
    {
        proc->stopTimer();
        talvek::test::setLaunchpadSwitch(*proc, on);
    }
    void ticks(int n)
    {
        for (int i = 0; i < n; ++i)
        {
            proc->timerCallback();
            const auto& ports = proc->lpPorts;
            if (ports.outputOpen() || ports.inputOpen())
            {
                ASSERT_TRUE(ports.owns()) << "a port open without the ownership";
            }
        }
    }
    LaunchpadConnection& ports() { return proc->lpPorts; }
};

struct Rig : ::testing::Test
{
    FakeDeviceLayer fake;
    ScopedDeviceLayer installed { fake };
    void TearDown() override { EXPECT_EQ(fake.wrongThreadCalls(), 0); }
};
} // namespace

using LaunchpadPorts = Rig;

TEST_F(LaunchpadPorts, OnlyTheDevicesMainPortOpensOutputFirstThenInput)
{
    fake.add({ "MIDIOUT2 (LPProMK3 MIDI)", "1:0", true, true });
    fake.add({ "Launchpad Pro MK3 LPProMK3 DAW", "2:0", true, true });
    fake.add({ "Launchpad Pro MK3 LPProMK3 DIN", "2:1", true, true });
    fake.add({ mainPort, "2:2", true, true });
    fake.add({ "Launchpad Pro MK3 #2 LPProMK3 MIDI", "3:0", true, true });
    Instance a;
    a.proc->lpReinit = false;
    a.ticks(1); // the first tick with the switch on scans at once
    EXPECT_EQ(portEvents(fake), opens);
    EXPECT_TRUE(a.ports().outputOpen());
    EXPECT_TRUE(a.ports().inputOpen());
    EXPECT_TRUE(a.proc->lpReinit.load()) << "a fresh output is set up by the next frame";
    EXPECT_EQ(TalvekProcessor::lpOwner.load(), a.proc.get());
    a.ticks(200);
    EXPECT_TRUE(portEvents(fake).isEmpty());
}

TEST_F(LaunchpadPorts, TheInputOpensOnlyBesideAnOutput)
{
    fake.add({ mainPort, "2:2", false, true });
    Instance a;
    a.ticks(121);
    EXPECT_TRUE(portEvents(fake).isEmpty());
    EXPECT_TRUE(a.ports().owns()) << "switched on, the instance holds the device even without ports";
}

TEST_F(LaunchpadPorts, TwoInstancesHandTheDeviceOver)
{
    fake.add({ mainPort, "", true, true });
    Instance a, b;
    a.ticks(1);
    b.ticks(1);
    EXPECT_EQ(portEvents(fake), opens);
    EXPECT_FALSE(b.ports().outputOpen());

    talvek::test::setLaunchpadSwitch(*a.proc, false);
    for (int t = 1; t <= 30; ++t)
    {
        a.ticks(1);
        b.ticks(1);
    }
    EXPECT_TRUE(portEvents(fake).isEmpty()) << "half a second of grace";
    a.ticks(1); // the 31st tick off
    EXPECT_EQ(portEvents(fake), closes);
    EXPECT_EQ(TalvekProcessor::lpOwner.load(), nullptr);
    b.ticks(1); // it takes the device and, having waited, scans at once
    EXPECT_EQ(portEvents(fake), opens);
    EXPECT_EQ(TalvekProcessor::lpOwner.load(), b.proc.get());

    // Back on, a waits: the other holds the device.
    talvek::test::setLaunchpadSwitch(*a.proc, true);
    a.ticks(120);
    EXPECT_TRUE(portEvents(fake).isEmpty());
}

TEST_F(LaunchpadPorts, AnOwnerWithoutPortsGivesTheDeviceUpWhenSwitchedOff)
{
    Instance a, b;
    a.ticks(1);
    b.ticks(1);
    ASSERT_TRUE(a.ports().owns());
    fake.add({ mainPort, "", true, true });
    talvek::test::setLaunchpadSwitch(*a.proc, false);
    a.ticks(30);
    EXPECT_TRUE(a.ports().owns());
    a.ticks(1);
    EXPECT_FALSE(a.ports().owns());
    b.ticks(1);
    EXPECT_EQ(portEvents(fake), opens);
}

TEST_F(LaunchpadPorts, AQuickOffAndOnKeepsThePorts)
{
    fake.add({ mainPort, "", true, true });
    Instance a;
    a.ticks(1);
    portEvents(fake);
    talvek::test::setLaunchpadSwitch(*a.proc, false);
    a.ticks(30);
    talvek::test::setLaunchpadSwitch(*a.proc, true);
    a.ticks(100);
    EXPECT_TRUE(portEvents(fake).isEmpty());
    EXPECT_TRUE(a.ports().outputOpen());
}

// Pulled out and plugged in again between two scans, under a new identifier or the same one:
// the next scan closes the old ports and opens the device again, set up afresh.
TEST_F(LaunchpadPorts, ARePluggedDeviceIsOpenedAgainAtTheNextScan)
{
    for (const juce::String replugId : { "24:0", "20:0" })
    {
        SCOPED_TRACE(replugId.toStdString());
        fake.add({ mainPort, "20:0", true, true });
        {
            Instance a;
            a.ticks(1);
            portEvents(fake);
            fake.remove(mainPort);
            fake.add({ mainPort, replugId, true, true });
            a.proc->lpReinit = false;
            a.ticks(59);
            EXPECT_TRUE(portEvents(fake).isEmpty()) << "nothing happens between scans";
            a.ticks(1);
            EXPECT_EQ(portEvents(fake), closes + ", " + opens);
            EXPECT_TRUE(a.proc->lpReinit.load());
            EXPECT_TRUE(a.ports().owns());
        }
        fake.remove(mainPort);
        portEvents(fake);
    }
}

TEST_F(LaunchpadPorts, AVanishedDeviceClosesAndGivesTheOwnershipUpUntilItReturns)
{
    fake.add({ mainPort, "", true, true });
    Instance a;
    a.ticks(1);
    portEvents(fake);
    fake.remove(mainPort);
    a.ticks(60);
    EXPECT_EQ(portEvents(fake), closes);
    EXPECT_FALSE(a.ports().outputOpen());
    fake.add({ mainPort, "", true, true });
    a.ticks(60);
    EXPECT_EQ(portEvents(fake), opens);
}

TEST_F(LaunchpadPorts, AFailedOpenIsTriedAgainAtTheNextScan)
{
    fake.add({ mainPort, "", true, true, false, true });
    Instance a;
    a.ticks(1);
    EXPECT_TRUE(portEvents(fake).isEmpty());
    EXPECT_FALSE(a.ports().outputOpen());
    a.ticks(59);
    EXPECT_TRUE(portEvents(fake).isEmpty());
    a.ticks(1);
    EXPECT_EQ(portEvents(fake), opens);
}

TEST_F(LaunchpadPorts, AFailedInputOpenLeavesTheOutputAndIsTriedAgain)
{
    fake.add({ mainPort, "", true, true });
    Instance a;
    a.ticks(1);
    ASSERT_EQ(portEvents(fake), opens);
    fake.remove(mainPort);
    fake.add({ mainPort, "", true, true });
    fake.failNextOpen(mainPort);
    a.ticks(60); // closes, then the output open fails
    EXPECT_EQ(portEvents(fake), closes);
    a.ticks(60);
    EXPECT_EQ(portEvents(fake), opens);
}

TEST_F(LaunchpadPorts, DestructionClosesThePortsAndFreesTheOwnerSlot)
{
    fake.add({ mainPort, "", true, true });
    {
        Instance a;
        a.ticks(1);
        portEvents(fake);
    }
    EXPECT_EQ(portEvents(fake), closes);
    EXPECT_EQ(TalvekProcessor::lpOwner.load(), nullptr);
    EXPECT_EQ(fake.openPorts(), 0);
    {
        Instance owner; // holds the device without ports
        owner.ticks(1);
    }
    EXPECT_EQ(TalvekProcessor::lpOwner.load(), nullptr);
}

TEST_F(LaunchpadPorts, TheDirectInputsMessagesWaitInTheRing)
{
    fake.add({ mainPort, "", true, true });
    Instance a;
    EXPECT_FALSE(fake.play(mainPort, { 0x90, 11, 100 })) << "no input open yet";
    a.ticks(1);
    const std::vector<juce::uint8> report { 0xF0, 0x00, 0x20, 0x29, 0x02, 0x0E, 0x00, 0x11, 0x00, 0x00, 0x01, 0x02, 0xF7 };
    ASSERT_TRUE(fake.play(mainPort, { 0x90, 11, 100 }));
    ASSERT_TRUE(fake.play(mainPort, report));
    auto& ring = a.ports().inputRing();
    EXPECT_EQ(ring.waiting(), 2u);
    lp::LpInMessage m;
    ASSERT_TRUE(ring.pop(m));
    EXPECT_EQ(m.length, 3);
    EXPECT_EQ(std::vector<juce::uint8>(m.bytes.begin(), m.bytes.begin() + 3), (std::vector<juce::uint8> { 0x90, 11, 100 }));
    ASSERT_TRUE(ring.pop(m));
    EXPECT_EQ(m.length, 11) << "kept as its first 11 bytes";
    EXPECT_EQ(lp::recordUse(m), lp::RecordUse::layoutReport);
}

// Without a stand-in the system's layer is asked; this machine lists no device, so the switched-on
// instance holds the device slot, scans, opens nothing and lets the slot go when destroyed.
TEST(LaunchpadPortsOnTheSystemsLayer, AnInstanceWithTheSwitchOnScansOpensNothingAndLetsGo)
{
    {
        Instance a;
        a.ticks(61); // two scans
        EXPECT_TRUE(a.ports().owns());
        EXPECT_FALSE(a.ports().outputOpen());
        EXPECT_FALSE(a.ports().inputOpen());
        juce::AudioBuffer<float> audio(2, 512);
        juce::MidiBuffer midi;
        a.proc->prepareToPlay(48000.0, 512);
        for (int block = 0; block < 4; ++block)
        {
            midi.clear();
            a.proc->processBlock(audio, midi);
            a.ticks(1);
        }
        EXPECT_FALSE(a.ports().outputOpen());
    }
    EXPECT_EQ(TalvekProcessor::lpOwner.load(), nullptr);
}
