// A render script's MIDI devices: the "devices" list and the plug and unplug events as parsed,
// the stand-in installed for the render and the machine's layer back after it, the --device-out
// trace line by line, and talvek-host's devices command and refusals from outside.
#include "host/DeviceList.h"
#include "host/RenderDevices.h"
#include "host/RenderScript.h"
#include "midi/DeviceLayer.h"
#include "midi/SystemDeviceLayer.h"
#include "support/HostRun.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using talvek::test::TempDir;

namespace
{
// EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions that return
// void. After a failed parse the test goes on with whatever s holds, so the error text printed
// here is the first thing to read.
RenderScript parsed(const juce::String& text)
{
    RenderScript s;
    juce::String error;
    EXPECT_TRUE(parseRenderScript(text, 1000.0, s, error)) << error;
    return s;
}

// Takes raw bytes with a sample position for each message. MidiBuffer copies the bytes as they are
// added, so the temporary vectors may go once the call is over.
juce::MidiBuffer buffer(std::initializer_list<std::pair<std::vector<juce::uint8>, int>> messages)
{
    juce::MidiBuffer b;
    for (const auto& [bytes, position] : messages)
        b.addEvent(bytes.data(), int(bytes.size()), position);
    return b;
}
// The event the parser would give for a "plug" (in true) or an "unplug" (in false). The device's
// id is not set, which for a plug asks for a fresh identifier.
ScriptEvent plugging(bool in, const char* name)
{
    ScriptEvent e;
    e.kind = ScriptEvent::plugging;
    e.flag = in;
    e.device.name = name;
    return e;
}
} // namespace

TEST(DeviceScript, TheDevicesListAndTheDeviceEvents)
{
    // The defaults differ by where a device is named: one in the "devices" list has only its
    // output unless "in" says otherwise, one in a "plug" event has both ports. The events stand
    // out of order here on purpose, at samples 20, 10 and 30.
    const auto s = parsed(R"({ "devices": [ { "name": "LP" }, { "name": "Keys", "id": "24:0", "out": false, "in": true,
                                               "echo": true, "failOpen": true } ],
        "events": [ { "sample": 20, "unplug": "LP" }, { "sample": 10, "plug": "LP", "id": "28:0" },
                    { "sample": 30, "plug": "Other", "in": false } ] })");
    ASSERT_TRUE(s.devices.has_value());
    ASSERT_EQ(s.devices->size(), 2u);
    const auto& lp = (*s.devices)[0];
    EXPECT_EQ(lp.id, "fake-0") << "the list position names a device without an id";
    EXPECT_TRUE(lp.out);
    EXPECT_FALSE(lp.in || lp.echo || lp.failOpen);
    const auto& keys = (*s.devices)[1];
    EXPECT_EQ(keys.id, "24:0");
    EXPECT_TRUE(!keys.out && keys.in && keys.echo && keys.failOpen);
    // Events come back sorted by sample: the plug at 10 is now first, the unplug at 20 second and
    // the plug of "Other" at 30 last.
    ASSERT_EQ(s.events.size(), 3u);
    EXPECT_EQ(s.events[0].kind, ScriptEvent::plugging);
    EXPECT_TRUE(s.events[0].flag);
    EXPECT_EQ(s.events[0].device.id, "28:0");
    EXPECT_TRUE(s.events[0].device.out && s.events[0].device.in) << "a plugged device has both ports by default";
    EXPECT_FALSE(s.events[1].flag);
    EXPECT_EQ(s.events[1].device.name, "LP");
    EXPECT_TRUE(s.events[2].device.id.isEmpty()) << "plugged without an id: a fresh one";
    EXPECT_FALSE(s.events[2].device.in);
    // A script without the key leaves the optional empty, which is not the same as an empty list:
    // the refusals below show that device events are accepted only with a list.
    EXPECT_FALSE(parsed(R"({ "events": [] })").devices.has_value());

    struct Bad
    {
        const char* script;
        // A part of the error text, looked for with contains(), so the wording around it may
        // change.
        const char* says;
    };
    // Each row breaks one rule. The rows with bad event names carry an empty "devices" list so
    // that the name is what fails; the last row leaves the list out and has a good name, so that
    // the missing list is.
    const Bad bad[] = {
        { R"({ "devices": {} })", "\"devices\" must be an array" },
        { R"({ "devices": [ 3 ] })", "\"devices\"[0] must be an object" },
        { R"({ "devices": [ { "id": "x" } ] })", "needs a device name" },
        { R"({ "devices": [ { "name": "" } ] })", "needs a device name" },
        { R"({ "devices": [ { "name": "LP", "in": 1 } ] })", "\"in\" must be true or false" },
        { R"({ "devices": [ { "name": "LP", "id": "" } ] })", "\"id\" must be a text" },
        { R"({ "devices": [], "events": [ { "sample": 0, "plug": 5 } ] })", "\"plug\" needs a device name" },
        { R"({ "devices": [], "events": [ { "sample": 0, "unplug": "" } ] })", "\"unplug\" needs a device name" },
        { R"({ "events": [ { "sample": 0, "unplug": "LP" } ] })", "need the script's \"devices\" list" },
    };
    for (const auto& b : bad)
    {
        // A new script and error for each row, so that no message left from the row before can
        // satisfy the check.
        RenderScript s2;
        juce::String error;
        EXPECT_FALSE(parseRenderScript(b.script, 1000.0, s2, error)) << b.script;
        EXPECT_TRUE(error.contains(b.says)) << b.script << ": " << error;
    }
}

