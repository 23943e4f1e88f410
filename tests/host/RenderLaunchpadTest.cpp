// A render's Launchpad: the "lp" and SysEx "midi" events as parsed, an "lp" message played into
// the open Launchpad input of the stand-in, the --leds lines read from the bytes that went out,
// and from outside a render with a Launchpad that checks --device-out, --leds and --map-out
// together; what is refused with a bundle.
#include "host/LedTrace.h"
#include "host/RenderDevices.h"
#include "host/RenderScript.h"
#include "support/HostRun.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <mutex>

using talvek::test::TempDir;
using Bytes = std::vector<juce::uint8>;

namespace
{
constexpr const char* lpName = "Launchpad Pro MK3 LPProMK3 MIDI";

Bytes bytesOf(const juce::MidiMessage& m)
{
    return { m.getRawData(), m.getRawData() + m.getRawDataSize() };
}

juce::String eventScript(const juce::String& event)
{
    return R"({ "devices": [], "events": [ { "sample": 0, )" + event + " } ] }";
}

juce::StringArray linesOf(const juce::File& f)
{
    juce::StringArray lines;
    f.readLines(lines);
    lines.removeEmptyStrings();
    return lines;
}

// Keeps what a stand-in input delivers.
struct Received final : juce::MidiInputCallback
{
    void handleIncomingMidiMessage(juce::MidiInput*, const juce::MidiMessage& m) override
    {
        const std::lock_guard g(lock);
        messages.push_back(bytesOf(m));
    }
    std::vector<Bytes> taken()
    {
        const std::lock_guard g(lock);
        return std::exchange(messages, {});
    }
    std::mutex lock;
    std::vector<Bytes> messages;
};
} // namespace

TEST(RenderLaunchpad, LpAndSysexEventsAsParsed)
{
    Bytes sysex64(64, 0x11);
    sysex64.front() = 0xF0;
    sysex64.back() = 0xF7;
    juce::StringArray sysex64Text;
    for (auto b : sysex64)
        sysex64Text.add(juce::String(b));
    struct Good
    {
        const char* key;
        juce::String bytes;
        Bytes expected;
    };
    const Good good[] = {
        { "lp", "144, 11, 100", { 0x90, 11, 100 } },
        { "lp", "176, 91, 0", { 0xB0, 91, 0 } },
        { "lp", "240, 0, 32, 41, 2, 14, 0, 17, 0, 0, 247", { 0xF0, 0x00, 0x20, 0x29, 0x02, 0x0E, 0x00, 0x11, 0x00, 0x00, 0xF7 } },
        { "lp", "248", { 0xF8 } },
        { "midi", "240, 0, 247", { 0xF0, 0x00, 0xF7 } }, // the leading zero is data, not a length
        { "midi", sysex64Text.joinIntoString(", "), sysex64 },
        { "midi", "192, 5", { 0xC0, 5 } },
    };
    for (const auto& g : good)
    {
        RenderScript s;
        juce::String error;
        ASSERT_TRUE(parseRenderScript(eventScript(juce::String("\"") + g.key + "\": [" + g.bytes + "]"), 1000.0, s, error))
            << g.key << " " << g.bytes << ": " << error;
        ASSERT_EQ(s.events.size(), 1u);
        EXPECT_EQ(s.events[0].kind, juce::String(g.key) == "lp" ? ScriptEvent::lp : ScriptEvent::midi);
        EXPECT_EQ(bytesOf(s.events[0].message), g.expected) << g.bytes;
    }

    auto sysex65 = sysex64Text;
    sysex65.insert(1, "1");
    struct Bad
    {
        juce::String event;
        const char* says;
    };
    const Bad bad[] = {
        { R"("lp": [])", "\"lp\" must be an array of 1 to 64 bytes" },
        { R"("lp": 144)", "\"lp\" must be an array of 1 to 64 bytes" },
        { R"("midi": [)" + sysex65.joinIntoString(", ") + "]", "\"midi\" must be an array of 1 to 64 bytes" },
        { R"("lp": [144, 11])", "wrong number of bytes" },
        { R"("lp": [144, 11, 100, 1])", "wrong number of bytes" },
        { R"("lp": [144, 11, 100, 144])", "a status byte then data bytes below 128" },
        { R"("lp": [144, 11, 200])", "a status byte then data bytes below 128" },
        { R"("lp": [11, 144, 100])", "a status byte then data bytes below 128" },
        { R"("lp": [144, 11.5, 100])", "whole numbers 0..255" },
        { R"("lp": [144, "11", 100])", "whole numbers 0..255" },
        { R"("lp": [256])", "whole numbers 0..255" },
        { R"("lp": [240, 0, 32])", "a SysEx runs from 240 (F0) to 247 (F7)" },       // no end
        { R"("midi": [240, 0, 144, 1, 247])", "a SysEx runs from 240 (F0) to 247 (F7)" }, // a status byte inside
        { R"("midi": [240, 247, 0, 247])", "a SysEx runs from 240 (F0) to 247 (F7)" },
        { R"("midi": [240])", "a SysEx runs from 240 (F0) to 247 (F7)" },
    };
    for (const auto& b : bad)
    {
        RenderScript s;
        juce::String error;
        EXPECT_FALSE(parseRenderScript(eventScript(b.event), 1000.0, s, error)) << b.event;
        EXPECT_TRUE(error.contains(b.says)) << b.event << ": " << error;
    }
}

