// The standalone app's port manager as the timer runs it, on the stand-in devices: opening by
// identifier, the scan's rhythm, the status the page reads, a failed open tried again, devices
// pulled out and plugged back in (under a new and under the same identifier), the panic when a
// voice's place changes, and the all-notes-off that a port which played notes hears before it
// closes, on a scan and when the processor goes.
#include "processor/TalvekProcessor.h"
#include "support/FakeDeviceLayer.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

using namespace talvek;
using talvek::test::FakeDeviceLayer;
using Entry = FakeDeviceLayer::Entry;

namespace
{
const juce::String um = "UM-ONE", sport = "Midisport 2x2", iac = "IAC Bus 1";

// The log as words: "open NAME", "close NAME", "off NAME" for a whole all-notes-off (controller
// 123 on channels 1 to 16 in order, sent at once), else "now NAME HEX" and "timed NAME HEX".
juce::String events(FakeDeviceLayer& fake)
{
    const auto log = fake.takeLog();
    juce::StringArray out;
    for (size_t i = 0; i < log.size(); ++i)
    {
        const auto& e = log[i];
        if (e.kind == Entry::open || e.kind == Entry::close)
        {
            out.add(juce::String(e.kind == Entry::open ? "open " : "close ") + e.device);
            continue;
        }
        bool allOff = i + 16 <= log.size();
        for (size_t c = 0; allOff && c < 16; ++c)
            allOff = log[i + c].kind == Entry::now && log[i + c].device == e.device
                     && log[i + c].bytes == std::vector<juce::uint8> { juce::uint8(0xB0 + c), 123, 0 };
        if (allOff)
        {
            out.add("off " + e.device);
            i += 15;
            continue;
        }
        out.add(juce::String(e.kind == Entry::now ? "now " : "timed ") + e.device + " "
                + juce::String::toHexString(e.bytes.data(), int(e.bytes.size()), 0));
    }
    return out.joinIntoString(", ");
}

struct Rig : ::testing::Test
{
    FakeDeviceLayer fake;
    ScopedDeviceLayer installed { fake };
    std::unique_ptr<TalvekProcessor> proc;

    void make(bool standalone = true)
    {
        const ScopedWrapperType type(standalone ? juce::AudioProcessor::wrapperType_Standalone
                                                : juce::AudioProcessor::wrapperType_Undefined);
        proc = std::make_unique<TalvekProcessor>();
        proc->stopTimer();
    }
    void SetUp() override { make(); }
    void TearDown() override
    {
        proc.reset();
        EXPECT_EQ(fake.wrongThreadCalls(), 0);
        EXPECT_EQ(fake.openPorts(), 0);
    }

    void set(const char* id, float plain)
    {
        auto* p = proc->parameters.getParameter(id);
        p->setValueNotifyingHost(p->convertTo0to1(plain));
    }
    void notes(bool on) { set("portNotes", on ? 1.0f : 0.0f); }
    void clockOut(bool on) { set("clockMode", on ? 2.0f : 0.0f); }
    // The next tick scans, as after a port setting.
    void scan()
    {
        std::atomic_ref<juce::int32>(proc->portReopenCountdown).store(60);
        proc->timerCallback();
    }
    HardwarePorts& ports() { return proc->ports; }
    PortStatus status() { return proc->getPortStatus(); }
};

juce::MidiBuffer noteOn(int note)
{
    juce::MidiBuffer b;
    b.addEvent(juce::MidiMessage::noteOn(1, note, juce::uint8(100)), 0);
    return b;
}
} // namespace

using HardwarePortsManager = Rig;

TEST_F(HardwarePortsManager, TheFirstTickScansOpensByIdentifierAndTellsThePage)
{
    EXPECT_EQ(status().portNoticeN, 0) << "nothing before the first scan";
    fake.add({ iac, "iac-1" });
    fake.add({ um, "20:0" });
    fake.add({ "Keystep", "30:0", false, true });
    fake.add({ "Launchpad Pro MK3 LPProMK3 MIDI", "40:0", false, true });
    notes(true);
    proc->timerCallback();
    EXPECT_EQ(events(fake), "open " + um);
    ASSERT_NE(ports().mainPort, nullptr);
    EXPECT_EQ(ports().mainPort->info().identifier, "20:0");
    EXPECT_EQ(ports().voicePortIndex, (std::array<int32_t, 4> { -1, -1, -1, -1 }));
    auto s = status();
    EXPECT_EQ(s.clockPorts, (juce::StringArray { iac, um }));
    EXPECT_EQ(s.clockOpen, um);
    EXPECT_EQ(s.portNotice, "Main port: " + um + " (auto).");
    EXPECT_EQ(s.portNoticeN, 1);
    EXPECT_TRUE(s.midiIns.isEmpty()) << "a scan that an action or the start asked for lists no inputs";

    const auto view = proc->getEngineView();
    EXPECT_EQ(view["portNotice"].toString(), s.portNotice);
    EXPECT_EQ(int(view["portNoticeN"]), 1);
    EXPECT_EQ(view["clockOpen"].toString(), um);
}