// Follows one output port from open to close and checks the sample each step is traced at. Calls
// to the layer are stamped only by the next collect(), with the sample it is given plus the
// message's own position in its buffer.
TEST(DeviceScript, TheRendersStandInTracesEverySendOpenAndClose)
{
    const TempDir t;
    const auto traceFile = t.dir.getChildFile("devices.tsv");
    const auto script = parsed(R"({ "devices": [ { "name": "LP", "in": true } ] })");
    {
        RenderDevices devices;
        ASSERT_EQ(devices.start(script, traceFile, true, false, 48000.0), 0);
        auto& layer = talvek::deviceLayer();
        ASSERT_EQ(dynamic_cast<talvek::SystemDeviceLayer*>(&layer), nullptr) << "the stand-in is in place";
        ASSERT_EQ(layer.outputs().size(), 1u);
        ASSERT_EQ(layer.inputs().size(), 1u);

        devices.setTime(960); // 20 ms
        // "fake-0" is the identifier LP gets from its place in the list, as the script gives no
        // id.
        auto out = layer.openOutput("fake-0");
        ASSERT_NE(out, nullptr);
        devices.collect(960); // the open, as after a tick at the end of a block
        EXPECT_TRUE(out->sendNow(buffer({ { { 0x90, 0x3C, 0x64 }, 0 }, { { 0xB0, 0x01, 0x7F }, 5 } })));
        // At 48000 Hz the position 24 is 0.5 ms, so with the clock at 20 ms the message is due at
        // 20.500, the figure in the trace's fourth column.
        EXPECT_TRUE(out->sendTimed(buffer({ { { 0x80, 0x3C, 0x00 }, 24 } }), layer.nowMs(), 48000.0));
        // Stamps the three sends above: 1024 + 0 and 1024 + 5 for the immediate ones, 1024 + 24 =
        // 1048 for the timed one.
        devices.collect(1024); // a block starting at sample 1024
        // Letting go of the port closes it. The close waits for the next collect() and so is
        // traced at 2048.
        out.reset();

        // LP2 comes before LP goes, so both are there for a moment and "fake-0" is still taken
        // when the new identifier is chosen.
        devices.apply(plugging(true, "LP2"));
        devices.apply(plugging(false, "LP"));
        ASSERT_EQ(layer.outputs().size(), 1u);
        EXPECT_EQ(layer.outputs()[0].name, "LP2");
        EXPECT_EQ(layer.outputs()[0].identifier, "fake-1") << "a fresh identifier, not the one that went";
        devices.collect(2048);
        EXPECT_TRUE(devices.commit());
    }
    EXPECT_NE(dynamic_cast<talvek::SystemDeviceLayer*>(&talvek::deviceLayer()), nullptr) << "the machine's layer is back";

    juce::StringArray lines;
    traceFile.readLines(lines);
    lines.removeEmptyStrings();
    // The columns are sample, kind, device name, due time in ms or "-", and then the bytes in hex
    // or the port's direction. Plugging and unplugging leave no lines of their own.
    EXPECT_EQ(lines, juce::StringArray({ "960\topen\tLP\t-\tout",
                                         "1024\tnow\tLP\t-\t90 3c 64",
                                         "1029\tnow\tLP\t-\tb0 01 7f",
                                         "1048\ttimed\tLP\t20.500\t80 3c 00",
                                         "2048\tclose\tLP\t-\tout" }));
}