// An "lp" message reaches the input the processor opened on the Launchpad (not another device's,
// not one that is closed or unplugged), whole, before apply returns.
TEST(RenderLaunchpad, AnLpEventArrivesOnTheOpenLaunchpadInput)
{
    RenderScript script;
    juce::String error;
    ASSERT_TRUE(parseRenderScript(juce::String(R"({ "devices": [ { "name": "Keys", "in": true }, { "name": ")") + lpName
                                      + R"(", "in": true } ], "events": [ { "sample": 0, "lp": [240, 0, 32, 41, 2, 14, 0, 17, 0, 0, 247] },
                                              { "sample": 0, "lp": [144, 11, 100] } ] })",
                                  1000.0, script, error))
        << error;
    RenderDevices devices;
    ASSERT_EQ(devices.start(script, {}, false, false, 48000.0), 0);
    auto& layer = talvek::deviceLayer();
    Received keys, pads;
    const auto playBoth = [&] {
        for (const auto& e : script.events)
            devices.apply(e);
    };

    playBoth();
    EXPECT_TRUE(pads.taken().empty()) << "no input open: dropped";

    auto keysIn = layer.openInput("fake-0", keys);
    auto padsIn = layer.openInput("fake-1", pads);
    ASSERT_TRUE(keysIn != nullptr && padsIn != nullptr);
    keysIn->start();
    padsIn->start();
    devices.collect(0); // the opens, as after a tick
    playBoth();
    EXPECT_EQ(pads.taken(), (std::vector<Bytes> { bytesOf(script.events[0].message), bytesOf(script.events[1].message) }));
    EXPECT_TRUE(keys.taken().empty()) << "another device's input never plays the Launchpad's messages";

    padsIn.reset();
    devices.collect(512);
    playBoth();
    EXPECT_TRUE(pads.taken().empty()) << "closed: dropped";
    padsIn = layer.openInput("fake-1", pads);
    padsIn->start();
    devices.collect(1024);
    ScriptEvent unplug;
    unplug.kind = ScriptEvent::plugging;
    unplug.device.name = lpName;
    devices.apply(unplug);
    playBoth();
    EXPECT_TRUE(pads.taken().empty()) << "unplugged: dropped";
    padsIn.reset();
    keysIn.reset();
    devices.collect(2048);
}

