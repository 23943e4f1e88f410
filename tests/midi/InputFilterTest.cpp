// The standalone app's input filter: which messages an input's mask removes, the filter in
// front of the app's player dropping and forwarding by source name, giving the inputs back when
// it goes, and JUCE's standalone holder getting it once the holder plays the instance.
#include "midi/InputFilter.h"
#include "processor/InFilter.h"
#include "support/Fixtures.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace talvek;
using InFilter = TalvekProcessor::InFilter;
using Bytes = std::vector<juce::uint8>;

namespace
{
juce::MidiMessage message(const Bytes& b)
{
    return juce::MidiMessage(b.data(), int(b.size()));
}

bool passes(const juce::String& source, const Bytes& b, const juce::StringArray& names, const juce::Array<int32_t>& masks)
{
    return inputPasses(source, b.data(), int(b.size()), names, masks);
}

// What reached the player, in order.
struct RecordingPlayer : juce::MidiInputCallback
{
    std::vector<Bytes> got;
    void handleIncomingMidiMessage(juce::MidiInput*, const juce::MidiMessage& m) override
    {
        got.emplace_back(m.getRawData(), m.getRawData() + m.getRawDataSize());
    }
};

// The device manager's list of callbacks for every input, as it keeps them: adding appends
// (after removing the same callback), and a message goes to each in turn. A MidiInput cannot be
// made without a device, so the source reaches the filter by name through its forward().
struct CallbackList
{
    std::vector<juce::MidiInputCallback*> list;

    void deliver(const juce::String& source, const Bytes& b)
    {
        const auto m = message(b);
        for (auto* cb : std::vector<juce::MidiInputCallback*>(list))
            if (auto* filter = dynamic_cast<InFilter*>(cb))
                filter->forward(source, nullptr, m);
            else
                cb->handleIncomingMidiMessage(nullptr, m);
    }
};

class StandInInputs final : public InFilter::Inputs
{
public:
    explicit StandInInputs(CallbackList& l) : callbacks(l) {}
    void add(juce::MidiInputCallback& cb) override
    {
        remove(cb);
        callbacks.list.push_back(&cb);
    }
    void remove(juce::MidiInputCallback& cb) override
    {
        auto& l = callbacks.list;
        l.erase(std::remove(l.begin(), l.end(), &cb), l.end());
    }

private:
    CallbackList& callbacks;
};

const Bytes noteOff { 0x80, 60, 0 }, noteOn16 { 0x9f, 60, 100 }, polyPressure { 0xa0, 60, 64 },
    polyPressure16 { 0xaf, 60, 64 }, controller { 0xb0, 1, 64 }, allNotesOff16 { 0xbf, 123, 0 }, tick { 0xf8 },
    start { 0xfa }, resume { 0xfb }, stop { 0xfc }, program { 0xc0, 5 }, channelPressure { 0xd0, 64 },
    pitchBend { 0xe0, 0, 64 }, sysex { 0xf0, 0x7e, 0x7f, 0x06, 0x01, 0xf7 }, songPosition { 0xf2, 0, 0 },
    undefinedTick { 0xf9 }, reset { 0xff };
} // namespace

TEST(InputFilter, EachMaskBitRemovesItsKindOfMessage)
{
    // Passes for masks 0 to 7, one character each: bit 0 notes, bit 1 controllers, bit 2 clock.
    struct Row
    {
        const char* what;
        Bytes bytes;
        const char* byMask;
    };
    const Row rows[] = {
        { "note off, channel 1", noteOff, "01010101" },
        { "note on, channel 16", noteOn16, "01010101" },
        { "poly pressure, channel 1", polyPressure, "01010101" },
        { "poly pressure, channel 16", polyPressure16, "01010101" },
        { "controller, channel 1", controller, "00110011" },
        { "all notes off, channel 16", allNotesOff16, "00110011" },
        { "clock tick", tick, "00001111" },
        { "start", start, "00001111" },
        { "continue", resume, "00001111" },
        { "stop", stop, "00001111" },
        { "program change", program, "11111111" },
        { "channel pressure", channelPressure, "11111111" },
        { "pitch bend", pitchBend, "11111111" },
        { "SysEx", sysex, "11111111" },
        { "song position", songPosition, "11111111" },
        { "undefined real-time F9", undefinedTick, "11111111" },
        { "reset", reset, "11111111" },
    };
    for (const auto& row : rows)
        for (int32_t mask = 0; mask <= 7; ++mask)
        {
            // "Other" comes first with everything cleared: the mask must be the named input's.
            const juce::StringArray names { "Other", "Keys" };
            const juce::Array<int32_t> masks { 0, mask };
            SCOPED_TRACE(juce::String(row.what) + ", mask " + juce::String(mask));
            EXPECT_EQ(passes("Keys", row.bytes, names, masks), row.byMask[mask] == '1');
            // An input without an entry, or one whose name differs in case only, passes all.
            EXPECT_TRUE(passes("Pads", row.bytes, names, masks));
            EXPECT_TRUE(passes("keys", row.bytes, names, masks));
            EXPECT_TRUE(passes("", row.bytes, names, masks));
        }
}

