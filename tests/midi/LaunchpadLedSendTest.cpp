// The Launchpad's LED frames as they leave the processor, decoded from the bytes: to the device's
// own output on the stand-in layer, or into the host's output when no direct output is open
// (which the host's output then gives over to them), the set-up, the still frame, the darkening
// frame, the frame a busy lock or a full queue loses, a close and a destruction that darken the
// device, and the device's answer to the programmer-mode switch.
#include "midi/LaunchpadProtocol.h"
#include "processor/TalvekProcessor.h"
#include "support/FakeDeviceLayer.h"
#include "support/LaunchpadDevice.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace talvek;
using talvek::test::FakeDeviceLayer;
using Entry = FakeDeviceLayer::Entry;
using Bytes = std::vector<juce::uint8>;

namespace
{
const juce::String& mainPort = talvek::test::launchpadMainPort;
const Bytes programmerMode(lp::programmerMode.begin(), lp::programmerMode.end());
const Bytes liveMode(lp::liveMode.begin(), lp::liveMode.end());
const Bytes layoutReport { 0xF0, 0x00, 0x20, 0x29, 0x02, 0x0E, 0x00, 0x11, 0x00, 0x00, 0xF7 };
constexpr int blockSize = 256;
constexpr double rate = 48000.0;

struct Message
{
    int position = 0;
    Bytes bytes;
};
using Messages = std::vector<Message>;

bool isLedMessage(const Bytes& b)
{
    if (b.size() != 3)
        return false;
    const int status = b[0];
    if (status != 0x90 && status != 0x91 && status != 0xB0 && status != 0xB1)
        return false;
    return lp::ledExists(b[1]) && lp::isPad(b[1]) == ((status & 0xF0) == 0x90);
}

// What the device shows after these messages: channel-1 colour + 256 x channel-2 colour, a
// channel-1 message clearing the second colour.
struct Device
{
    std::map<int, int> leds;
    int ledMessages = 0;
    void apply(const Bytes& b)
    {
        if (!isLedMessage(b))
            return;
        ++ledMessages;
        int& v = leds[b[1]];
        v = (b[0] & 0x0F) == 0 ? b[2] : (v & 0xFF) | (b[2] << 8);
    }
    int at(int n) const
    {
        const auto it = leds.find(n);
        return it == leds.end() ? -1 : it->second;
    }
};

void setParam(TalvekProcessor& p, const char* id, float plain)
{
    auto* param = p.parameters.getParameter(id);
    ASSERT_NE(param, nullptr) << id;
    param->setValueNotifyingHost(param->convertTo0to1(plain));
}

// A plug-in instance with its timer driven by hand, stopped unless asked, the Launchpad switch on.
struct Instrument
{
    std::unique_ptr<TalvekProcessor> proc;
    juce::AudioBuffer<float> audio { 2, blockSize };

