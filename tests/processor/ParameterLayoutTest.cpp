/*
 * Checks the processor's parameters against a tab-separated fixture with one line per parameter,
 * in layout order. A helper reduces each parameter object to plain kind, range, default and
 * labels, so that it can be compared with the text columns. Further tests cover the conversion
 * between values and text, the index record and cached value pointers that give quick access to
 * parameters, and the retired ones that must stay registered. Each test builds its own processor,
 * so no values pass from one to the next. Adding, moving or removing a parameter means changing
 * the fixture together with the counts and positions written here.
 */
#include "processor/TalvekProcessor.h"

#include "support/Fixtures.h"

#include <gtest/gtest.h>

namespace
{
// Kind, range and default as plain values, from the parameter object itself.
struct Described
{
    // Uses the same words as the fixture's kind column. Labels are filled for choices and stay
    // empty for the other kinds.
    juce::String kind;
    float min, max, def;
    juce::String labels;
};

Described describe(juce::RangedAudioParameter* p)
{
    // The parameter reports its default normalised to 0..1, while the fixture holds plain values,
    // so it is converted through the parameter's own range.
    const float def = p->convertFrom0to1(static_cast<juce::AudioProcessorParameter*>(p)->getDefaultValue());
    if (auto* c = dynamic_cast<juce::AudioParameterChoice*>(p))
        return { "choice", 0.0f, float(c->choices.size() - 1), def, c->choices.joinIntoString("|") };
    if (dynamic_cast<juce::AudioParameterBool*>(p) != nullptr)
        return { "switch", 0.0f, 1.0f, def, {} };
    if (dynamic_cast<juce::AudioParameterInt*>(p) != nullptr)
        return { "int", p->getNormalisableRange().start, p->getNormalisableRange().end, def, {} };
    // What is left counts as a float: a parameter of some other class would land here too, and
    // show up as a wrong kind or count in the table test.
    return { "float", p->getNormalisableRange().start, p->getNormalisableRange().end, def, {} };
}
} // namespace

TEST(ParameterLayout, MatchesTheTranscribedTable)
{
    TalvekProcessor proc;
    // Trimming removes the line break at the end of the file, which would otherwise add an empty
    // line to the count.
    const auto lines = juce::StringArray::fromLines(fixtureFile("parameters.tsv").loadFileAsString().trim());
    // These sizes are asserted rather than expected because the loop uses the line number as an
    // index into paramList and dereferences what it gets.
    ASSERT_EQ(lines.size(), 159);
    ASSERT_EQ(proc.getParameters().size(), 159);
    ASSERT_EQ(proc.paramList.size(), 159);

    int floats = 0, choices = 0, switches = 0, ints = 0;
    for (int i = 0; i < lines.size(); ++i)
    {
        // Empty columns keep their place, so the numbers below hold for each line: 0 position, 1
        // id, 2 name, 3 kind, 4 to 6 minimum, maximum and default, 7 step count or "continuous", 8
        // labels.
        const auto cols = juce::StringArray::fromTokens(lines[i], "\t", "");
        auto* p = proc.paramList[i];
        SCOPED_TRACE(lines[i].toStdString());
        ASSERT_EQ(cols[0].getIntValue(), i);
        EXPECT_EQ(p->getParameterID(), cols[1]);
        EXPECT_EQ(p->getName(256), cols[2]);
        const auto d = describe(p);
        EXPECT_EQ(d.kind, cols[3]);
        EXPECT_FLOAT_EQ(d.min, cols[4].getFloatValue());
        EXPECT_FLOAT_EQ(d.max, cols[5].getFloatValue());
        EXPECT_NEAR(d.def, cols[6].getFloatValue(), 1e-6);
        // The value the parameter holds before any host touches it is the default (through the
        // normalised range, so within a few float steps).
        EXPECT_FLOAT_EQ(proc.parameters.getRawParameterValue(cols[1])->load(), cols[6].getFloatValue());
        // Every integer, choice and switch tells the wrappers it takes only its steps, so hosts
        // show a stepped control and automate in steps, not ramps through values it never holds.
        const auto* asHostSees = static_cast<juce::AudioProcessorParameter*>(p);
        if (cols[7] == "continuous")
        {
            EXPECT_FALSE(asHostSees->isDiscrete());
        }
        else
        {
            EXPECT_TRUE(asHostSees->isDiscrete());
            EXPECT_EQ(asHostSees->getNumSteps(), cols[7].getIntValue());
            EXPECT_EQ(asHostSees->getAllValueStrings().size(), cols[7].getIntValue());
        }
        // A choice with two entries also has two steps, but it must not be reported as a boolean.
        EXPECT_EQ(asHostSees->isBoolean(), d.kind == "switch");
        if (d.kind == "choice")
        {
            EXPECT_EQ(d.labels, cols[8]);
        }
        floats += d.kind == "float";
        choices += d.kind == "choice";
        switches += d.kind == "switch";
        ints += d.kind == "int";
        // paramKind packs kind and size into one number: the entry count for a choice, 2 for a
        // switch, -1 for an int and 0 for a float. Labels "a|b|c" would give 3.
        const int expectedKind = d.kind == "choice"   ? juce::StringArray::fromTokens(cols[8], "|", "").size()
                                 : d.kind == "switch" ? 2
                                 : d.kind == "int"    ? -1
                                                      : 0;
        EXPECT_EQ(proc.paramKind[size_t(i)], expectedKind);
    }
    EXPECT_EQ(floats, 91);
    EXPECT_EQ(choices, 36);
    EXPECT_EQ(switches, 21);
    EXPECT_EQ(ints, 11);
}

