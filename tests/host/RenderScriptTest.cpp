// talvek-host render driven by a script: reproducible to the bit at every block size, following
// a host's tempo in the built plug-ins, refusing scripts it cannot follow.
#include "support/Fixtures.h"
#include "support/HostRun.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using talvek::test::TempDir;

namespace
{
const char* const timeline = R"({ "seed": 42, "knobs": { "density": 0.8 },
  "playHead": { "bpm": 124, "position": -1 },
  "events": [
    { "at": 0.3, "param": "beatOn", "value": 1 },
    { "at": 0.6, "action": 1 },
    { "at": 0.9, "pad": "repeat", "down": true },
    { "at": 1.3, "pad": "repeat", "down": false },
    { "at": 1.5, "transport": "stop" },
    { "at": 1.7, "transport": "play" },
    { "at": 2.0, "locate": 0 },
    { "at": 2.2, "bpm": 140 },
    { "at": 2.4, "param": "ccOut", "value": 1 },
    { "at": 2.5, "midi": [144, 60, 100] }
  ] })";

struct Render
{
    int exitCode = -1;
    juce::String output;
    juce::MemoryBlock wav;
    juce::StringArray midi;
};

Render render(const TempDir& t, const juce::String& script, juce::StringArray extra)
{
    const auto scriptFile = t.file("script.json");
    scriptFile.replaceWithText(script);
    const auto wav = t.file("out.wav"), mid = t.file("out.mid");
    juce::StringArray args { "render", "--out", wav.getFullPathName(), "--midi-out", mid.getFullPathName(),
                             "--script", scriptFile.getFullPathName() };
    args.addArray(extra);
    const auto r = runHost(args);
    Render out { r.exitCode, r.output, {}, {} };
    wav.loadFileAsData(out.wav);
    mid.readLines(out.midi);
    out.midi.removeEmptyStrings();
    return out;
}

std::vector<juce::int64> noteOnTimes(const juce::StringArray& midi)
{
    std::vector<juce::int64> r;
    for (const auto& line : midi)
    {
        const auto parts = juce::StringArray::fromTokens(line, "\t ", "");
        if (parts.size() >= 4 && parts[1].getHexValue32() >= 0x90 && parts[1].getHexValue32() <= 0x9F
            && parts[3].getHexValue32() > 0)
            r.push_back(parts[0].getLargeIntValue());
    }
    return r;
}
} // namespace

TEST(RenderScript, EveryBlockSizeGivesTheSameMidiAndTheSameSamples)
{
    TempDir t;
    const auto reference = render(t, timeline, { "--seconds", "3", "--block", "512" });
    ASSERT_EQ(reference.exitCode, 0) << reference.output;
    ASSERT_GT(reference.midi.size(), 40);
    for (const char* block : { "1", "7", "64", "8192" })
    {
        const auto r = render(t, timeline, { "--seconds", "3", "--block", block });
        ASSERT_EQ(r.exitCode, 0) << r.output;
        EXPECT_EQ(r.midi, reference.midi) << "block " << block;
        EXPECT_TRUE(r.wav == reference.wav) << "block " << block;
    }
}

TEST(RenderScript, AFixedSeedRendersTheSameBitsEveryRun)
{
    TempDir t;
    const auto a = render(t, timeline, { "--seconds", "2" });
    const auto b = render(t, timeline, { "--seconds", "2" });
    ASSERT_EQ(a.exitCode, 0) << a.output;
    EXPECT_TRUE(a.wav == b.wav);
    EXPECT_EQ(a.midi, b.midi);
    const auto other = render(t, juce::String(timeline).replace("\"seed\": 42", "\"seed\": 43"), { "--seconds", "2" });
    EXPECT_NE(other.midi, a.midi);
}