    explicit Instrument(bool on = true)
    {
        const ScopedWrapperType type(juce::AudioProcessor::wrapperType_VST3);
        proc = std::make_unique<TalvekProcessor>();
        proc->stopTimer();
        proc->sequencer.requestPlay(false);
        proc->prepareToPlay(rate, blockSize);
        setSwitch(on);
    }
    void setSwitch(bool on) { talvek::test::setLaunchpadSwitch(*proc, on); }
    void ticks(int n)
    {
        for (int i = 0; i < n; ++i)
            proc->timerCallback();
    }
    // One block with these host messages in; what the host's output got.
    Messages block(std::initializer_list<Bytes> hostIn = {})
    {
        juce::MidiBuffer midi;
        for (const auto& b : hostIn)
            midi.addEvent(b.data(), int(b.size()), 0);
        proc->processBlock(audio, midi);
        Messages out;
        for (const auto meta : midi)
            out.push_back({ meta.samplePosition, Bytes(meta.data, meta.data + meta.numBytes) });
        return out;
    }
    void blocks(int n)
    {
        for (int i = 0; i < n; ++i)
            block();
    }
};

// The messages sent to the device since the last call (opens and closes left out, the kinds
// checked: the frames go out at once).
Messages deviceSends(FakeDeviceLayer& fake)
{
    Messages out;
    for (const auto& e : fake.takeLog())
        if (e.kind == Entry::now || e.kind == Entry::timed)
        {
            EXPECT_EQ(e.kind, Entry::now) << "a frame goes out at once";
            out.push_back({ e.position, e.bytes });
        }
    return out;
}

Device shown(const Messages& m, Device d = {})
{
    for (const auto& x : m)
        d.apply(x.bytes);
    return d;
}

int countLedMessages(const Messages& m)
{
    return shown(m).ledMessages;
}

// The darkening frame exactly: every LED off on channel 1 in ascending order, then live mode.
void expectDarkening(const Messages& m)
{
    ASSERT_EQ(m.size(), size_t(lp::numExistingLeds + 1));
    for (int i = 0; i < lp::numExistingLeds; ++i)
    {
        const int n = lp::existingLeds[size_t(i)];
        const Bytes off { juce::uint8(lp::isPad(n) ? 0x90 : 0xB0), juce::uint8(n), 0 };
        EXPECT_EQ(m[size_t(i)].bytes, off) << "LED " << n;
    }
    EXPECT_EQ(m.back().bytes, liveMode);
}

struct Rig : ::testing::Test
{
    FakeDeviceLayer fake;
    ScopedDeviceLayer installed { fake };

    // An instance with the device's ports open and the device set up, the log taken.
    std::unique_ptr<Instrument> setUp(bool echo = false)
    {
        fake.add({ mainPort, "", true, true, echo });
        auto a = std::make_unique<Instrument>();
        a->ticks(1);
        a->block();
        fake.takeLog();
        return a;
    }
};
} // namespace

using LaunchpadLedSend = Rig;

TEST_F(LaunchpadLedSend, TheSetUpSwitchesToProgrammerModeThenDrawsEveryLedInAscendingOrderOnce)
{
    fake.add({ mainPort, "", true, true });
    Instrument a;
    a.ticks(1);
    fake.takeLog(); // the opens
    const Messages host = a.block();
    const Messages sent = deviceSends(fake);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0].bytes, programmerMode);
    // Then each LED once on channel 1, ascending, a flashing one followed by its channel-2 twin.
    std::vector<int> order;
    for (size_t i = 1; i < sent.size(); ++i)
    {
        const Bytes& b = sent[i].bytes;
        ASSERT_TRUE(isLedMessage(b)) << "message " << i;
        if ((b[0] & 0x0F) == 0)
            order.push_back(b[1]);
        else
            EXPECT_EQ(sent[i - 1].bytes[1], b[1]) << "the second colour follows its LED's first";
    }
    EXPECT_EQ(order, std::vector<int>(lp::existingLeds.begin(), lp::existingLeds.end()));
    EXPECT_EQ(countLedMessages(host), 0) << "the host's output gets none of it";
    EXPECT_TRUE(a.proc->lpFrame.initialised());

    a.blocks(3);
    EXPECT_TRUE(deviceSends(fake).empty()) << "nothing changed, nothing sent";
}