TEST(ParameterLayout, TextFunctions)
{
    TalvekProcessor proc;
    auto param = [&](const char* id) { return proc.parameters.getParameter(id); };

    struct ToText { const char* id; float plain; const char* text; };
    // Most values show as whole percent: 0.413 gives 41, and 0.125 gives 12.5, which rounds to 12
    // and not 13. Octaves carry a sign except at 0. clockOffset moves 5 per step around 8, so 0
    // shows -40 and 16 shows 40.
    const ToText toText[] = {
        { "verbSize", 0.413f, "41" }, { "fb", 0.35f, "35" },     { "energy", -1.0f, "-100" },
        { "energy", 0.0f, "0" },      { "acid2Oct", 2.0f, "+2" }, { "acidOct", 0.0f, "0" },
        { "acidOct", -1.0f, "-1" },   { "dubOct", 1.0f, "+1" },   { "clockOffset", 0.0f, "-40" },
        { "clockOffset", 8.0f, "0" }, { "clockOffset", 16.0f, "40" }, { "density", 0.125f, "12" }, // tie to even
        { "density", 0.135f, "14" },
    };
    for (const auto& c : toText)
    {
        auto* p = param(c.id);
        ASSERT_NE(p, nullptr) << c.id;
        EXPECT_EQ(p->getText(p->convertTo0to1(c.plain), 64), c.text) << c.id << " " << c.plain;
    }

    struct FromText { const char* id; const char* text; float plain; };
    // Percent signs and spaces are ignored, and text without a number reads as 0. Octaves are
    // taken as they are, not divided by 100.
    const FromText fromText[] = {
        { "verbSize", "41", 0.41f }, { "energy", "-35%", -0.35f }, { "energy", "abc", 0.0f },
        { "density", "", 0.0f },     { "cutoff", "50 %", 0.5f },   { "acid2Oct", "+2", 2.0f },
    };
    for (const auto& c : fromText)
    {
        auto* p = param(c.id);
        EXPECT_NEAR(p->convertFrom0to1(p->getValueForText(c.text)), c.plain, 1e-6) << c.id << " '" << c.text << "'";
    }
}

TEST(ParameterLayout, IndexTablesPointAtTheirIds)
{
    TalvekProcessor proc;
    const auto& x = proc.indices;
    struct Case { juce::int32 index; const char* id; };
    const Case cases[] = {
        { x.algoIndex, "algo" },       { x.rootIndex, "root" },       { x.chainOnIndex, "chainOn" },
        { x.stepsIndex, "steps" },     { x.chordIndex, "chord" },     { x.acidOctIndex, "acidOct" },
        { x.acidOnIndex, "acidOn" },   { x.dubOnIndex, "dubOn" },     { x.bassOnIndex, "bassOn" },
        { x.acid2OnIndex, "acid2On" }, { x.percOnIndex, "percOn" },   { x.xfadeIndex, "xfade" },
        { x.xfAIndex, "xfA" },         { x.xfBIndex, "xfB" },         { x.triggerIndex, "trigger" },
        { x.feelIndex, "feel" },       { x.cellIndex, "cell" },       { x.dubOctIndex, "dubOct" },
        { x.scaleIndex, "scale" },     { x.energyIndex, "energy" },   { x.rootSeqOnIndex, "rootSeqOn" },
        { x.dubRateIndex, "dubRate" },
    };
    for (const auto& c : cases)
    {
        // An index that was not found is -1, so this has to stop the test before the value is used
        // to look up a parameter.
        ASSERT_GE(c.index, 0) << c.id;
        EXPECT_EQ(proc.paramList[c.index]->getParameterID(), c.id);
    }
    for (int page = 0; page < 3; ++page)
        for (int col = 0; col < 8; ++col)
            EXPECT_EQ(proc.paramList[x.lpFaderIndex[size_t(page)][size_t(col)]]->getParameterID(),
                      TalvekProcessor::lpFaderIds[page][col]);
    // Fixed positions catch a shift that the comparisons by id above would miss. 158 is the last
    // of the 159.
    EXPECT_EQ(proc.paramIndex("lfo1Depth"), 52);
    EXPECT_EQ(proc.paramIndex("ccReso"), 64);
    EXPECT_EQ(proc.paramIndex("dubSpread"), 158);
    EXPECT_EQ(proc.paramIndex("nothing"), -1);

    // Every cached value pointer is bound to its parameter.
    for (int k = 0; k < talvek::numKnobs; ++k)
        EXPECT_EQ(proc.cache.knobParams[k], proc.parameters.getRawParameterValue(talvek::knobIds[k])) << k;
    // Lane 0 has no level parameter, so code that reads these pointers has to allow for null
    // there.
    EXPECT_EQ(proc.cache.laneLevelParams[0], nullptr);
    for (int lane = 1; lane < 8; ++lane)
        EXPECT_NE(proc.cache.laneLevelParams[lane], nullptr);
    EXPECT_EQ(proc.cache.lfoParams[1][3], proc.parameters.getRawParameterValue("lfo2Depth"));
    EXPECT_EQ(proc.cache.ccParams[7], proc.parameters.getRawParameterValue("ccReso"));
}

TEST(ParameterLayout, RetiredParametersStayInStoredStates)
{
    TalvekProcessor proc;
    // A stored state refers to parameters by id, so these ids have to stay registered. The suffix
    // in the name tells users that they are retired.
    for (const char* id : { "pump", "tape", "beatClap" })
    {
        auto* p = proc.parameters.getParameter(id);
        ASSERT_NE(p, nullptr) << id;
        EXPECT_TRUE(p->getName(256).endsWith(" (retired)")) << id;
    }
}
