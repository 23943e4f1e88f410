// The MIDI map's text forms, the processor's map object, and the settings drawer's input masks.
#include "midi/MidiMap.h"
#include "midi/MidiSetup.h"
#include "processor/TalvekProcessor.h"
#include "state/JsonText.h"

#include <gtest/gtest.h>

using namespace talvek;

TEST(MidiMapText, KeysAndTargets)
{
    // A controller's key is (channel - 1) * 128 + number, so 74 + 128 * 15 is channel 16. Notes
    // use the same layout from 2048, just past the last controller key, 2047.
    EXPECT_EQ(keyString(73, kindAbsolute), "cc|1|73");
    EXPECT_EQ(keyString(74 + 128 * 15, kindCentred), "rb|16|74");
    EXPECT_EQ(keyString(2048 + 36 + 9 * 128, kindTwos), "n|10|36"); // kind ignored for notes

    struct Key
    {
        const char* text;
        bool ok;
        // Compared only when ok is true; the refused rows carry zeros as filler.
        int key;
        int kind;
    };
    // Channels run from 1 to 16 and numbers from 0 to 127. Empty fields, a sign, an extra or
    // lacking field, upper case and a number too long for an int are refused.
    const Key keys[] = {
        { "cc|1|74", true, 74, 0 },          { "r2|2|0", true, 128, 1 },
        { "rb|16|127", true, 15 * 128 + 127, 2 }, { "n|10|36", true, 2048 + 9 * 128 + 36, 0 },
        { "cc|0|5", false, 0, 0 },           { "cc|17|5", false, 0, 0 },
        { "cc|1|128", false, 0, 0 },         { "xx|1|5", false, 0, 0 },
        { "cc|1|5|6", false, 0, 0 },         { "cc|1", false, 0, 0 },
        { "cc||5", false, 0, 0 },            { "cc|+1|5", false, 0, 0 },
        { "cc|1|99999999999999999999", false, 0, 0 }, { "CC|1|5", false, 0, 0 },
        { "", false, 0, 0 },
    };
    for (const auto& k : keys)
    {
        // Neither is a valid result, so a parse that reports success without writing both outputs
        // fails below.
        int key = -1, kind = -1;
        EXPECT_EQ(parseKeyString(k.text, key, kind), k.ok) << k.text;
        if (k.ok)
        {
            EXPECT_EQ(key, k.key) << k.text;
            EXPECT_EQ(kind, k.kind) << k.text;
        }
    }

    TalvekProcessor p;
    struct Target
    {
        const char* text;
        int code;
    };
    // Actions start at 256 and slots at 320, with s:7 (327) the last slot; parameters use their
    // own index. Text that names no target gives -1.
    const Target targets[] = {
        { "a:regenAcid2", 271 }, { "a:play", 256 },   { "a:Play", -1 },  { "s:0", 320 },
        { "s:7", 327 },         { "s:8", -1 },        { "s:", -1 },      { "s:-1", -1 },
        { "s:1a", -1 },         { "k:cutoff", p.paramIndex("cutoff") }, { "k:nothing", -1 },
        { "k:", -1 },           { "x:cutoff", -1 },   { "cutoff", -1 },  { "", -1 },
    };
    for (const auto& t : targets)
        EXPECT_EQ(p.targetCode(t.text), t.code) << t.text;
    EXPECT_EQ(p.targetString(p.paramIndex("reso")), "k:reso");
    EXPECT_EQ(p.targetString(265), "a:throwAcid");
    EXPECT_EQ(p.targetString(323), "s:3");
    EXPECT_EQ(p.targetString(200), "");
}

TEST(MidiMapText, MapObjectRoundTrip)
{
    TalvekProcessor p;
    const juce::var in = parseJson(R"({"rb|3|10": "k:cutoff", "cc|1|74": "k:reso", "r2|1|75": "a:mutate",
        "n|10|36": "s:2", "cc|0|5": "k:cutoff", "cc|17|5": "k:cutoff", "cc|1|128": "k:cutoff", "xx|1|5": "k:cutoff",
        "cc|1|5|6": "k:cutoff", "cc|1|6": "s:8", "cc|1|7": "k:nothing", "cc|1|8": 5})");
    // One call raises the revision once, however many entries it takes.
    const int revision = p.mapState.mapRevision.load();
    // Four of the twelve entries are usable; a bad key, an unknown target or a value that is no
    // string loses only its own entry.
    p.setMapFromVar(in);
    EXPECT_EQ(p.mapState.mapRevision.load(), revision + 1);
    int mapped = 0;
    // A negative cell is unmapped.
    for (auto& m : p.mapState.midiMap)
        mapped += m.load() >= 0 ? 1 : 0;
    EXPECT_EQ(mapped, 4);
    // Channel 3, controller 10 is cell 266; the rb kind is stored as 1024 added to the parameter
    // index.
    EXPECT_EQ(p.mapState.midiMap[2 * 128 + 10].load(), p.paramIndex("cutoff") + 1024);
    EXPECT_EQ(p.mapState.midiMap[75].load(), 258); // actions drop the kind
    // Ascending key order; relative kinds kept for parameters, dropped for actions and slots.
    EXPECT_EQ(toJsonLine(p.getMidiMap()),
              R"({"cc|1|74":"k:reso","cc|1|75":"a:mutate","rb|3|10":"k:cutoff","n|10|36":"s:2"})");

    // Setting replaces the map, so an empty object clears it.
    p.setMapFromVar(parseJson("{}"));
    EXPECT_EQ(toJsonLine(p.getMidiMap()), "{}");
    // Filled again so that the array below has something to clear.
    p.setMapFromVar(in);
    p.setMapFromVar(parseJson("[1,2]"));
    EXPECT_EQ(toJsonLine(p.getMidiMap()), "{}");
}

TEST(MidiSetupMasks, SettingsDrawerUpdates)
{
    MidiSetup m;
    setInputMask(m, "Keys", 3);
    // Neither an empty name nor 9 for a new name leaves an entry.
    setInputMask(m, "", 3);
    setInputMask(m, "Pads", 9);
    EXPECT_EQ(m.inputNames, juce::StringArray({ "Keys" }));
    // A negative mask is stored as 0, which keeps the entry, while 7 removes it.
    setInputMask(m, "Keys", -4);
    EXPECT_EQ(m.inputMasks, juce::Array<int32_t>({ 0 }));
    setInputMask(m, "Keys", 7);
    EXPECT_TRUE(m.inputNames.isEmpty());
}