// A script's seed fixes the whole start, as --seed does: nothing of the fresh instance's random
// pattern is left to step back to, and the script's own moves at sample 0 land on the seeded
// pattern instead of being overwritten by it.
TEST(RenderScript, AScriptsSeedActsAsTheCommandLinesSeed)
{
    TempDir t;
    // Steps back (13), home (4) and regenerate (1) at once, then steps back again.
    const char* const backAtStart = R"({ "seed": 7, "playHead": { "bpm": 120 },
      "events": [ { "sample": 0, "action": 13 }, { "sample": 0, "action": 4 }, { "at": 0.5, "action": 1 },
                  { "at": 1.0, "action": 13 }, { "at": 1.0, "action": 13 } ] })";
    const auto first = render(t, backAtStart, { "--seconds", "2" });
    ASSERT_EQ(first.exitCode, 0) << first.output;
    ASSERT_GT(first.midi.size(), 10);
    for (int run = 0; run < 2; ++run)
    {
        const auto again = render(t, backAtStart, { "--seconds", "2" });
        EXPECT_EQ(again.midi, first.midi) << "run " << run;
        EXPECT_TRUE(again.wav == first.wav) << "run " << run;
    }

    // A density move at sample 0 plays the same under the script's seed as under --seed, and it
    // changes what plays.
    const char* const dense = R"({ %SEED% "playHead": { "bpm": 120 },
      "events": [ { "sample": 0, "param": "density", "value": 1 } ] })";
    const auto scriptSeed = render(t, juce::String(dense).replace("%SEED%", "\"seed\": 7,"), { "--seconds", "2" });
    const auto lineSeed = render(t, juce::String(dense).replace("%SEED%", ""), { "--seconds", "2", "--seed", "7" });
    const auto plain = render(t, R"({ "seed": 7, "playHead": { "bpm": 120 } })", { "--seconds", "2" });
    ASSERT_EQ(scriptSeed.exitCode, 0) << scriptSeed.output;
    ASSERT_EQ(lineSeed.exitCode, 0) << lineSeed.output;
    EXPECT_EQ(scriptSeed.midi, lineSeed.midi);
    EXPECT_TRUE(scriptSeed.wav == lineSeed.wav);
    EXPECT_NE(scriptSeed.midi, plain.midi) << "the density move at sample 0 changed nothing";

    // The script's knobs are set before the seed makes its pattern, as a state's knobs are for --seed.
    const auto knobbed = render(t, R"({ "seed": 7, "knobs": { "density": 1 }, "playHead": { "bpm": 120 } })", { "--seconds", "2" });
    ASSERT_EQ(knobbed.exitCode, 0) << knobbed.output;
    EXPECT_EQ(knobbed.midi, scriptSeed.midi);
}

TEST(RenderScript, TheBuiltPluginsFollowTheHostsTempo)
{
    TempDir t;
    for (const char* plugin : { TALVEK_VST3_PATH, TALVEK_LV2_PATH })
    {
        // 120 BPM at 48 kHz: every line's notes start on the 6000-sample grid. Without a play
        // head the plug-in's own 126 BPM does not fit that grid.
        const auto synced = render(t, R"({ "playHead": { "bpm": 120, "position": 0 } })",
                                   { "--plugin", plugin, "--seconds", "2" });
        ASSERT_EQ(synced.exitCode, 0) << plugin << "\n" << synced.output;
        const auto times = noteOnTimes(synced.midi);
        ASSERT_GT(times.size(), 4u) << plugin;
        for (auto time : times)
            EXPECT_TRUE(time % 6000 == 0 || time % 6000 == 1) << plugin << " note at " << time;

        const auto own = render(t, "{}", { "--plugin", plugin, "--seconds", "2" });
        ASSERT_EQ(own.exitCode, 0) << plugin << "\n" << own.output;
        int offGrid = 0;
        for (auto time : noteOnTimes(own.midi))
            offGrid += time % 6000 > 1 ? 1 : 0;
        EXPECT_GT(offGrid, 0) << plugin;
    }
}

