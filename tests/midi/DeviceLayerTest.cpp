// The process-wide device layer: the system's by default, a stand-in while one is installed;
// and the system's layer on a machine that may have no MIDI devices at all.
#include "midi/DeviceLayer.h"
#include "midi/SystemDeviceLayer.h"
#include "support/FakeDeviceLayer.h"

#include <gtest/gtest.h>

using namespace talvek;

TEST(DeviceLayer, TheSystemsUnlessAStandInIsInstalledAndBackAfterIt)
{
    auto& system = deviceLayer();
    EXPECT_NE(dynamic_cast<SystemDeviceLayer*>(&system), nullptr);
    {
        test::FakeDeviceLayer a, b;
        const ScopedDeviceLayer withA(a);
        EXPECT_EQ(&deviceLayer(), &a);
        {
            const ScopedDeviceLayer withB(b);
            EXPECT_EQ(&deviceLayer(), &b);
        }
        EXPECT_EQ(&deviceLayer(), &a);
    }
    EXPECT_EQ(&deviceLayer(), &system);
}

TEST(SystemDeviceLayer, MadeListedAndDestroyedWhateverTheMachineHas)
{
    auto layer = std::make_unique<SystemDeviceLayer>();
    for (const auto& list : { layer->outputs(), layer->inputs() })
        for (const auto& d : list)
        {
            EXPECT_TRUE(d.name.isNotEmpty());
            EXPECT_TRUE(d.identifier.isNotEmpty()) << d.name;
        }
    struct NoInput final : juce::MidiInputCallback
    {
        void handleIncomingMidiMessage(juce::MidiInput*, const juce::MidiMessage&) override {}
    } callback;
    EXPECT_EQ(layer->openOutput("no-such-device"), nullptr);
    EXPECT_EQ(layer->openInput("no-such-device", callback), nullptr);
    const double a = layer->nowMs(), b = layer->nowMs();
    EXPECT_GT(a, 0.0);
    EXPECT_GE(b, a);
    layer.reset();
}
