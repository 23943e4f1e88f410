// Page-form preset values to the plain values the preset action carries, and the writer's
// refusal of a preset file it cannot read exactly.
#include "firstproject/RunTool.h"
#include "processor/ParameterTable.h"
#include "state/JsonText.h"
#include "support/TempDir.h"
#include "tools/firstproject/PresetForm.h"

#include <gtest/gtest.h>

namespace
{
// Finds a table row by its id, comparing text and not pointers. A reference return leaves no room
// for ASSERT, so an unknown id records a failure and falls back to the first row, and the test
// goes on.
const talvek::ParamRow& row(const char* id)
{
    for (const auto& r : talvek::parameterTable())
        if (juce::String(id) == r.id)
            return r;
    ADD_FAILURE() << "no parameter " << id;
    return talvek::parameterTable()[0];
}

// Lets the tables write values as JSON text, which keeps their type visible: 4 parses to a number
// and "4" in quotes to a string.
juce::var json(const char* text)
{
    return talvek::parseJson(text);
}
} // namespace

TEST(PresetForm, PlainValuesByKind)
{
    // A choice's plain value is its zero-based position here, so "Harmonic minor" gives 4.
    const char* scales = R"(["Minor", "Dorian", "Phrygian", "Dorian #4", "Harmonic minor", "Phrygian dom.", "Minor pent."])";
    const char* bars = "[1, 2, 4, 8]";
    struct Case
    {
        const char* id;
        const char* value;
        const char* options;
        bool ok;
        // Compared only when ok is true; the 0 in refused rows is a filler.
        double plain;
    } cases[] = {
        { "density", "0.4", "null", true, 0.4 },
        { "lfo1Depth", "-0.25", "null", true, -0.25 },
        { "steps", "16", "null", true, 16 },
        { "gate", "0.05", "null", false, 0 },      // below the knob's range
        { "steps", "16.5", "null", false, 0 },     // a counted value is whole
        { "density", "\"0.4\"", "null", false, 0 }, // a knob takes a number
        { "acidOn", "true", "null", true, 1 },
        { "dlyPing", "false", "null", true, 0 },
        { "acidOn", "1", "null", false, 0 },        // a switch takes true or false
        { "scale", "\"Harmonic minor\"", scales, true, 4 },
        { "scale", "\"harmonic minor\"", scales, false, 0 }, // options match exactly
        { "every", "4", bars, true, 2 },
        { "every", "\"4\"", bars, false, 0 },       // by type: a string is no number
        { "lfo1Rate", "8", "[0.25, 0.5, 1, 2, 4, 8]", true, 5 },
        { "lfo1Rate", "0.25", "[0.25, 0.5, 1, 2, 4, 8]", true, 0 },
        { "root", "7", "[0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11]", true, 7 },
        { "every", "4", "[1, 2, 4, 8, 16]", false, 0 }, // a list of another length
        { "scale", "\"Minor\"", "null", false, 0 },      // no list at all
    };
    for (const auto& c : cases)
    {
        // No accepted row expects -1, so a conversion that reports success without setting the
        // value fails the comparison below.
        double plain = -1;
        const auto r = talvek::plainValueOf(row(c.id), json(c.value), json(c.options), plain);
        EXPECT_EQ(r.wasOk(), c.ok) << c.id << " " << c.value << ": " << r.getErrorMessage();
        if (c.ok && r.wasOk())
        {
            // Exact equality on doubles: 0.4 must arrive unrounded, and a detour through float
            // would fail here.
            EXPECT_EQ(plain, c.plain) << c.id << " " << c.value;
        }
        if (!c.ok)
        {
            // The refusal has to name the parameter, so that the faulty entry can be found from
            // the message alone.
            EXPECT_TRUE(r.getErrorMessage().contains(c.id)) << r.getErrorMessage();
        }
    }
}

// Follows a whole preset through both steps, from JSON to form and from form to action. The four
// values mix a choice, a switch, a fractional knob and a counted value, and their order is neither
// alphabetical nor grouped by kind, so a sorted result would show.
TEST(PresetForm, ActionCarriesEveryValueInOrder)
{
    talvek::PresetForm form;
    ASSERT_TRUE(talvek::presetFormFromVar(json(R"({"preset": "T", "seed": 13606,
        "values": {"scale": "Dorian", "acidOn": false, "cutoff": 0.26, "steps": 12},
        "options": {"scale": ["Minor", "Dorian", "Phrygian", "Dorian #4", "Harmonic minor", "Phrygian dom.", "Minor pent."]}})"),
                                            form)
                    .wasOk());
    juce::var action;
    ASSERT_TRUE(talvek::presetAction(form, action).wasOk());
    EXPECT_EQ(action["op"].toString(), "preset");
    EXPECT_EQ(juce::int64(action["seed"]), 13606);
    // The preset text has no such key: presetAction sets this flag itself.
    EXPECT_TRUE(bool(action["beatClear"]));
    // This reference points into an object that action keeps alive, so action must stay unchanged
    // while p is in use.
    const auto& p = action["p"].getDynamicObject()->getProperties();
    // Stops the test on a wrong count, since the loop below indexes four entries.
    ASSERT_EQ(p.size(), 4);
    const char* keys[] = { "scale", "acidOn", "cutoff", "steps" };
    // "Dorian" is second in its list and becomes 1, false becomes 0, and the two numbers pass
    // unchanged.
    const double plain[] = { 1, 0, 0.26, 12 };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(p.getName(i).toString(), keys[i]);
        EXPECT_EQ(double(p.getValueAt(i)), plain[i]) << keys[i];
    }
}

// A mistake in the preset file stops the build with the key named, and writes nothing.
TEST(PresetForm, WriterRefusesWhatItCannotReadExactly)
{
    struct Case
    {
        const char* file;
        // A fragment the tool's output must contain, with the quotes around the key included.
        const char* says;
    } cases[] = {
        { R"({"preset": "T", "seed": 1, "values": {"cutof": 0.3}})", "\"cutof\": names no host parameter" },
        { R"({"preset": "T", "seed": 1, "values": {"wave": "saw"}, "options": {"wave": ["sawtooth", "square"]}})",
          "\"wave\": \"saw\" is none of its options" },
        { R"({"preset": "T", "seed": 1, "values": {"cutoff": 0.3}, "options": {"wave": ["sawtooth", "square"]}})",
          "\"wave\": an option list for no choice among the values" },
        { R"({"preset": "T", "seed": -1, "values": {"cutoff": 0.3}})", "\"seed\"" },
        { R"({"preset": "T", "seed": 1})", "no \"values\"" },
        { "not json", "no JSON object" },
    };
    // All rows share one directory: the preset is overwritten each time, and an output file left
    // by one row would fail the later rows too.
    talvek::test::TempDir dir("talvek-firstproject");
    for (const auto& c : cases)
    {
        const auto in = dir.file("preset.json");
        const auto out = dir.file("out.talvek");
        ASSERT_TRUE(in.replaceWithText(c.file));
        const auto r = runTool(in.getFullPathName(), out.getFullPathName());
        // A tool that does not start or finish in time leaves the code at -1, so 2 tells a refusal
        // from a failed run.
        EXPECT_EQ(r.exitCode, 2) << c.file;
        EXPECT_TRUE(r.output.contains(c.says)) << r.output;
        EXPECT_FALSE(out.exists()) << c.file;
    }
}