TEST_F(LaunchpadLedSend, WithoutADirectOutputTheFramesTakeTheHostsOutput)
{
    // Playing, with the controllers on channel 16, so the host's output has notes and
    // controllers of its own until the switch goes on.
    Instrument a(false);
    setParam(*a.proc, "ccOut", 1);
    setParam(*a.proc, "ccCh", 15);
    setParam(*a.proc, "density", 1);
    a.proc->sequencer.requestPlay(true);
    bool noteOns = false, controllers = false, sounding = false;
    for (int i = 0; i < 400 && !(noteOns && controllers && sounding); ++i)
    {
        for (const auto& m : a.block())
        {
            noteOns |= (m.bytes[0] & 0xF0) == 0x90 && m.bytes[2] > 0;
            controllers |= m.bytes[0] == 0xBF;
        }
        sounding = false;
        for (int ch = 1; ch <= 16; ++ch)
            for (int n = 0; n < 128; ++n)
                sounding |= a.proc->midiOut.isSounding(ch, n);
    }
    ASSERT_TRUE(noteOns && controllers && sounding) << "the scene plays";

    // The set-up block: only note-offs pass besides the frame, and nothing is left sounding.
    a.setSwitch(true);
    const Messages first = a.block();
    size_t frameStart = first.size();
    for (size_t i = 0; i < first.size(); ++i)
        if (first[i].bytes == programmerMode)
            frameStart = i;
    ASSERT_LT(frameStart, first.size()) << "the set-up went into the host's output";
    EXPECT_EQ(first[frameStart].position, 0);
    Messages frame, rest;
    for (size_t i = 0; i < first.size(); ++i)
        (i >= frameStart && first[i].position == 0 ? frame : rest).push_back(first[i]);
    EXPECT_EQ(countLedMessages(frame) - int(frame.size()), -1) << "the frame is the set-up and LEDs";
    EXPECT_GE(countLedMessages(frame), lp::numExistingLeds);
    for (const auto& m : rest)
    {
        const int status = m.bytes[0] & 0xF0;
        EXPECT_TRUE(status == 0x80 || (status == 0x90 && m.bytes[2] == 0)) << "only note-offs pass before the set-up";
    }
    for (int ch = 1; ch <= 16; ++ch)
        for (int n = 0; n < 128; ++n)
            EXPECT_FALSE(a.proc->midiOut.isSounding(ch, n)) << ch << " " << n;

    // Set up: the output carries the LEDs' changes and nothing else, while the pattern plays on.
    int leds = 0;
    for (int i = 0; i < 200; ++i)
        for (const auto& m : a.block())
        {
            EXPECT_TRUE(isLedMessage(m.bytes) && m.position == 0) << "only the frames pass after the set-up";
            ++leds;
        }
    EXPECT_GT(leds, 0) << "the playing step moves";
    EXPECT_TRUE(a.proc->sequencer.isRunning());
}

TEST_F(LaunchpadLedSend, WithADirectOutputTheHostsOutputIsTheInstrumentsOwn)
{
    auto a = setUp();
    setParam(*a->proc, "density", 1);
    a->proc->sequencer.requestPlay(true);
    bool noteOns = false;
    for (int i = 0; i < 200; ++i)
        for (const auto& m : a->block())
        {
            EXPECT_NE(m.bytes[0], 0xF0) << "no set-up";
            noteOns |= (m.bytes[0] & 0xF0) == 0x90 && m.bytes[2] > 0;
        }
    EXPECT_TRUE(noteOns);
}