TEST_F(HardwarePortsManager, InputsAreListedTheTickBeforeEachScanOfSixty)
{
    fake.add({ "Keystep", "30:0", false, true });
    fake.add({ um, "20:0" });
    clockOut(true);
    proc->timerCallback(); // scans
    EXPECT_EQ(events(fake), "open " + um);
    fake.remove(um);
    for (int i = 0; i < 59; ++i)
        proc->timerCallback();
    EXPECT_TRUE(status().midiIns.isEmpty());
    EXPECT_EQ(events(fake), "") << "no scan before the 60th tick";
    proc->timerCallback(); // lists the inputs and scans
    EXPECT_EQ(status().midiIns, juce::StringArray { "Keystep" });
    EXPECT_EQ(events(fake), "close " + um);

    fake.add({ um, "20:1" });
    proc->timerCallback();
    EXPECT_EQ(events(fake), "");
    proc->setClockPort(um); // a setting scans on the next tick
    proc->timerCallback();
    EXPECT_EQ(events(fake), "open " + um);
}

TEST_F(HardwarePortsManager, NothingOpensInAPluginOrWithEveryVoiceOffAndTheClockInside)
{
    fake.add({ um, "20:0" });
    make(false);
    notes(true);
    clockOut(true);
    proc->timerCallback();
    EXPECT_EQ(events(fake), "") << "a plug-in has no hardware ports";

    make(true);
    notes(true);
    for (int v = 0; v < 4; ++v)
        proc->setVoicePort(v, "-");
    scan();
    EXPECT_EQ(events(fake), "");
    EXPECT_EQ(status().clockOpen, "");
    EXPECT_EQ(status().portNotice, "Main port: " + um + " (auto).") << "the pick is told even when unused";
    clockOut(true);
    scan();
    EXPECT_EQ(events(fake), "open " + um);
}

TEST_F(HardwarePortsManager, AVoiceOnTheAutoCandidateGetsAnExtraPort)
{
    fake.add({ um, "20:0" });
    notes(true);
    proc->setVoicePort(2, um);
    scan();
    EXPECT_EQ(events(fake), "open " + um);
    EXPECT_EQ(ports().mainPort, nullptr);
    ASSERT_NE(ports().extraPorts[0], nullptr);
    EXPECT_EQ(ports().extraPortNames[0], um);
    EXPECT_TRUE(ports().extraPresent[0]);
    EXPECT_EQ(ports().voicePortIndex, (std::array<int32_t, 4> { -1, -1, 0, -1 }));

    // A second device: the chords' voice moves onto it, the extra port moves to its new place.
    fake.add({ sport, "21:0" });
    proc->setVoicePort(1, sport);
    proc->panicRequest = false;
    scan();
    EXPECT_EQ(events(fake), "open " + sport) << "the open port on the same device is kept";
    EXPECT_EQ(ports().extraPortNames[0], sport);
    EXPECT_EQ(ports().extraPortNames[1], um);
    EXPECT_EQ(ports().voicePortIndex, (std::array<int32_t, 4> { -1, 0, 1, -1 }));
    EXPECT_TRUE(proc->panicRequest.load()) << "the voices' places changed";
    proc->panicRequest = false;
    scan();
    EXPECT_EQ(events(fake), "");
    EXPECT_FALSE(proc->panicRequest.load()) << "nothing changed";
}

TEST_F(HardwarePortsManager, AFailedOpenIsTriedAgainAtTheNextScan)
{
    fake.add({ um, "20:0" });
    fake.add({ sport, "21:0" });
    notes(true);
    proc->setClockPort(um);
    proc->setVoicePort(0, sport);
    fake.failNextOpen(um);
    fake.failNextOpen(sport);
    scan();
    EXPECT_EQ(events(fake), "");
    EXPECT_EQ(status().clockOpen, "");
    EXPECT_FALSE(ports().extraPresent[0]);
    EXPECT_EQ(status().portNoticeN, 0) << "a failed open is no notice";
    proc->panicRequest = false;
    scan();
    EXPECT_EQ(events(fake), "open " + sport + ", open " + um);
    EXPECT_EQ(status().clockOpen, um);
    EXPECT_TRUE(ports().extraPresent[0]);
    EXPECT_TRUE(proc->panicRequest.load()) << "the extra port became present";
}