TEST(RenderScript, OneScriptGivesTheSameMidiInProcessAndInTheBuiltPlugins)
{
    TempDir t;
    // Parameters by their in-process ids with plain values (floats over 0..1 and over 0.1..1, an
    // integer, a choice, a switch), tempo, a locate and the transport. Drift is 0: the generator's
    // random state is no part of the chunk a bundle starts from, so drift would draw other
    // numbers there. The play head gives the time in samples and no quarter notes, as JUCE's LV2
    // wrapper hands it on whatever the host sends, so that a tempo change moves all three alike.
    const juce::String moves = R"("playHead": { "bpm": 120, "position": 0, "ppq": false },
  "events": [
    { "sample": 0, "param": "drift", "value": 0 },
    { "at": 0.5, "param": "density", "value": 0.9 },
    { "at": 0.8, "param": "steps", "value": 12 },
    { "at": 1.0, "param": "scale", "value": 2 },
    { "at": 1.2, "param": "beatOn", "value": 1 },
    { "at": 1.4, "param": "gate", "value": 0.3 },
    { "at": 1.6, "locate": 8 },
    { "at": 2.0, "bpm": 132 },
    { "at": 2.4, "transport": "stop" },
    { "at": 2.6, "transport": "play" } ] })";
    struct Case
    {
        const char* name;
        juce::String script;
        juce::StringArray extra;
    };
    const Case cases[] = {
        { "the script's seed and knobs", "{ \"seed\": 1234, \"knobs\": { \"algo\": 2, \"density\": 0.4 }, " + moves, {} },
        { "--seed", "{ " + moves, { "--seed", "77", "--block", "37" } },
        { "a state chunk", "{ " + moves, { "--state", fixtureFile("golden/state.chunk").getFullPathName() } },
    };
    for (const auto& c : cases)
    {
        juce::StringArray args { "--seconds", "3.2" };
        args.addArray(c.extra);
        const auto reference = render(t, c.script, args);
        ASSERT_EQ(reference.exitCode, 0) << c.name << "\n" << reference.output;
        ASSERT_GT(reference.midi.size(), 60) << c.name;
        for (const char* plugin : { TALVEK_VST3_PATH, TALVEK_LV2_PATH })
        {
            juce::StringArray hosted(args);
            hosted.addArray({ "--plugin", plugin });
            const auto r = render(t, c.script, hosted);
            ASSERT_EQ(r.exitCode, 0) << c.name << " " << plugin << "\n" << r.output;
            EXPECT_EQ(r.midi, reference.midi) << c.name << " " << plugin;
        }
    }

    // The VST3 wrapper hands on the quarter notes too.
    const auto withQuarters = juce::String(cases[0].script).replace("\"ppq\": false", "\"ppq\": true");
    EXPECT_EQ(render(t, withQuarters, { "--seconds", "3.2", "--plugin", TALVEK_VST3_PATH }).midi,
              render(t, withQuarters, { "--seconds", "3.2" }).midi);

    // The moves reach the bundles: with density and steps events that keep the values held,
    // they play otherwise.
    const juce::String still = juce::String(cases[0].script)
                                   .replace("\"density\", \"value\": 0.9", "\"density\", \"value\": 0.4")
                                   .replace("\"steps\", \"value\": 12", "\"steps\", \"value\": 16");
    ASSERT_NE(still, cases[0].script);
    const auto reference = render(t, cases[0].script, { "--seconds", "3.2" });
    for (const char* plugin : { TALVEK_VST3_PATH, TALVEK_LV2_PATH })
        EXPECT_NE(render(t, still, { "--seconds", "3.2", "--plugin", plugin }).midi, reference.midi) << plugin;

    // Engine actions, slots and pads have no way into a bundle.
    const auto action = render(t, "{ \"events\": [ { \"at\": 0, \"action\": 2 } ] }",
                               { "--seconds", "0.1", "--plugin", TALVEK_VST3_PATH });
    EXPECT_EQ(action.exitCode, 2) << action.output;
}

TEST(RenderScript, EveryParameterIdReachesTheBuiltPlugins)
{
    TempDir t;
    const auto list = runHost({ "params" });
    ASSERT_EQ(list.exitCode, 0) << list.output;
    juce::StringArray events;
    for (const auto& row : juce::StringArray::fromLines(list.output.trim()))
    {
        const auto cells = juce::StringArray::fromTokens(row, "\t", "");
        ASSERT_GE(cells.size(), 7) << row;
        events.add("{ \"sample\": 0, \"param\": \"" + cells[1] + "\", \"value\": " + cells[5] + " }");
    }
    EXPECT_EQ(events.size(), 159);
    const juce::String script = "{ \"events\": [ " + events.joinIntoString(", ") + " ] }";
    for (const char* plugin : { TALVEK_VST3_PATH, TALVEK_LV2_PATH })
    {
        const auto r = render(t, script, { "--seconds", "0.05", "--plugin", plugin });
        EXPECT_EQ(r.exitCode, 0) << plugin << "\n" << r.output;
    }
}