// The buttons' colours, from the instrument's state as the processor keeps it: its parameters
// (a value waiting for the host counts), the engine, the transport, the pads and the surface.
TEST_F(LaunchpadLedSend, EachButtonShowsTheStateItStandsFor)
{
    using Set = std::function<void(TalvekProcessor&)>;
    const auto engine = [](std::function<void(Engine&)> f) {
        return [f](TalvekProcessor& p) {
            const juce::SpinLock::ScopedLockType lock(p.engineLock);
            f(p.engine);
        };
    };
    const auto param = [](const char* id, float plain) { return [=](TalvekProcessor& p) { setParam(p, id, plain); }; };
    const auto pending = [](const char* id, float normalised) {
        return [=](TalvekProcessor& p) { p.housekeeping.setPending(p.paramIndex(id), normalised); };
    };
    const auto both = [](Set a, Set b) {
        return [=](TalvekProcessor& p) {
            a(p);
            b(p);
        };
    };
    const auto shift = [](TalvekProcessor& p) { p.lpInput.state().shiftHeld = true; };
    struct Row
    {
        const char* name;
        int led;
        Set set;
        int value;
    };
    const Row rows[] {
        { "dice, idle", 1, {}, 2 },
        { "dice, preset pending", 1, engine([](Engine& e) { e.pendingKind = pendingPreset; }), lp::over(3, 2) },
        { "algo Motif", 2, param("algo", 4), 9 },
        { "algo Walk", 2, param("algo", 1), 10 },
        { "feel first", 3, param("feel", 0), 10 },
        { "feel other", 3, param("feel", 2), 9 },
        { "dubFeel first, shift", 3, both(param("dubFeel", 0), shift), 30 },
        { "dubFeel other, shift", 3, both(param("dubFeel", 1), shift), 29 },
        { "trigger Bar", 4, param("trigger", 1), 3 },
        { "trigger Now, pending", 4, pending("trigger", 1.0f), 9 },
        { "xfA none", 5, param("xfA", 0), 1 },
        { "xfA set, fade at A", 5, both(param("xfA", 2), param("xfade", 0.2f)), 3 },
        { "xfA set, fade at B", 5, both(param("xfA", 2), param("xfade", 0.7f)), 2 },
        { "xfB set, fade at B", 6, both(param("xfB", 3), param("xfade", 0.5f)), 3 },
        { "xfB set, fade at A", 6, both(param("xfB", 3), param("xfade", 0.4f)), 2 },
        { "root sequence on", 7, param("rootSeqOn", 1), 9 },
        { "root sequence off", 7, param("rootSeqOn", 0), 2 },
        { "root sequence button held", 7, [](TalvekProcessor& p) { p.lpInput.state().rootSeqButton.held = true; }, 3 },
        { "dubOct 0", 8, param("dubOct", 0), 30 },
        { "dubOct 1", 8, param("dubOct", 1), 29 },
        { "conditions button held", 10, [](TalvekProcessor& p) { p.lpInput.state().conditionButton.held = true; }, 3 },
        { "chain on", 19, param("chainOn", 1), 9 },
        { "chain off", 19, param("chainOn", 0), 2 },
        { "stopped, no request", 20, {}, 2 },
        { "play requested, not yet running", 20,
          [](TalvekProcessor& p) {
              p.sequencer.requestPlay(true);
              setParam(p, "midiPlay", 1); // keyboard play keeps the transport from starting
          },
          lp::over(9, 2) },
        { "running", 20, [](TalvekProcessor& p) { p.sequencer.requestPlay(true); }, 9 },
        { "chord rhythm regen pending", 29,
          engine([](Engine& e) {
              e.pendingKind = pendingRegen;
              e.pendingLayer = layerChordsRhythm;
          }),
          lp::over(29, 30) },
        { "chord regen pending", 30,
          engine([](Engine& e) {
              e.pendingKind = pendingRegen;
              e.pendingLayer = layerChords;
          }),
          lp::over(29, 30) },
        { "acid notes regen pending", 39,
          engine([](Engine& e) {
              e.pendingKind = pendingRegen;
              e.pendingLayer = layerAcidNotes;
          }),
          lp::over(9, 10) },
        { "acid rhythm regen pending", 49,
          engine([](Engine& e) {
              e.pendingKind = pendingRegen;
              e.pendingLayer = layerAcidRhythm;
          }),
          lp::over(9, 10) },
        { "beat-lane view", 40, [](TalvekProcessor& p) { p.lpInput.state().beatView = true; }, 3 },
        { "fader page 2", 50, [](TalvekProcessor& p) { p.lpInput.state().lpPage = 2; }, 3 },
        { "fader page 1", 60, [](TalvekProcessor& p) { p.lpInput.state().lpPage = 1; }, 3 },
        { "locked (mutate)", 59, engine([](Engine& e) { e.lock = true; }), 1 },
        { "locked", 69, engine([](Engine& e) { e.lock = true; }), 9 },
        { "acidOct -1", 70, param("acidOct", -1), 9 },
        { "acidOct 1", 80, param("acidOct", 1), 9 },
        { "acidOct 0", 80, param("acidOct", 0), 2 },
        { "home pending", 79, engine([](Engine& e) { e.pendingKind = pendingHome; }), lp::over(3, 1) },
        { "away from home", 79, engine([](Engine& e) { e.lat[0][0] = e.home[0][0] + 0.25; }), 3 },
        { "whole regen pending", 89,
          engine([](Engine& e) {
              e.pendingKind = pendingRegen;
              e.pendingLayer = layerAll;
          }),
          lp::over(9, 2) },
        { "undo pending", 89, engine([](Engine& e) { e.pendingKind = pendingUndo; }), lp::over(3, 2) },
        { "shift held", 90, shift, 3 },
        { "acid off, pending only", 93, pending("acidOn", 0.0f), 1 },
        { "acid on", 93, param("acidOn", 1), 9 },
        { "chords on", 94, param("dubOn", 1), 29 },
        { "bass off", 95, param("bassOn", 0), 1 },
        { "acid 2 voice not enabled", 96, param("acid2On", 1), 0 },
        { "acid 2 enabled and on", 96,
          both(param("acid2On", 1), [](TalvekProcessor& p) { p.acid2Enabled = true; }), 9 },
        { "acid 2 enabled, off", 96, both(param("acid2On", 0), [](TalvekProcessor& p) { p.acid2Enabled = true; }),
          1 },
        { "Fill from the page", 101, [](TalvekProcessor& p) { p.pageMomentary[0] = true; }, 3 },
        { "Break held on the surface", 102, [](TalvekProcessor& p) { p.lpMomentary[1] = true; }, 3 },
        { "Echo idle", 105, {}, 30 },
        { "Filter from the page", 106, [](TalvekProcessor& p) { p.pageMomentary[5] = true; }, 3 },
        { "acid throw held", 107, [](TalvekProcessor& p) { p.throwAcidHeld = true; }, 3 },
        { "chord throw idle", 108, {}, 30 },
        { "chord throw held", 108, [](TalvekProcessor& p) { p.throwDubHeld = true; }, 3 },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        Instrument a;
        if (row.set)
            row.set(*a.proc);
        const Device d = shown(a.block());
        EXPECT_EQ(d.at(row.led), row.value);
    }
}

