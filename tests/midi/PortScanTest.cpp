// The port scan's decisions, scan after scan: the main port "auto" picks and keeps, the
// notices with their exact texts and the counter, each voice's place and the extra ports it
// needs. Each case is a run of scans; every scan starts from what the one before left.
#include "midi/PortScan.h"

#include <gtest/gtest.h>

using namespace talvek;

// The table's rows leave the trailing expectations (counter, places, extra ports) at their
// defaults when a scan has nothing to say about them.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace
{
// Short names for the two switches in the rows below, portNotes then clock, which are written side
// by side and would be hard to tell apart as true and false.
constexpr bool on = true, off = false;

// Rows fill this struct by position, inputs first and expectations after them. A field added in
// the middle shifts the meaning of the values behind it in the rows.
struct Scan
{
    juce::StringArray listed;
    juce::String clockPort = "auto";
    VoicePorts voices {};
    bool portNotes = on;
    bool clock = on; // the clock goes out
    // Expected:
    juce::String main;
    juce::StringArray notices;
    // Runs on through the scans of a case and rises by one per notice, so it is the total so far:
    // a scan with two notices takes it from 1 to 3.
    int32_t counter = 0;
    // -1 puts the voice on the main port, even while there is none; -2 gives it no port; 0 and up
    // is a position in extras.
    std::array<int32_t, numVoicePorts> index { -1, -1, -1, -1 };
    // A named device stays listed here while it is unplugged, so the voices' indices don't move
    // when it goes or returns.
    juce::StringArray extras;
};

struct Case
{
    const char* name;
    std::vector<Scan> scans;
};

const juce::String um = "UM-ONE:UM-ONE MIDI 1 24:0", sport = "USB Midisport 2x2 Port 1", a = "Synth A", b = "Synth B";
const VoicePorts allMain {};
const juce::String gone = " disconnected: it reconnects when it's back.";

// Built at start-up from the strings above, so it has to stay below them in this file. The case
// with several notices shows the bookkeeping: um is told first (counter 1), then a and b vanish
// together (3) and return together (5). Their notices come in the order of the voices, a before b,
// although the third scan lists b first.
const std::vector<Case> cases {
    { "auto picks the one interface and keeps it when a second is plugged in",
      { { { "IAC Driver Bus 1", um }, "auto", allMain, on, on, um, { "Main port: " + um + " (auto)." }, 1 },
        { { "IAC Driver Bus 1", sport, um }, "auto", allMain, on, on, um, {}, 1 } } },
    { "two interfaces and no earlier pick: no main port, no notice",
      { { { um, sport }, "auto", allMain, on, on, "", {}, 0 } } },
    { "software, network and own ports are no interface",
      { { { "Midi Through:Midi Through Port-0 14:0", "IAC Bus 2", "Network Session 1", "Virtual Raw MIDI 1-0",
            "loopMIDI Port", "Microsoft GS Wavetable Synth", "TALVEK out", "Launchpad X", um },
          "auto", allMain, on, on, um, { "Main port: " + um + " (auto)." }, 1 } } },
    { "only software ports: nothing",
      { { { "Midi Through:Midi Through Port-0 14:0", "iac bus 1" }, "auto", allMain, on, on, "", {}, 0 } } },
    { "the Launchpad's MIDI socket comes before any interface",
      { { { um, "Launchpad Pro MK3 LPProMK3 DIN" }, "auto", allMain, on, on, "Launchpad Pro MK3 LPProMK3 DIN",
          { "Main port: Launchpad Pro MK3 LPProMK3 DIN (auto)." }, 1 } } },
    { "a voice on the device auto would pick gets it as an extra port",
      { { { um }, "auto", { "", "", um, "" }, on, on, "", {}, 0, { -1, -1, 0, -1 }, { um } },
        { { um, sport }, "auto", { "", "", um, "" }, on, on, sport, { "Main port: " + sport + " (auto)." }, 1,
          { -1, -1, 0, -1 }, { um } } } },
    { "an earlier pick that a voice now names is given up",
      { { { um, "IAC" }, "auto", allMain, on, on, um, { "Main port: " + um + " (auto)." }, 1 },
        { { um, "IAC" }, "auto", { um, "", "", "" }, on, on, "", {}, 1, { 0, -1, -1, -1 }, { um } } } },
    { "the auto pick unplugged and back: picked and told again",
      { { { um }, "auto", allMain, on, on, um, { "Main port: " + um + " (auto)." }, 1 },
        { {}, "auto", allMain, on, on, "", {}, 1 },
        { { um }, "auto", allMain, on, on, um, { "Main port: " + um + " (auto)." }, 2 } } },
    { "a named main port unplugged and back",
      { { { um }, um, allMain, on, on, um, {}, 0 },
        { {}, um, allMain, on, on, "", { um + gone }, 1 },
        { {}, um, allMain, on, on, "", {}, 1 },
        { { sport, um }, um, allMain, on, on, um, { um + " connected." }, 2 } } },
    { "a port named before it is plugged in: connected, never disconnected",
      { { { sport }, um, allMain, on, on, "", {}, 0 },
        { { um }, um, allMain, on, on, um, { um + " connected." }, 1 } } },
    { "several notices in one scan, the last one shown",
      { { { a, b, um }, "auto", { a, "", b, "" }, on, on, um, { "Main port: " + um + " (auto)." }, 1,
          { 0, -1, 1, -1 }, { a, b } },
        { { um }, "auto", { a, "", b, "" }, on, on, um, { a + gone, b + gone }, 3, { 0, -1, 1, -1 }, { a, b } },
        { { b, a, um }, "auto", { a, "", b, "" }, on, on, um, { a + " connected.", b + " connected." }, 5,
          { 0, -1, 1, -1 }, { a, b } } } },
    { "voices on one device share one extra port; the named main port's name is the main port",
      { { { a, um }, um, { a, um, "-", a }, on, off, um, {}, 0, { 0, -1, -2, 0 }, { a } } } },
    { "every voice on no port and the clock inside: no main port",
      { { { um }, "auto", { "-", "-", "-", "-" }, on, off, "", { "Main port: " + um + " (auto)." }, 1, { -2, -2, -2, -2 } },
        { { um }, "auto", { "-", "-", "-", "-" }, on, on, um, {}, 1, { -2, -2, -2, -2 } } } },
    { "notes off the ports: no voice has a place, the clock keeps the main port",
      { { { um, a }, um, { a, "", "", "" }, off, on, um, {}, 0, { -2, -2, -2, -2 } },
        { { um, a }, um, { a, "", "", "" }, off, off, "", {}, 0, { -2, -2, -2, -2 } } } },
};
} // namespace