TEST_F(HardwarePortsManager, UnpluggedAndBack)
{
    struct Case
    {
        const char* name;
        bool betweenScans; // back before the next scan, or missing for one
        bool sameId;
        juce::String notices;
    };
    const Case cases[] = {
        { "back between two scans under the same identifier", true, true, "" },
        { "back between two scans under a new identifier", true, false, "" },
        { "missing for a scan, back under the same identifier", false, true,
          um + " disconnected: it reconnects when it's back.|" + um + " connected." },
        { "missing for a scan, back under a new identifier", false, false,
          um + " disconnected: it reconnects when it's back.|" + um + " connected." },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        make();
        fake.add({ um, "20:0" });
        notes(true);
        proc->setClockPort(um);
        scan();
        EXPECT_EQ(events(fake), "open " + um);
        juce::StringArray notices;
        auto noticeNow = [&, n = status().portNoticeN]() mutable {
            if (status().portNoticeN != n)
                notices.add(status().portNotice);
            n = status().portNoticeN;
        };
        fake.remove(um);
        if (!c.betweenScans)
        {
            scan();
            noticeNow();
            EXPECT_EQ(events(fake), "close " + um) << "a gone device hears nothing more";
            EXPECT_EQ(status().clockOpen, "");
        }
        const auto id = fake.add({ um, c.sameId ? "20:0" : "20:1" });
        scan();
        noticeNow();
        if (c.betweenScans)
            EXPECT_EQ(events(fake), "open " + um + ", close " + um) << "the dead port is replaced";
        else
            EXPECT_EQ(events(fake), "open " + um);
        ASSERT_NE(ports().mainPort, nullptr);
        EXPECT_EQ(ports().mainPort->info().identifier, id);
        EXPECT_TRUE(ports().mainPort->alive());
        EXPECT_EQ(notices.joinIntoString("|"), c.notices);
        proc.reset();
        fake.remove(um);
        fake.takeLog();
    }
}

TEST_F(HardwarePortsManager, APortThatPlayedNotesHearsAllNotesOffBeforeItCloses)
{
    fake.add({ um, "20:0" });
    fake.add({ sport, "21:0" });
    notes(true);
    proc->setVoicePort(0, sport);
    scan();
    EXPECT_EQ(events(fake), "open " + sport + ", open " + um);

    // A note still waiting in the port when it closes must never sound.
    ports().extraPorts[0]->sendTimed(noteOn(60), 1.0e6, 48000.0);
    proc->setVoicePort(0, "");
    scan();
    EXPECT_EQ(events(fake), "off " + sport + ", close " + sport);

    // Notes off the ports: the main port goes too (the clock stays inside), after all-notes-off.
    notes(false);
    scan();
    EXPECT_EQ(events(fake), "off " + um + ", close " + um);

    // A port that only carried the clock closes as it is; so does one whose device went.
    clockOut(true);
    scan();
    EXPECT_EQ(events(fake), "open " + um);
    clockOut(false);
    scan();
    EXPECT_EQ(events(fake), "close " + um);
    notes(true);
    scan();
    EXPECT_EQ(events(fake), "open " + um);
    fake.remove(um);
    scan();
    // "auto" moves to the one interface left; the gone one only closes.
    EXPECT_EQ(events(fake), "open " + sport + ", close " + um);
    EXPECT_EQ(status().portNotice, "Main port: " + sport + " (auto).");
}

TEST_F(HardwarePortsManager, ThePortsCloseWithAllNotesOffWhenTheProcessorGoes)
{
    fake.add({ um, "20:0" });
    fake.add({ sport, "21:0" });
    fake.add({ iac, "22:0" });
    notes(true);
    proc->setVoicePort(1, sport);
    proc->setVoicePort(2, "-");
    proc->setClockPort(um);
    scan();
    EXPECT_EQ(events(fake), "open " + sport + ", open " + um);
    proc.reset();
    EXPECT_EQ(events(fake), "off " + um + ", close " + um + ", off " + sport + ", close " + sport);
}