TEST_F(LaunchpadLedSend, TheGridKeyboardSlotsAndRowTwoFollowTheInstrument)
{
    Instrument a;
    setParam(*a.proc, "steps", 4);
    setParam(*a.proc, "root", 2);
    setParam(*a.proc, "algo", 2);
    setParam(*a.proc, "chord", 1);
    {
        const juce::SpinLock::ScopedLockType lock(a.proc->engineLock);
        a.proc->engine.slots[0].used = a.proc->engine.slots[5].used = true;
        a.proc->engine.active = 5;
        a.proc->engine.pendingKind = pendingRecall;
        a.proc->engine.pendingSlot = 0;
    }
    a.proc->keyInput.pendingRootSlot() = 4;
    Device d = shown(a.block());
    for (int j = 0; j < numSteps; ++j)
    {
        const int pad = (8 - j / 8) * 10 + j % 8 + 1;
        if (j < 4)
            EXPECT_GT(d.at(pad), 0) << "step " << j;
        else
            EXPECT_EQ(d.at(pad), 0) << "step " << j << " lies beyond the pattern";
    }
    EXPECT_EQ(d.at(32), 9) << "D is the root";
    EXPECT_EQ(d.at(33), lp::over(9, 1)) << "E waits for the next bar";
    EXPECT_EQ(d.at(31), 1);
    EXPECT_EQ(d.at(42), 1) << "C sharp";
    EXPECT_EQ(d.at(38), 2) << "the scale pad";
    EXPECT_EQ(d.at(23), 9) << "algo Arp";
    EXPECT_EQ(d.at(21), 1);
    EXPECT_EQ(d.at(26), 29) << "chord 1";
    EXPECT_EQ(d.at(11), lp::over(9, 2)) << "slot 1, used, recall pending";
    EXPECT_EQ(d.at(16), 9) << "slot 6, active";
    EXPECT_EQ(d.at(12), 0) << "slot 2, empty";

    // Running: the playing step of the acid line is lit, and moves.
    a.proc->sequencer.requestPlay(true);
    bool sawPlaying = false;
    for (int i = 0; i < 40; ++i)
    {
        d = shown(a.block(), d);
        const int step = a.proc->publishedStep.load();
        if (step >= 0 && step < 4)
        {
            EXPECT_EQ(d.at((8 - step / 8) * 10 + step % 8 + 1), 3);
            sawPlaying = true;
        }
    }
    EXPECT_TRUE(sawPlaying);
}

