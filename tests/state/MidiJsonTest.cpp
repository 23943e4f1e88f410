// The JSON forms of the MIDI map, the MIDI setup and the voice port list.
#include "state/JsonText.h"
#include "state/MidiJson.h"

#include <gtest/gtest.h>

using namespace talvek;

namespace
{
// A stand-in parameter list: index 0 "cutoff", 1 "reso".
int indexOf(const juce::String& id)
{
    return id == "cutoff" ? 0 : id == "reso" ? 1 : -1;
}
juce::String idOf(int index)
{
    return index == 0 ? "cutoff" : index == 1 ? "reso" : juce::String();
}
} // namespace

TEST(MidiJson, MapRoundTrip)
{
    MapCodes codes;
    codes.fill(-1);
    codes[74] = 0;                              // cc|1|74 -> cutoff
    codes[128 * 2 + 10] = 1 + kindStride * 2;   // rb|3|10 -> reso
    codes[75] = actionBase + 2;                 // cc|1|75 -> a:mutate
    codes[noteKeyBase + 9 * 128 + 36] = slotBase + 2;
    const juce::var v = mapToVar(codes, idOf);
    EXPECT_EQ(toJsonLine(v), R"({"cc|1|74":"k:cutoff","cc|1|75":"a:mutate","rb|3|10":"k:reso","n|10|36":"s:2"})");
    EXPECT_EQ(mapFromVar(parseJson(toJsonLine(v)), indexOf), codes);

    // A code whose parameter is gone is left out of the object.
    codes[76] = 7;
    EXPECT_EQ(toJsonLine(mapToVar(codes, idOf)), toJsonLine(v));
}

TEST(MidiJson, BadMapEntriesAreSkipped)
{
    MapCodes none;
    none.fill(-1);
    for (const char* text : { "[1, 2]", "\"cc|1|5\"", "null", R"({"cc|0|5": "k:cutoff", "cc|17|5": "k:cutoff",
          "cc|1|128": "k:cutoff", "xx|1|5": "k:cutoff", "cc|1|5|6": "k:cutoff", "cc|1|6": "s:8",
          "cc|1|7": "k:nothing", "cc|1|8": 5, "cc|1|9": "a:nothing", "cc|1|10": ["k:cutoff"]})" })
        EXPECT_EQ(mapFromVar(parseJson(text), indexOf), none) << text;
    // Kinds are kept for parameters and dropped for actions and slots.
    const MapCodes got = mapFromVar(parseJson(R"({"r2|1|1": "k:reso", "rb|1|2": "a:regen", "r2|1|3": "s:4"})"), indexOf);
    EXPECT_EQ(got[1], 1 + kindStride);
    EXPECT_EQ(got[2], actionBase + 1);
    EXPECT_EQ(got[3], slotBase + 4);
}

TEST(MidiJson, SetupClampingAndOrder)
{
    const MidiSetup s = midiSetupFromVar(parseJson(R"({"chans": [0, 40], "slideCc": -5, "inputs": {"A": 7, "B": 9, "C": -1, "D": 3}})"));
    EXPECT_EQ(s.chans, (std::array<int32_t, 4> { 1, 16, 3, 6 }));
    EXPECT_EQ(s.slideCc, -1);
    // A mask that clamps to 7 (no filtering) is stored as no entry, so B's 9 is not kept.
    EXPECT_EQ(s.inputNames, juce::StringArray({ "C", "D" }));
    EXPECT_EQ(s.inputMasks, juce::Array<int32_t>({ 0, 3 }));
    EXPECT_EQ(toJsonLine(midiSetupToVar(s)), R"({"chans":[1,16,3,6],"slideCc":-1,"inputs":{"C":0,"D":3}})");

    struct Slide
    {
        const char* text;
        int want;
    };
    const Slide slides[] = {
        { R"({"slideCc": 300})", 127 }, { R"({"slideCc": 64})", 64 }, { R"({"slideCc": -1})", -1 },
        { R"({"slideCc": "12"})", 12 }, { R"({})", -1 },              { R"({"slideCc": 1e999})", -1 },
    };
    for (const auto& c : slides)
        EXPECT_EQ(midiSetupFromVar(parseJson(c.text)).slideCc, c.want) << c.text;
    EXPECT_EQ(midiSetupFromVar(parseJson(R"({"chans": "1"})")).chans, defaultVoiceChannels);
    EXPECT_EQ(midiSetupFromVar(parseJson(R"({"chans": [5, 6, 7, 8, 9]})")).chans, (std::array<int32_t, 4> { 5, 6, 7, 8 }));
}

TEST(MidiJson, VoicePorts)
{
    EXPECT_EQ(voicePortsFromVar(parseJson(R"(["", "-", "Synth"])")), (VoicePorts { "", "-", "Synth", "" }));
    EXPECT_EQ(voicePortsFromVar(parseJson("{}")), VoicePorts {});
    EXPECT_EQ(toJsonLine(voicePortsToVar({ "", "-", "A", "" })), R"(["","-","A",""])");
}
