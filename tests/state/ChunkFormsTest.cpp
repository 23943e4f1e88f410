// The chunk's own readers: the parameter tree taken from a chunk's XML, and the engine state a
// chunk without an engine object gets from the UI store.
#include "state/ChunkForms.h"
#include "state/EngineJson.h"
#include "state/JsonText.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace talvek;

namespace
{
// Checks how a chunk's XML becomes state, reader by reader: the parameter tree and its number
// check, the chunk's content with its defaults, the forms written and read back, and the engine
// object made from the UI store, which the last test applies to an Engine. Trees are flattened to
// one line for comparing, with id=value for a child that has a value and the bare id for one
// without. A parameter that was dropped thus looks different from one that only lost its value.
juce::String treeText(const juce::ValueTree& t)
{
    juce::StringArray parts;
    for (const auto& child : t)
        parts.add(child["id"].toString() + (child.hasProperty("value") ? "=" + child["value"].toString() : juce::String()));
    return parts.joinIntoString(",");
}

// The filter handed to the readers: a PARAM whose id is not among these is left out of the tree.
bool known(const juce::String& id)
{
    return id == "cutoff" || id == "reso" || id == "root";
}
} // namespace

TEST(ChunkForms, ParameterTreeKeepsOnlyKnownFiniteParams)
{
    struct Case
    {
        const char* name;
        const char* xml;
        const char* want;
    };
    // A bad value costs only the value: the child stays, with its id alone. A good one keeps its
    // text, so 0.500 is not shortened to 0.5. Of two entries with one id the first wins, and only
    // PARAM elements directly under the root are read. 1e39 is a valid double but lies beyond the
    // largest float, about 3.4e38.
    const Case cases[] = {
        { "as written", R"(<TALVEK><PARAM id="cutoff" value="0.500"/><PARAM id="reso" value="1e-3"/></TALVEK>)",
          "cutoff=0.500,reso=1e-3" },
        { "unknown id", R"(<TALVEK><PARAM id="nothing" value="1"/><PARAM id="root" value="3"/></TALVEK>)", "root=3" },
        { "twice", R"(<TALVEK><PARAM id="root" value="3"/><PARAM id="root" value="5"/></TALVEK>)", "root=3" },
        { "no id", R"(<TALVEK><PARAM value="3"/><PARAM id="" value="3"/></TALVEK>)", "" },
        { "other tag", R"(<TALVEK><PARAMS id="root" value="3"/><X><PARAM id="reso" value="1"/></X></TALVEK>)", "" },
        { "no value", R"(<TALVEK><PARAM id="root"/></TALVEK>)", "root" },
        { "value not finite", R"(<TALVEK><PARAM id="root" value="inf"/><PARAM id="reso" value="nan"/></TALVEK>)",
          "root,reso" },
        { "value not a number", R"(<TALVEK><PARAM id="root" value="abc"/><PARAM id="reso" value="0.5x"/></TALVEK>)",
          "root,reso" },
        { "beyond single precision", R"(<TALVEK><PARAM id="root" value="1e39"/><PARAM id="reso" value="-1e300"/></TALVEK>)",
          "root,reso" },
        // A text JUCE's reader cannot take (its exponent overflows an int) goes in as its number.
        { "exponent beyond an int", R"(<TALVEK><PARAM id="root" value="1e-3182888030"/><PARAM id="reso" value="5e-000000000001"/></TALVEK>)",
          "root=0.0,reso=5e-000000000001" },
    };
    for (const auto& c : cases)
    {
        const auto xml = juce::parseXML(juce::String(c.xml));
        ASSERT_NE(xml, nullptr) << c.name;
        const juce::ValueTree t = parameterTreeFromXml(*xml, "TALVEK", known);
        EXPECT_EQ(t.getType().toString(), "TALVEK") << c.name;
        EXPECT_EQ(treeText(t), c.want) << c.name;
    }
}