// Each fader page's column shows its own parameter: at the top of its range the bar fills rows
// 1..7 with the head on row 8, at the bottom only the head on row 1 (the energy fader, bipolar,
// reaches the top too). Page 3 shows its six faders only while the second acid voice is enabled.
TEST_F(LaunchpadLedSend, EachFaderColumnShowsItsOwnParameter)
{
    for (int page = 1; page <= 3; ++page)
        for (int column = 1; column <= 8; ++column)
        {
            const char* id = TalvekProcessor::lpFaderIds[page - 1][column - 1];
            SCOPED_TRACE(juce::String(id) + " page " + juce::String(page));
            Instrument a;
            a.proc->acid2Enabled = true;
            a.proc->lpInput.state().lpPage = uint8_t(page);
            for (const char* other : TalvekProcessor::lpFaderIds[page - 1])
                a.proc->parameters.getParameter(other)->setValueNotifyingHost(0.0f);
            a.proc->parameters.getParameter(id)->setValueNotifyingHost(1.0f);
            const Device d = shown(a.block());
            const bool drawn = page != 3 || column <= 6;
            for (int c = 1; c <= 8; ++c)
            {
                if (!drawn && c == column)
                {
                    EXPECT_EQ(d.at(80 + c), 0);
                    EXPECT_EQ(d.at(10 + c), 0);
                    continue;
                }
                if (page == 3 && c > 6)
                    continue;
                const bool full = c == column;
                EXPECT_EQ(d.at(80 + c) > 0, full) << "column " << c << ", row 8";
                EXPECT_EQ(d.at(70 + c) > 0, full) << "column " << c << ", row 7";
            }
        }
}

// Switching the surface off darkens every LED once and hands the device back to live mode; the
// surface then starts again on the step grid. The same frame on either route.
TEST_F(LaunchpadLedSend, SwitchedOffTheDeviceIsDarkenedOnce)
{
    for (const bool direct : { true, false })
    {
        SCOPED_TRACE(direct ? "direct output" : "host output");
        std::unique_ptr<Instrument> a;
        if (direct)
            a = setUp();
        else
        {
            a = std::make_unique<Instrument>();
            a->block();
        }
        a->proc->lpInput.state().lpPage = 1;
        a->proc->lpInput.state().shiftHeld = true;
        a->block();
        fake.takeLog();
        a->setSwitch(false);
        const Messages host = a->block();
        const Messages frame = direct ? deviceSends(fake) : host;
        expectDarkening(frame);
        if (direct)
        {
            EXPECT_TRUE(host.empty());
        }
        EXPECT_FALSE(a->proc->lpFrame.initialised());
        EXPECT_EQ(a->proc->lpInput.state().lpPage, 0);
        EXPECT_FALSE(a->proc->lpInput.state().shiftHeld);
        EXPECT_TRUE(a->block().empty());
        EXPECT_TRUE(deviceSends(fake).empty()) << "once";
        if (direct)
        {
            a->ticks(40); // the ports close; nothing more is sent to a dark device
            const auto log = fake.takeLog();
            for (const auto& e : log)
                EXPECT_TRUE(e.kind == Entry::close) << "only the closes";
            a.reset();
        }
    }
}