TEST(InFilter, StandsInFrontOfThePlayerAndDropsBySourceName)
{
    CallbackList callbacks;
    RecordingPlayer player, other;
    callbacks.list = { &other, &player };
    PortSettings settings;
    settings.inputNames = { "Keys", "Clock box" };
    settings.inputMasks = { inputPassesNotes, inputPassesClock };

    auto filter = std::make_unique<InFilter>(settings, std::make_unique<StandInInputs>(callbacks), player);
    ASSERT_EQ(callbacks.list.size(), 2u);
    EXPECT_EQ(callbacks.list[0], &other); // a callback of its own is left where it was
    EXPECT_EQ(callbacks.list[1], filter.get());

    struct Row
    {
        const char* source;
        Bytes bytes;
        bool reaches;
    };
    const Row rows[] = {
        { "Keys", noteOn16, true },       { "Keys", controller, false }, { "Keys", tick, false },
        { "Keys", program, true },        { "Clock box", tick, true },   { "Clock box", noteOff, false },
        { "Clock box", stop, true },      { "Clock box", sysex, true },  { "Pads", controller, true },
        { "Pads", tick, true },           { "", noteOn16, true },
    };
    std::vector<Bytes> expected;
    for (const auto& row : rows)
    {
        callbacks.deliver(row.source, row.bytes);
        if (row.reaches)
            expected.push_back(row.bytes);
    }
    EXPECT_EQ(player.got, expected);
    EXPECT_EQ(other.got.size(), std::size(rows));

    filter.reset();
    ASSERT_EQ(callbacks.list.size(), 2u);
    EXPECT_EQ(callbacks.list[0], &other);
    EXPECT_EQ(callbacks.list[1], &player);
    player.got.clear();
    callbacks.deliver("Keys", controller); // the player hears every input again
    EXPECT_EQ(player.got, std::vector<Bytes> { controller });
}

TEST(InFilter, ReadsTheMasksThePageSetsAtTheNextMessage)
{
    TalvekProcessor p;
    CallbackList callbacks;
    RecordingPlayer player;
    callbacks.list = { &player };
    InFilter filter(p.portSettings, std::make_unique<StandInInputs>(callbacks), player);

    struct Step
    {
        int mask; // for "Keys", as the page's "midiInFilter" sets it
        bool noteReaches, controllerReaches;
    };
    const Step steps[] = { { 7, true, true }, { 6, false, true }, { 5, true, false }, { 0, false, false }, { 7, true, true } };
    for (const auto& step : steps)
    {
        p.setInputFilter("Keys", step.mask);
        player.got.clear();
        callbacks.deliver("Keys", noteOn16);
        callbacks.deliver("Keys", controller);
        std::vector<Bytes> want;
        if (step.noteReaches)
            want.push_back(noteOn16);
        if (step.controllerReaches)
            want.push_back(controller);
        SCOPED_TRACE(step.mask);
        EXPECT_EQ(player.got, want);
    }
}

TEST(InFilter, OneFilterPerInstanceOnARealDeviceManager)
{
    // No MIDI device can be opened here, so nothing is delivered: this checks that a device
    // manager without devices takes the filter and gets the player back when the instance goes.
    juce::AudioDeviceManager manager;
    RecordingPlayer player, second;
    manager.addMidiInputDeviceCallback({}, &player);
    auto p = std::make_unique<TalvekProcessor>();
    p->filterInputs(manager, player);
    auto* first = p->inFilter.get();
    ASSERT_NE(first, nullptr);
    p->filterInputs(manager, second);
    EXPECT_EQ(p->inFilter.get(), first);
    p.reset();
    manager.removeMidiInputDeviceCallback({}, &player);
}

TEST(InFilter, TheStandaloneHolderGetsItOnceItPlaysTheInstance)
{
    struct LoadedAsAfter
    {
        ~LoadedAsAfter() { juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Undefined; }
    } restore;
    // The app's holder, settings not stored, asking for no audio channels: it opens no audio
    // device, on this machine or on one with a sound card.
    using Holder = juce::StandalonePluginHolder;
    juce::Array<Holder::PluginInOuts> channels;
    channels.add(Holder::PluginInOuts { 0, 0 });
    Holder holder(nullptr, false, {}, nullptr, channels);
    ASSERT_EQ(juce::StandalonePluginHolder::getInstance(), &holder);
    auto tick = [&](bool playing) {
        auto* p = dynamic_cast<TalvekProcessor*>(holder.processor.get());
        EXPECT_NE(p, nullptr);
        if (p == nullptr)
            return false;
        EXPECT_TRUE(p->isStandalone);
        // The library takes this for the app's own instance: it must not go online from a test.
        p->servicesOff = true;
        EXPECT_EQ(holder.player.getCurrentProcessor() == p, playing);
        p->timerCallback();
        return p->inFilter != nullptr;
    };
    EXPECT_TRUE(tick(true));
    EXPECT_TRUE(tick(true)); // still the one filter

    // The settings menu's reset: the instance goes (its filter gives the player back), a new one
    // is made and played only afterwards.
    holder.deletePlugin();
    holder.createPlugin();
    EXPECT_FALSE(tick(false));
    holder.startPlaying();
    EXPECT_TRUE(tick(true));

    // A plug-in instance in the same process has no business with the app's inputs.
    const ScopedWrapperType vst3(juce::AudioProcessor::wrapperType_VST3);
    TalvekProcessor plugin;
    plugin.servicesOff = true;
    plugin.timerCallback();
    EXPECT_EQ(plugin.inFilter, nullptr);
}
