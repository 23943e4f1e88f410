// MIDI clock, the all-notes-off and the voices' notes on hardware ports from outside:
// talvek-host render --standalone over stand-in devices, with clock out switched on, the acid
// voice on a synth of its own and its channel changed by the page's actions in the script. The
// device trace shows each timed message at its sample with its due time.
#include "support/HostRun.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <vector>

using talvek::test::TempDir;

namespace
{
struct Line
{
    juce::int64 sample = 0;
    juce::String device;
    double due = 0.0;
    juce::String bytes; // hex, as the trace writes it
};

// The trace's timed lines, in order.
std::vector<Line> timedLines(const juce::File& trace)
{
    juce::StringArray lines;
    trace.readLines(lines);
    std::vector<Line> out;
    for (const auto& line : lines)
    {
        const auto cols = juce::StringArray::fromTokens(line, "\t", "");
        if (cols.size() == 5 && cols[1] == "timed")
            out.push_back({ cols[0].getLargeIntValue(), cols[2], cols[3].getDoubleValue(), cols[4] });
    }
    return out;
}

juce::String scriptWithOffset(int offsetIndex)
{
    // The main port is the one interface "auto" finds; the transport plays from 0 to 1.5 s; the
    // acid voice's channel becomes 4 at 1 s.
    return juce::String(R"({ "devices": [ { "name": "UM-ONE", "id": "20:0" }, { "name": "Synth A", "id": "21:0" } ],
    "seed": 7,
    "events": [ { "at": 0, "param": "clockMode", "value": 2 },
                { "at": 0, "param": "clockOffset", "value": OFFSET },
                { "at": 0, "param": "portNotes", "value": 1 },
                { "at": 0, "page": { "op": "voicePort", "v": 0, "name": "Synth A" } },
                { "at": 0, "page": { "op": "play" } },
                { "at": 1, "page": { "op": "voiceChan", "v": 0, "ch": 4 } },
                { "at": 1.5, "page": { "op": "play" } } ] })")
        .replace("OFFSET", juce::String(offsetIndex));
}

juce::String panicLine(int channel)
{
    return juce::String::toHexString(0xB0 + channel).toLowerCase() + " 7b 00";
}
} // namespace

TEST(RenderPortClock, ClockPanicAndNotesInTheDeviceTrace)
{
    for (const int offsetIndex : { 0, 16 })
    {
        SCOPED_TRACE(offsetIndex);
        const TempDir t;
        const auto script = t.dir.getChildFile("s.json");
        script.replaceWithText(scriptWithOffset(offsetIndex));
        const auto trace = t.dir.getChildFile("d.tsv");
        const int block = 480; // 10 ms: no event cuts a block
        const auto r = runHost({ "render", "--standalone", "--out", t.dir.getChildFile("o.wav").getFullPathName(),
                                 "--seconds", "2", "--sr", "48000", "--block", juce::String(block), "--script",
                                 script.getFullPathName(), "--device-out", trace.getFullPathName() });
        ASSERT_EQ(r.exitCode, 0) << r.output;
        const auto lines = timedLines(trace);
        ASSERT_FALSE(lines.empty());

        // Due one block after the block's start on the rendered clock, moved by the offset.
        for (const auto& l : lines)
            EXPECT_NEAR(l.due, double(l.sample + block) / 48.0 + 5.0 * offsetIndex - 40.0, 0.0011)
                << l.sample << " " << l.bytes;

        std::vector<Line> main, synth;
        for (const auto& l : lines)
            (l.device == "UM-ONE" ? main : synth).push_back(l);

        // The clock at 126 BPM: a tick every 952.38 samples from the play start. The first block
        // has no port yet (the first scan follows it), so the Start goes with the second.
        std::vector<juce::int64> ticks, wantTicks;
        std::vector<juce::int64> starts, stops;
        for (const auto& l : main)
        {
            if (l.bytes == "f8")
                ticks.push_back(l.sample);
            if (l.bytes == "fa")
                starts.push_back(l.sample);
            if (l.bytes == "fc")
                stops.push_back(l.sample);
        }
        for (juce::int64 k = 1; k * 2880000 / 3024 < 72000; ++k)
            wantTicks.push_back(k * 2880000 / 3024);
        EXPECT_EQ(ticks, wantTicks);
        EXPECT_EQ(starts, std::vector<juce::int64> { block });
        EXPECT_EQ(stops, std::vector<juce::int64> { 72000 });
        ASSERT_FALSE(main.empty());
        EXPECT_EQ(main.front().bytes, "fa");

        // The all-notes-off: when the voices first get their places (the scan's routing change)
        // and when the channel changes, on both ports, each time first in its block.
        for (const auto* port : { &main, &synth })
        {
            std::vector<juce::int64> panicSamples;
            for (size_t i = 0; i < port->size(); ++i)
                if ((*port)[i].bytes == panicLine(0))
                {
                    panicSamples.push_back((*port)[i].sample);
                    ASSERT_LE(i + 16, port->size());
                    for (int ch = 0; ch < 16; ++ch)
                    {
                        EXPECT_EQ((*port)[i + size_t(ch)].bytes, panicLine(ch));
                        EXPECT_EQ((*port)[i + size_t(ch)].sample, (*port)[i].sample);
                    }
                    // The clock goes out by a send of its own; no note of the block is before.
                    const auto blockStart = (*port)[i].sample;
                    for (size_t j = 0; j < i; ++j)
                    {
                        if ((*port)[j].sample >= blockStart)
                        {
                            EXPECT_TRUE((*port)[j].bytes.startsWith("f")) << "the panic goes before the block's notes";
                        }
                    }
                }
            EXPECT_EQ(panicSamples, (std::vector<juce::int64> { block, 48000 }));
        }

        // The acid voice's notes on its own synth, on channel 1 and from 1 s on channel 4; the
        // drums stay on the main port.
        int before = 0, after = 0;
        for (const auto& l : synth)
        {
            if (l.bytes.startsWith("90"))
            {
                ++before;
                EXPECT_LT(l.sample, 48000);
            }
            if (l.bytes.startsWith("93"))
            {
                ++after;
                EXPECT_GE(l.sample, 48000);
            }
            EXPECT_FALSE(l.bytes.startsWith("99")) << "no drums on the voice's synth";
        }
        EXPECT_GT(before, 0);
        EXPECT_GT(after, 0);
    }
}