// The --leds lines: only a Launchpad's main port counts as the device, every LED ever sent in
// ascending order with its channel-2 colour, the mode of the last switch, and the host's output
// read at position 0 of a block whose frame went there.
TEST(RenderLaunchpad, LedLinesFollowTheBytesThatWentOut)
{
    using Entry = talvek::test::FakeDeviceLayer::Entry;
    const auto sent = [](const char* device, Bytes bytes) { return Entry { Entry::now, device, true, 0.0, 0, std::move(bytes) }; };
    const TempDir t;
    const auto file = t.dir.getChildFile("leds.jsonl");
    LedTrace trace;
    ASSERT_EQ(trace.open(file), 0);
    trace.device(0, { { Entry::open, lpName, true, 0.0, 0, {} } }); // no message: no line
    trace.device(512, { sent(lpName, { 0xF0, 0x00, 0x20, 0x29, 0x02, 0x0E, 0x0E, 0x01, 0xF7 }), sent(lpName, { 0xB0, 91, 2 }),
                        sent("Launchpad Pro MK3 LPProMK3 DAW", { 0x90, 11, 5 }), sent(lpName, { 0x90, 88, 10 }),
                        sent(lpName, { 0x91, 88, 9 }), sent(lpName, { 0x90, 11, 3 }) });
    trace.device(1024, { sent("Synth", { 0x90, 60, 100 }) });
    juce::MidiBuffer host;
    host.addEvent(juce::MidiMessage(0x90, 11, juce::uint8(100)), 0); // the block's own, before the frame
    host.addEvent(juce::MidiMessage(0x90, 88, juce::uint8(10)), 0);  // the frame: ends 88's flashing
    host.addEvent(juce::MidiMessage(0x90, 12, juce::uint8(7)), 3);   // the block's own, after it
    trace.host(1536, host, 1);
    trace.host(2048, host, 0); // no frame this block
    const Bytes live { 0xF0, 0x00, 0x20, 0x29, 0x02, 0x0E, 0x0E, 0x00, 0xF7 };
    trace.device(2560, { Entry { Entry::timed, lpName, true, 60.0, 0, live } });
    ASSERT_TRUE(trace.commit());
    EXPECT_EQ(linesOf(file),
              juce::StringArray({
                  R"({"sample":512,"via":"device","mode":"programmer","sent":5,"leds":{"11":3,"88":2314,"91":2}})",
                  R"({"sample":1536,"via":"host","mode":"programmer","sent":1,"leds":{"11":3,"88":10,"91":2}})",
                  R"({"sample":2560,"via":"device","mode":"live","sent":1,"leds":{"11":3,"88":10,"91":2}})",
              }));
}

TEST(RenderLaunchpad, TheHelpNamesTheAdditionsAndABundleRefusesThem)
{
    const auto help = runHost({ "--help" });
    EXPECT_TRUE(help.output.contains("--leds FILE") && help.output.contains("\"lp\": [BYTES]")
                && help.output.contains("a SysEx [240, ..., 247] of up"))
        << help.output;

    const TempDir t;
    const auto script = t.dir.getChildFile("s.json");
    const auto out = t.dir.getChildFile("out.wav").getFullPathName();
    struct Case
    {
        const char* script;
        juce::StringArray extra;
    };
    const Case cases[] = {
        { R"({ "events": [ { "sample": 0, "lp": [144, 11, 100] } ] })", {} },
        { R"({ "events": [] })", { "--leds", t.dir.getChildFile("leds.jsonl").getFullPathName() } },
    };
    for (const auto& c : cases)
    {
        script.replaceWithText(c.script);
        juce::StringArray args { "render", "--out", out, "--seconds", "0.1", "--script", script.getFullPathName(),
                                 "--plugin", TALVEK_VST3_PATH };
        args.addArray(c.extra);
        const auto r = runHost(args);
        EXPECT_EQ(r.exitCode, 2) << c.script << "\n" << r.output;
        EXPECT_TRUE(r.output.contains("need the in-process processor")) << r.output;
        EXPECT_FALSE(t.dir.getChildFile("leds.jsonl").exists());
    }
}

namespace
{
// A Launchpad from sample 0, answering programmer mode, with the switch on; at 800 samples a
// block the timer's ticks fall on block ends (one scan a second, 60 ticks apart). The play
// button stops the transport, pad 23 picks the Arp algorithm, pad 81 toggles the first step, a
// knob is learned through the host's input, and the device is pulled out at 1.2 s: the scan at
// 2 s closes its ports. Presses after it went are dropped; its layout report through the host's
// input then asks for a new set-up.
const char* const launchpadScript = R"({ "seed": 3,
  "devices": [ { "name": "Launchpad Pro MK3 LPProMK3 MIDI", "in": true, "echo": true } ],
  "events": [
    { "sample": 0, "param": "launchpad", "value": 1 },
    { "sample": 24000, "lp": [176, 20, 127] }, { "sample": 24800, "lp": [176, 20, 0] },
    { "sample": 28800, "lp": [144, 23, 127] }, { "sample": 29600, "lp": [128, 23, 0] },
    { "sample": 33600, "lp": [144, 81, 100] }, { "sample": 34400, "lp": [144, 81, 0] },
    { "sample": 38400, "learn": "target", "target": "k:cutoff" },
    { "sample": 40000, "midi": [176, 74, 41] },
    { "sample": 57600, "unplug": "Launchpad Pro MK3 LPProMK3 MIDI" },
    { "sample": 72000, "lp": [176, 20, 127] }, { "sample": 72800, "lp": [176, 20, 0] },
    { "sample": 105600, "lp": [176, 20, 127] }, { "sample": 106400, "lp": [176, 20, 0] },
    { "sample": 110400, "midi": [240, 0, 32, 41, 2, 14, 0, 17, 0, 0, 247] }
  ] })";