// A busy output lock (the message thread opening or closing the device) skips the frame, also
// the darkening one: it never goes to the host's output while a direct output is open.
TEST_F(LaunchpadLedSend, ABusyLockSkipsTheFrameAndTheNextBlockSendsIt)
{
    auto a = setUp();
    a->setSwitch(false);
    {
        const juce::SpinLock::ScopedLockType busy(a->proc->lpPorts.outputLock());
        EXPECT_TRUE(a->block().empty()) << "nothing into the host's output";
    }
    EXPECT_TRUE(deviceSends(fake).empty());
    EXPECT_TRUE(a->block().empty());
    expectDarkening(deviceSends(fake));

    // Switched on again, a change made while the lock is busy goes out with the next block.
    a->setSwitch(true);
    a->block();
    fake.takeLog();
    a->proc->lpInput.state().shiftHeld = true;
    {
        const juce::SpinLock::ScopedLockType busy(a->proc->lpPorts.outputLock());
        a->block();
    }
    EXPECT_TRUE(deviceSends(fake).empty());
    a->block();
    EXPECT_EQ(shown(deviceSends(fake)).at(90), 3);
}

// The ports close on a set-up device that no block darkened (the audio side stopped): the close
// darkens it first, and the device then counts as not set up, so nothing follows into the host's
// output. Destruction darkens it the same way.
TEST_F(LaunchpadLedSend, ACloseAndADestructionDarkenASetUpDevice)
{
    {
        auto a = setUp();
        a->setSwitch(false);
        a->ticks(31);
        const auto log = fake.takeLog();
        Messages frame;
        size_t i = 0;
        for (; i < log.size() && log[i].kind == Entry::now; ++i)
            frame.push_back({ log[i].position, log[i].bytes });
        expectDarkening(frame);
        ASSERT_LT(i, log.size());
        EXPECT_EQ(log[i].kind, Entry::close) << "then the port closes";
        EXPECT_FALSE(a->proc->lpFrame.initialised());
        EXPECT_TRUE(a->block().empty()) << "nothing for the host's output";
    }
    {
        auto a = setUp();
        a->proc->lpInput.state().lpPage = 2;
        a->setSwitch(false);
        a->ticks(31);
        fake.takeLog();
        a->setSwitch(true);
        a->ticks(1); // opens again, the view is back on the grid in the next block
        a->block();
        EXPECT_EQ(a->proc->lpInput.state().lpPage, 0);
        fake.takeLog();
        a.reset();
        const auto log = fake.takeLog();
        Messages frame;
        for (const auto& e : log)
            if (e.kind == Entry::now)
                frame.push_back({ e.position, e.bytes });
        expectDarkening(frame);
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.back().kind, Entry::close);
    }
}

