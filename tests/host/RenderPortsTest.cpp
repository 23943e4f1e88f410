// The hardware port manager from outside: talvek-host render --standalone over stand-in devices,
// with the port settings changed by the page's actions in the script. The trace shows the opens,
// closes and notices at the end of the block whose tick did them; without --standalone, or
// without a "devices" list, nothing reaches any device.
#include "support/HostRun.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using talvek::test::TempDir;

namespace
{
// The chords' voice on a synth of its own, pulled out at 0.5 s and plugged back in at 1.2 s
// under a new identifier; the others on the main port that "auto" finds (the kernel's loop-back
// port is no interface, and the synth a voice names is not a candidate).
const char* const portScript = R"({ "devices": [ { "name": "Midi Through Port-0", "id": "14:0" },
                   { "name": "UM-ONE", "id": "20:0" }, { "name": "Synth A", "id": "21:0" } ],
    "events": [ { "at": 0, "param": "portNotes", "value": 1 },
                { "at": 0, "page": { "op": "voicePort", "v": 1, "name": "Synth A" } },
                { "at": 0.5, "unplug": "Synth A" },
                { "at": 1.2, "plug": "Synth A", "id": "21:1" } ] })";

// The trace's open, close and notice lines (messages left out).
juce::StringArray portLines(const juce::File& trace)
{
    juce::StringArray lines, out;
    trace.readLines(lines);
    for (const auto& line : lines)
    {
        const auto cols = juce::StringArray::fromTokens(line, "\t", "");
        if (cols.size() == 5 && (cols[1] == "open" || cols[1] == "close" || cols[1] == "notice"))
            out.add(line);
    }
    return out;
}
} // namespace

TEST(RenderPorts, OpensClosesAndNoticesInTheDeviceTrace)
{
    const TempDir t;
    const auto script = t.dir.getChildFile("s.json");
    script.replaceWithText(portScript);
    const auto wav = t.dir.getChildFile("o.wav").getFullPathName();
    const auto trace = t.dir.getChildFile("d.tsv");
    const juce::StringArray common { "render", "--out", wav, "--seconds", "2.5", "--sr", "48000", "--block", "512",
                                     "--script", script.getFullPathName(), "--device-out", trace.getFullPathName() };

    auto args = common;
    args.add("--standalone");
    const auto r = runHost(args);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // Scans at the first tick after the actions (the end of the first block), then once a
    // second of rendered time: ticks 60 and 120 follow the blocks ending at 48064 and 96000 (a
    // block ends at each event: 24000 + 47 x 512, 57600 + 75 x 512).
    EXPECT_EQ(portLines(trace).joinIntoString("\n"), juce::StringArray({
        "512\topen\tSynth A\t-\tout",
        "512\topen\tUM-ONE\t-\tout",
        "512\tnotice\t-\t-\tMain port: UM-ONE (auto).",
        "48064\tclose\tSynth A\t-\tout",
        "48064\tnotice\t-\t-\tSynth A disconnected: it reconnects when it's back.",
        "96000\topen\tSynth A\t-\tout",
        "96000\tnotice\t-\t-\tSynth A connected.",
        // The instance's end closes both ports, at the end of the render.
        "120000\tclose\tUM-ONE\t-\tout",
        "120000\tclose\tSynth A\t-\tout",
    }).joinIntoString("\n"));

    EXPECT_TRUE(runHost({ "--help" }).output.contains("SAMPLE<TAB>notice<TAB>-<TAB>-"));

    const auto plugin = runHost(common);
    ASSERT_EQ(plugin.exitCode, 0) << plugin.output;
    EXPECT_TRUE(portLines(trace).isEmpty()) << "no hardware ports outside the standalone app";
}