// A page event is the page's action object at that time: the same as the script's own event for
// the same change, and an op the instrument does not know changes nothing.
TEST(RenderScript, PageEventsActAsThePageWould)
{
    TempDir t;
    const auto withEvent = [&](const char* event) {
        return render(t, juce::String(R"({ "seed": 7, "events": [ { "at": 0.5, %E% } ] })").replace("%E%", event),
                      { "--seconds", "2" });
    };
    const auto none = render(t, R"({ "seed": 7 })", { "--seconds", "2" });
    ASSERT_EQ(none.exitCode, 0) << none.output;
    const std::pair<const char*, const char*> same[] = {
        { R"("page": { "op": "regenNotes" })", R"("action": 7)" },
        { R"("page": { "op": "bpm", "value": 90 })", R"("bpm": 90)" },
        { R"("page": { "op": "mom", "i": 1, "down": true })", R"("pad": "break", "down": true)" },
    };
    for (const auto& [page, own] : same)
    {
        const auto a = withEvent(page), b = withEvent(own);
        ASSERT_EQ(a.exitCode, 0) << page << "\n" << a.output;
        EXPECT_EQ(a.midi, b.midi) << page;
        EXPECT_TRUE(a.wav == b.wav) << page;
        EXPECT_NE(a.midi, none.midi) << page << " changed nothing";
    }
    const auto unknown = withEvent(R"("page": { "op": "Regen" })");
    ASSERT_EQ(unknown.exitCode, 0) << unknown.output;
    EXPECT_EQ(unknown.midi, none.midi);
}

TEST(RenderScript, ScriptsItCannotFollowAreRefused)
{
    TempDir t;
    const char* const bad[] = {
        "not json",
        "[1, 2]",
        R"({ "events": [ { "param": "cutoff", "value": 0.5 } ] })",
        R"({ "events": [ { "at": -1, "action": 1 } ] })",
        R"({ "events": [ { "at": 0, "param": "noSuchThing", "value": 1 } ] })",
        R"({ "events": [ { "at": 0, "midi": [60, 144] } ] })",
        R"({ "events": [ { "at": 0, "midi": [144, 60] } ] })",
        R"({ "events": [ { "at": 0, "pad": "shake", "down": true } ] })",
        R"({ "events": [ { "at": 0, "transport": "pause" } ] })",
        R"({ "playHead": { "bpm": -5 } })",
        R"({ "seed": 1, "knobs": { "loudness": 1 } })",
        R"({ "events": [ { "at": 0, "wobble": 1 } ] })",
        R"({ "events": [ { "at": 0, "page": "regen" } ] })",
        R"({ "events": [ { "at": 0, "page": [ { "op": "regen" } ] } ] })",
    };
    for (const char* script : bad)
    {
        const auto r = render(t, script, { "--seconds", "0.1" });
        EXPECT_EQ(r.exitCode, 2) << script << "\n" << r.output;
        EXPECT_TRUE(r.output.contains("render:")) << script << "\n" << r.output;
    }

    // A knob id that is no generator knob names the ids there are, with or without a seed.
    for (const char* script : { R"({ "seed": 1, "knobs": { "loudness": 1 } })", R"({ "knobs": { "cutoff": 0.5 } })" })
    {
        const auto r = render(t, script, { "--seconds", "0.1" });
        EXPECT_EQ(r.exitCode, 2) << script << "\n" << r.output;
        EXPECT_TRUE(r.output.contains("is no generator knob; the knobs are algo, root, scale, steps, density"))
            << script << "\n" << r.output;
        EXPECT_TRUE(r.output.contains("bassStyle, dubSpread")) << r.output;
    }
}