// A layout report soon after this instance switched the device into programmer mode is the
// device's answer to that switch: it asks for nothing. Later, it means the device left
// programmer mode, and the next frame sets it up again. On either route.
TEST_F(LaunchpadLedSend, TheDevicesAnswerToTheSetUpIsNoChangeOfLayout)
{
    struct Case
    {
        const char* name;
        bool direct;
        int blocksBefore; // blocks of 256 samples at 48 kHz after the set-up block
        bool setsUpAgain;
    };
    const Case cases[] {
        { "direct, 100 ms", true, 18, false },
        { "direct, 240 ms", true, 44, false },
        { "direct, 300 ms", true, 56, true },
        { "host, 100 ms", false, 18, false },
        { "host, 300 ms", false, 56, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Instrument> a;
        if (c.direct)
            a = setUp();
        else
        {
            a = std::make_unique<Instrument>();
            a->block();
        }
        a->blocks(c.blocksBefore);
        fake.takeLog();
        Messages host;
        if (c.direct)
        {
            ASSERT_TRUE(fake.play(mainPort, layoutReport));
            host = a->block();
        }
        else
            host = a->block({ layoutReport });
        const Messages frame = c.direct ? deviceSends(fake) : host;
        const bool setsUp = !frame.empty() && frame.front().bytes == programmerMode;
        EXPECT_EQ(setsUp, c.setsUpAgain);
        if (c.setsUpAgain)
        {
            EXPECT_GE(countLedMessages(frame), lp::numExistingLeds) << "and draws every LED";
        }
        else
        {
            EXPECT_TRUE(frame.empty());
        }
        a.reset();
        fake.takeLog();
        fake.remove(mainPort);
    }

    // A device that answers every switch into programmer mode is set up once.
    auto a = setUp(true); // the log taken: the answer is on its way
    for (int i = 0; i < 10; ++i)
    {
        a->block();
        for (const auto& m : deviceSends(fake))
            EXPECT_NE(m.bytes, programmerMode) << "block " << i;
    }
}

// A frame the device's queue cannot take is dropped whole; the next frame draws every LED, and
// a lost set-up is repeated.
TEST_F(LaunchpadLedSend, AFrameTheQueueCannotTakeIsFollowedByAFullRedraw)
{
    const auto fill = [](MidiOutPort& out) {
        juce::MidiBuffer filler;
        for (int i = 0; i < 100; ++i)
            filler.addEvent(juce::MidiMessage::controllerEvent(16, 1, i), 0);
        int sent = 0;
        while (out.sendNow(filler))
            ASSERT_LT(++sent, 1000);
        filler.clear();
        filler.addEvent(juce::MidiMessage::controllerEvent(16, 1, 0), 0);
        while (out.sendNow(filler))
            ASSERT_LT(++sent, 2000);
    };
    const auto withoutFiller = [](const Messages& m) {
        Messages out;
        for (const auto& x : m)
            if (x.bytes[0] != 0xBF)
                out.push_back(x);
        return out;
    };

    auto a = setUp();
    fill(*a->proc->lpPorts.output());
    a->proc->lpInput.state().shiftHeld = true;
    a->block();
    EXPECT_TRUE(withoutFiller(deviceSends(fake)).empty()) << "the frame was dropped whole";
    a->block();
    const Messages redraw = deviceSends(fake);
    ASSERT_FALSE(redraw.empty());
    EXPECT_NE(redraw.front().bytes, programmerMode);
    const Device d = shown(redraw);
    EXPECT_EQ(int(d.leds.size()), lp::numExistingLeds) << "every LED again";
    EXPECT_EQ(d.at(90), 3);
    a->block();
    EXPECT_TRUE(deviceSends(fake).empty());

    // The set-up itself lost: the next frame sets up again.
    a->proc->lpReinit = true;
    fill(*a->proc->lpPorts.output());
    a->block();
    EXPECT_TRUE(withoutFiller(deviceSends(fake)).empty());
    a->block();
    const Messages again = deviceSends(fake);
    ASSERT_FALSE(again.empty());
    EXPECT_EQ(again.front().bytes, programmerMode);
    EXPECT_EQ(int(shown(again).leds.size()), lp::numExistingLeds);

    // The darkening frame lost: built again.
    a->setSwitch(false);
    fill(*a->proc->lpPorts.output());
    a->block();
    EXPECT_TRUE(withoutFiller(deviceSends(fake)).empty());
    a->block();
    expectDarkening(deviceSends(fake));
}

TEST_F(LaunchpadLedSend, ATransportStartRedrawsEveryLed)
{
    auto a = setUp();
    a->blocks(2);
    EXPECT_TRUE(deviceSends(fake).empty());
    a->proc->sequencer.requestPlay(true);
    a->block();
    EXPECT_EQ(int(shown(deviceSends(fake)).leds.size()), lp::numExistingLeds);
}