TEST(ChunkForms, ValueTextsThatAreNumbers)
{
    struct Case
    {
        const char* text;
        bool number;
    };
    // The whole text must be a decimal number, without white space around it or anything after it.
    // Overflow is refused because the result is not finite, while underflow is accepted as zero:
    // 1e999 fails and 1e-3182888030 passes.
    const Case cases[] = {
        { "0", true },     { "-1.5", true },  { "+2", true },   { "1e-3", true },  { "2.5E+10", true },
        { ".5", true },    { "5.", true },    { "", false },    { "abc", false },  { "0.3abc", false },
        { " 1", false },   { "1 ", false },   { "nan", false }, { "inf", false },  { "1e999", false },
        { "-", false },    { ".", false },    { "1e", false },  { "1e+", false },  { "0x10", false },
        // Exponents past what an int holds: overflow to infinity, or underflow to zero.
        { "1e3182888030", false }, { "1e-3182888030", true }, { "-0.5e-99999999999", true },
    };
    for (const auto& c : cases)
        EXPECT_EQ(numberFromText(c.text).has_value(), c.number) << '"' << c.text << '"';
    EXPECT_EQ(numberFromText("+2.5E+10"), 2.5e10);
    EXPECT_EQ(numberFromText("0.1"), 0.1);
    EXPECT_EQ(numberFromText("1e-3182888030"), 0.0);
    // -0.0 compares equal to 0.0, so only the sign bit shows that the minus survives the
    // underflow.
    EXPECT_TRUE(std::signbit(*numberFromText("-0.5e-99999999999")));
}

TEST(ChunkForms, ContentTakesDefaultsForMissingAttributes)
{
    const auto xml = juce::parseXML(juce::String("<talvek/>"));
    const auto in = chunkContentFromXml(*xml, "TALVEK", known, [](const juce::String&) { return -1; });
    ASSERT_NE(in, nullptr) << "the tag is compared without regard to case";
    EXPECT_EQ(in->clockPort, "auto");
    EXPECT_EQ(in->voicePorts, VoicePorts {});
    EXPECT_EQ(in->setup, MidiSetup {});
    // The outer parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(in->rootSeq, (RootSeq { -1, -1, -1, -1, -1, -1, -1, -1 }));
    // The expected value is what the same reader makes of an empty var, so a missing attribute and
    // an empty one must agree, whatever the defaults are.
    EXPECT_EQ(in->lfo, lfoDrawFromVar({}));
    EXPECT_EQ(in->beat, beatImageFromVar({}));
    EXPECT_TRUE(in->engine.isVoid());
    EXPECT_EQ(toJsonLine(juce::var(in->store.get())), "{}");
    for (const auto code : in->map)
        ASSERT_EQ(code, -1);

    // A root with another tag gives null, not a content full of defaults, so a caller can tell a
    // foreign document from a sparse one.
    EXPECT_EQ(chunkContentFromXml(*juce::parseXML(juce::String("<OTHER/>")), "TALVEK", known, {}), nullptr);
}

TEST(ChunkForms, WrittenFormsReadBack)
{
    juce::ValueTree tree("TALVEK");
    // engine, midimap, lfodraw and beat are left unset, yet the names below show that they are
    // written too, in a fixed order.
    ChunkForms f;
    f.ui = parseJson(R"({"talv.a": "x"})");
    f.clockPort = "Interface 2";
    f.voiceports = parseJson(R"(["", "-", "Synth", ""])");
    f.midisetup = parseJson(R"({"chans": [4, 5, 6, 7], "slideCc": 12, "inputs": {"Keys": 3}})");
    f.rootseq = parseJson("[1, 2, 3, -1, -1, -1, -1, 4]");
    writeChunkForms(tree, f);
    juce::StringArray names;
    for (int i = 0; i < tree.getNumProperties(); ++i)
        names.add(tree.getPropertyName(i).toString());
    EXPECT_EQ(names.joinIntoString(","), "ui,engine,midimap,lfodraw,clockport,voiceports,midisetup,rootseq,beat");

    // createXml turns the tree's properties into attributes of the root element, which is where
    // the reader looks for the forms.
    const auto in = chunkContentFromXml(*tree.createXml(), "TALVEK", known, {});
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->clockPort, "Interface 2");
    EXPECT_EQ(in->voicePorts, (VoicePorts { "", "-", "Synth", "" }));
    EXPECT_EQ(in->setup.chans, (std::array<int32_t, 4> { 4, 5, 6, 7 }));
    EXPECT_EQ(in->setup.slideCc, 12);
    // In the text "inputs" maps a name to a number; only the names are compared here.
    EXPECT_EQ(in->setup.inputNames, juce::StringArray({ "Keys" }));
    EXPECT_EQ(in->rootSeq, (RootSeq { 1, 2, 3, -1, -1, -1, -1, 4 }));
    EXPECT_EQ(toJsonLine(juce::var(in->store.get())), R"({"talv.a":"x"})");
}