// Outputs are listed first, then inputs, each in the order the devices were added. A device with
// both ports gets two lines, and the mark goes to the MIDI port but not to the DAW port of the
// same Launchpad.
TEST(DeviceScript, TheDevicesCommandsLinesMarkTheLaunchpadsMainPort)
{
    talvek::test::FakeDeviceLayer fake;
    fake.add({ "Launchpad Pro MK3 LPProMK3 MIDI", "24:0", true, true });
    fake.add({ "Launchpad Pro MK3 LPProMK3 DAW", "24:1", true, true });
    fake.add({ "Midi Through Port-0", "14:0", false, true });
    EXPECT_EQ(deviceList(fake), "out\t24:0\tLaunchpad Pro MK3 LPProMK3 MIDI\tlaunchpad\n"
                                "out\t24:1\tLaunchpad Pro MK3 LPProMK3 DAW\n"
                                "in\t24:0\tLaunchpad Pro MK3 LPProMK3 MIDI\tlaunchpad\n"
                                "in\t24:1\tLaunchpad Pro MK3 LPProMK3 DAW\n"
                                "in\t14:0\tMidi Through Port-0\n");
}

TEST(DeviceScript, TalvekHostsDevicesCommandAndItsRefusals)
{
    // This machine may have no MIDI devices at all: every line there is, is well formed.
    const auto listed = runHost({ "devices" });
    ASSERT_EQ(listed.exitCode, 0) << listed.output;
    for (const auto& line : juce::StringArray::fromLines(listed.output.trim()))
    {
        if (line.isEmpty())
            continue;
        // No quote characters are given, so a quotation mark in a device's name cannot join two
        // columns into one.
        const auto cols = juce::StringArray::fromTokens(line, "\t", "");
        EXPECT_TRUE(cols.size() == 3 || (cols.size() == 4 && cols[3] == "launchpad")) << line;
        EXPECT_TRUE(cols[0] == "out" || cols[0] == "in") << line;
    }
    // Exit code 2 is how the command line refuses: devices takes no --plugin.
    EXPECT_EQ(runHost({ "devices", "--plugin", TALVEK_VST3_PATH }).exitCode, 2);
    const auto help = runHost({ "--help" });
    EXPECT_TRUE(help.output.contains("--device-out FILE") && help.output.contains("\"devices\": [")
                && help.output.contains("\"unplug\": NAME"));

    const TempDir t;
    // Both events fall inside the 0.5 s render, so the device goes and comes back while it runs.
    const auto script = t.dir.getChildFile("s.json");
    script.replaceWithText(R"({ "devices": [ { "name": "Launchpad Pro MK3 LPProMK3 MIDI", "in": true, "echo": true } ],
        "events": [ { "at": 0.1, "unplug": "Launchpad Pro MK3 LPProMK3 MIDI" },
                    { "at": 0.2, "plug": "Launchpad Pro MK3 LPProMK3 MIDI" } ] })");
    const auto wav = t.dir.getChildFile("o.wav").getFullPathName();
    const auto trace = t.dir.getChildFile("d.tsv");
    const auto ok = runHost({ "render", "--out", wav, "--seconds", "0.5", "--script", script.getFullPathName(),
                              "--device-out", trace.getFullPathName() });
    ASSERT_EQ(ok.exitCode, 0) << ok.output;
    EXPECT_TRUE(trace.existsAsFile());
    juce::StringArray lines;
    trace.readLines(lines);
    lines.removeEmptyStrings();
    for (const auto& line : lines)
        EXPECT_EQ(juce::StringArray::fromTokens(line, "\t", "").size(), 5) << line;

    // The same script that just rendered is refused once a plugin bundle is named, so the refusal
    // comes from --plugin and not from the script.
    const auto bundle = runHost({ "render", "--out", wav, "--script", script.getFullPathName(), "--plugin", TALVEK_VST3_PATH });
    EXPECT_EQ(bundle.exitCode, 2);
    EXPECT_TRUE(bundle.output.contains("need the in-process processor")) << bundle.output;
    const auto noScript = runHost({ "render", "--out", wav, "--device-out", trace.getFullPathName() });
    EXPECT_EQ(noScript.exitCode, 2);
    EXPECT_TRUE(noScript.output.contains("needs a --script with a \"devices\" list")) << noScript.output;
}