struct LaunchpadRender
{
    HostResult result;
    juce::StringArray devices, leds, map;
};

LaunchpadRender renderLaunchpad(const TempDir& t, const char* text = launchpadScript, const char* seconds = "2.5")
{
    const auto script = t.dir.getChildFile("lp.json");
    script.replaceWithText(text);
    const auto file = [&](const char* name) { return t.dir.getChildFile(name); };
    LaunchpadRender r;
    r.result = runHost({ "render", "--out", file("out.wav").getFullPathName(), "--seconds", seconds, "--block", "800",
                         "--script", script.getFullPathName(), "--device-out", file("devices.tsv").getFullPathName(),
                         "--leds", file("leds.jsonl").getFullPathName(), "--map-out", file("map.json").getFullPathName() });
    r.devices = linesOf(file("devices.tsv"));
    r.leds = linesOf(file("leds.jsonl"));
    r.map = linesOf(file("map.json"));
    return r;
}
} // namespace

TEST(RenderLaunchpad, ARenderWithALaunchpadTracesItsPortsItsLedsAndTheMap)
{
    const TempDir t;
    const auto r = renderLaunchpad(t);
    ASSERT_EQ(r.result.exitCode, 0) << r.result.output;

    // The ports: opened by the first tick, closed by the scan after the device went.
    juce::StringArray portLines;
    std::map<juce::int64, int> sentAt; // device messages by sample
    int setUps = 0;
    for (const auto& line : r.devices)
    {
        const auto cols = juce::StringArray::fromTokens(line, "\t", "");
        ASSERT_EQ(cols.size(), 5) << line;
        EXPECT_EQ(cols[2], lpName) << line;
        if (cols[1] == "open" || cols[1] == "close")
        {
            portLines.add(line);
            continue;
        }
        EXPECT_EQ(cols[1], "now") << "the frames go at once: " << line;
        EXPECT_EQ(cols[3], "-") << line;
        const auto sample = cols[0].getLargeIntValue();
        EXPECT_TRUE(sample >= 800 && sample < 57600) << "sent only while the device is there: " << line;
        ++sentAt[sample];
        setUps += cols[4] == "f0 00 20 29 02 0e 0e 01 f7";
    }
    const juce::String lp(lpName);
    juce::StringArray expectedPorts;
    for (const char* line : { "800\topen\t@\t-\tout", "800\topen\t@\t-\tin", "96000\tclose\t@\t-\tout",
                              "96000\tclose\t@\t-\tin" })
        expectedPorts.add(juce::String(line).replace("@", lp));
    EXPECT_EQ(portLines, expectedPorts);
    EXPECT_EQ(setUps, 1) << "the device's answer to programmer mode asks for no second set-up";

    // The LED lines: each one's sent matches the device's trace; the presses show.
    struct Line
    {
        juce::int64 sample;
        juce::String via, mode;
        int sent;
        juce::var leds;
    };
    std::vector<Line> lines;
    for (const auto& text : r.leds)
    {
        const auto v = juce::JSON::parse(text);
        lines.push_back({ juce::int64(v["sample"]), v["via"].toString(), v["mode"].toString(), int(v["sent"]), v["leds"] });
        ASSERT_EQ(lines.back().leds.getDynamicObject()->getProperties().size(), 106) << "every LED was sent: " << text;
        juce::StringArray keys;
        for (const auto& p : lines.back().leds.getDynamicObject()->getProperties())
            keys.add(p.name.toString());
        auto sorted = keys;
        std::sort(sorted.begin(), sorted.end(), [](const juce::String& a, const juce::String& b) { return a.getIntValue() < b.getIntValue(); });
        EXPECT_EQ(keys, sorted) << "ascending: " << text;
    }
    ASSERT_GE(lines.size(), 4u);
    const auto last = [&](juce::int64 before) {
        const Line* found = nullptr;
        for (const auto& l : lines)
            if (l.sample < before)
                found = &l;
        return found;
    };
    const auto led = [](const Line* l, int n) { return int(l->leds[juce::Identifier(juce::String(n))]); };

    EXPECT_EQ(lines[0].sample, 0);
    EXPECT_EQ(lines[0].via, "host") << "before the ports open the frames take the host's output";
    EXPECT_EQ(lines[0].mode, "programmer");
    EXPECT_EQ(lines[1].sample, 800);
    EXPECT_EQ(lines[1].via, "device") << "the opened output gets its own set-up";
    EXPECT_EQ(lines[1].mode, "programmer");
    for (const auto& l : lines)
        if (l.via == "device")
        {
            EXPECT_EQ(l.sent, sentAt[l.sample]) << "sample " << l.sample;
            sentAt.erase(l.sample);
        }
    EXPECT_TRUE(sentAt.empty()) << "every device message is in a line";

    EXPECT_EQ(led(last(24000), 20), 9) << "playing";
    EXPECT_EQ(led(last(28800), 20), 2) << "the play button stopped it";
    const auto* beforeArp = last(28800);
    const auto* arp = last(33600);
    EXPECT_EQ(led(arp, 23), 9);
    for (int n : { 21, 22, 24 })
        EXPECT_EQ(led(arp, n), 1) << n;
    EXPECT_NE(led(beforeArp, 23), 9);
    EXPECT_NE(led(last(33600), 81), led(last(38400), 81)) << "pad 81 toggled the first step";

    // After the close the frames take the host's output again, set up afresh; the presses made
    // after the device went were dropped (the transport stays stopped).
    const auto after = std::find_if(lines.begin(), lines.end(), [](const Line& l) { return l.sample >= 57600; });
    ASSERT_NE(after, lines.end());
    EXPECT_EQ(after->sample, 96000);
    EXPECT_EQ(after->via, "host");
    EXPECT_EQ(after->mode, "programmer");
    EXPECT_GT(after->sent, 106) << "a full redraw with its set-up";
    for (auto l = after; l != lines.end(); ++l)
    {
        EXPECT_EQ(l->via, "host");
        EXPECT_EQ(led(&*l, 20), 2) << l->sample;
    }
    const auto report = std::find_if(lines.begin(), lines.end(), [](const Line& l) { return l.sample == 110400; });
    ASSERT_NE(report, lines.end()) << "a layout report through the host's input (a SysEx midi event)";
    EXPECT_GT(report->sent, 106) << "it sets the device up again";

    ASSERT_EQ(r.map.size(), 1);
    EXPECT_EQ(r.map[0], R"({"map":{"cc|1|74":"k:cutoff"},"learned":"k:cutoff|cc|1|74","revision":1,"counter":1})");

    // The render waits for each press to arrive: a second run gives the same traces.
    const TempDir t2;
    const auto again = renderLaunchpad(t2);
    EXPECT_EQ(again.devices, r.devices);
    EXPECT_EQ(again.leds, r.leds);
}