TEST(PortScan, ScansInARow)
{
    for (const auto& c : cases)
    {
        // Fresh for each case, so cases can be added, removed or reordered without affecting one
        // another.
        PortScanMemory memory;
        for (size_t i = 0; i < c.scans.size(); ++i)
        {
            const Scan& s = c.scans[i];
            SCOPED_TRACE(std::string(c.name) + ", scan " + std::to_string(i + 1));
            PortScanInput in { s.listed, s.clockPort, s.voices, s.portNotes, s.clock };
            // Kept for the status text: a scan without notices must leave the text of the earlier
            // scan standing.
            const PortScanMemory before = memory;
            const PortScan r = scanPorts(in, memory);
            EXPECT_EQ(r.mainPort, s.main);
            // Joining the lists compares texts, order and number of notices at once, and a failure
            // prints them in one readable line.
            EXPECT_EQ(r.notices.joinIntoString(" | "), s.notices.joinIntoString(" | "));
            EXPECT_EQ(r.memory.statusCounter, s.counter);
            EXPECT_EQ(r.memory.statusText, s.notices.isEmpty() ? before.statusText : s.notices[s.notices.size() - 1]);
            EXPECT_EQ(r.voicePortIndex, s.index);
            EXPECT_EQ(r.extraNames.joinIntoString(" | "), s.extras.joinIntoString(" | "));
            // Without this handover each scan would count as a first one: an unplugged port would
            // never be told as disconnected, since that needs a scan that had seen it.
            memory = r.memory;
        }
    }
}

TEST(PortScan, InputsWithoutTheLaunchpadsOwnOnceEach)
{
    // Names with LPProMK3 in them drop out, whether it stands at the end or inside brackets, and
    // the second Keystep is merged into the first. The Midi Through port stays, although auto
    // refuses it as a main port.
    const juce::StringArray listed { "Keystep", "Launchpad Pro MK3 LPProMK3 MIDI", "MIDIIN2 (LPProMK3 MIDI)",
                                     "Launchpad Pro MK3 LPProMK3 DAW", "Keystep", "Midi Through Port-0" };
    EXPECT_EQ(filterableInputs(listed).joinIntoString("|"), "Keystep|Midi Through Port-0");
}