TEST(EngineFromUiStore, SeedHomeAndTempoFromThePageKeys)
{
    // Counts the draws, so that a case can show a stored seed keeps the function from being called
    // at all. 777 occurs in no store, so finding it as the seed means it was drawn.
    int drawn = 0;
    auto fresh = [&drawn] {
        ++drawn;
        return uint32_t(777);
    };
    // home says whether the engine object carries a home, homeKnown whether the store held a home
    // object at all. They part when the seeds differ: a home of 43 beside params of 42 is known
    // but not passed on.
    struct Case
    {
        const char* name;
        const char* store;
        double seed;
        bool home, homeKnown, fresh;
        std::optional<float> bpm;
    };
    // The page's keys hold JSON as text within the store's own JSON, hence the escaped quotes, and
    // each is parsed by itself. Params that don't parse count as absent, so a seed is drawn. The
    // tempo must be a number: the text "130" gives none, though the seed beside it is still used.
    const Case cases[] = {
        { "nothing", "{}", 777, false, false, true, std::nullopt },
        { "store no object", "[1]", 777, false, false, true, std::nullopt },
        { "seed and tempo", R"({"talv.params": "{\"seed\": 42, \"bpm\": 130.5}"})", 42, false, false, false, 130.5f },
        { "tempo as text", R"({"talv.params": "{\"seed\": 42, \"bpm\": \"130\"}"})", 42, false, false, false,
          std::nullopt },
        { "params not JSON", R"({"talv.params": "{seed"})", 777, false, false, true, std::nullopt },
        { "home of that seed", R"({"talv.params": "{\"seed\": 42}", "talv.home": "{\"seed\": 42, \"lat\": 1}"})", 42,
          true, true, false, std::nullopt },
        { "home of another seed", R"({"talv.params": "{\"seed\": 42}", "talv.home": "{\"seed\": 43}"})", 42, false,
          true, false, std::nullopt },
        { "home not an object", R"({"talv.params": "{\"seed\": 42}", "talv.home": "[42]"})", 42, false, false,
          false, std::nullopt },
    };
    for (const auto& c : cases)
    {
        // The counter is shared by the cases and has to start again for each.
        drawn = 0;
        const UiStoreEngine got = engineFromUiStore(parseJson(c.store), fresh);
        EXPECT_EQ(double(got.engine["seed"]), c.seed) << c.name;
        EXPECT_EQ(got.engine.hasProperty("home"), c.home) << c.name;
        EXPECT_EQ(got.homeKnown, c.homeKnown) << c.name;
        EXPECT_EQ(drawn, c.fresh ? 1 : 0) << c.name;
        EXPECT_EQ(got.bpm, c.bpm) << c.name;
    }
}

TEST(EngineFromUiStore, HomeAndSlotsReachTheEngine)
{
    Engine source;
    // Generated from 1234 but stored under seed 99 below, so latents grown anew from 99 instead of
    // being taken from the stored home would show up as a difference.
    source.regen(1234, defaultKnobs);
    source.saveSlot(2, defaultKnobs);
    auto* home = new juce::DynamicObject();
    home->setProperty("seed", 99);
    home->setProperty("lat", latentsToVar(source.home));
    home->setProperty("knobs", knobsToVar(source.homeKnobs));
    juce::Array<juce::var> slots;
    for (const auto& s : source.slots)
        slots.add(slotToVar(s));
    auto* store = new juce::DynamicObject();
    store->setProperty("talv.params", R"({"seed": 99, "lock": true})");
    // The home carries the same seed as the params; with another one it would not reach the engine
    // object.
    store->setProperty("talv.home", toJsonLine(juce::var(home)));
    store->setProperty("talv.slots", toJsonLine(slots));

    Engine e;
    // No draw function is given, which works here because the store brings its own seed.
    ASSERT_TRUE(engineStateFromVar(e, engineFromUiStore(juce::var(store), {}).engine));
    EXPECT_EQ(e.seed, 99u);
    EXPECT_TRUE(e.lock);
    EXPECT_EQ(e.home, source.home);
    EXPECT_EQ(e.lat, source.home) << "lat follows home";
    EXPECT_TRUE(e.slots[2].used);
    // Slot 3 was written as well, but unused, so this shows that slots come back at their own
    // index with their own flag.
    EXPECT_FALSE(e.slots[3].used);
}