// The render's end destroys the instance while it holds the device: the traces show the
// darkening frame (every LED off, then live mode) and the closes at the last block's end.
TEST(RenderLaunchpad, TheInstancesEndDarkensTheDeviceAndClosesItsPorts)
{
    const TempDir t;
    const auto r = renderLaunchpad(t, R"({ "devices": [ { "name": "Launchpad Pro MK3 LPProMK3 MIDI", "in": true } ],
                                          "events": [ { "sample": 0, "param": "launchpad", "value": 1 } ] })",
                                   "0.5");
    ASSERT_EQ(r.result.exitCode, 0) << r.result.output;
    ASSERT_GE(r.devices.size(), 2 + 107 + 2);
    const juce::String lp(lpName);
    EXPECT_EQ(r.devices[r.devices.size() - 2], "24000\tclose\t" + lp + "\t-\tout");
    EXPECT_EQ(r.devices[r.devices.size() - 1], "24000\tclose\t" + lp + "\t-\tin");
    EXPECT_EQ(r.devices[r.devices.size() - 3], "24000\tnow\t" + lp + "\t-\tf0 00 20 29 02 0e 0e 00 f7");
    ASSERT_FALSE(r.leds.isEmpty());
    const auto end = juce::JSON::parse(r.leds[r.leds.size() - 1]);
    EXPECT_EQ(int(end["sample"]), 24000);
    EXPECT_EQ(end["via"].toString(), "device");
    EXPECT_EQ(end["mode"].toString(), "live");
    EXPECT_EQ(int(end["sent"]), 107);
    for (const auto& p : end["leds"].getDynamicObject()->getProperties())
        EXPECT_EQ(int(p.value), 0) << p.name.toString();
}
