// The project object's own parts: the parameter entries and the key order.
#include "state/JsonText.h"
#include "state/ProjectJson.h"

#include <gtest/gtest.h>

using namespace talvek;

TEST(ProjectJson, ParamsRoundTripWithoutSetupParameters)
{
    // "sound" and "launchpad" are setup parameters and must be gone after the trip. Parameter
    // ranges are not applied at this level: 9 and -3.5 come back as they went in, and the order is
    // kept.
    const ProjectParams params { { "cutoff", 0.25f }, { "sound", 1.0f }, { "root", 9.0f }, { "launchpad", 1.0f },
                                 { "reso", -3.5f } };
    const juce::var v = parseJson(toJsonText(projectParamsToVar(params)));
    EXPECT_EQ(projectParamsFromVar(v), (ProjectParams { { "cutoff", 0.25f }, { "root", 9.0f }, { "reso", -3.5f } }));
}

TEST(ProjectJson, BadParamEntriesAreSkippedOrLimited)
{
    struct Case
    {
        const char* text;
        ProjectParams want;
    };
    const float big = float(3.4e38); // just inside the float range
    // null drops its entry, while an empty list or object counts as 0. The 1e300 pair fits a
    // double but not a float, so it is limited to the largest allowed value with its sign kept
    // instead of turning infinite.
    const Case cases[] = {
        { "[1, 2]", {} },
        { "\"cutoff\"", {} },
        { "null", {} },
        { R"({"cutoff": "0.5"})", { { "cutoff", 0.5f } } }, // the class library's string reading
        { R"({"cutoff": null, "reso": [], "drive": {}})", { { "reso", 0.0f }, { "drive", 0.0f } } },
        { R"({"cutoff": 1e300, "reso": -1e300})", { { "cutoff", big }, { "reso", -big } } },
        { R"({"midiPlay": 1, "clockMode": 2, "clockOffset": 3, "nothing": 4})", { { "nothing", 4.0f } } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(projectParamsFromVar(parseJson(c.text)), c.want) << c.text;
}

TEST(ProjectJson, KeyOrderAndFormat)
{
    // Just two of the forms are filled in; the key list below still has to be complete, so an
    // unset form keeps its place in the object.
    ProjectForms f;
    f.params = parseJson("{}");
    f.ui = parseJson("{}");
    const juce::var p = projectToVar(f);
    juce::StringArray keys;
    for (const auto& prop : p.getDynamicObject()->getProperties())
        keys.add(prop.name.toString());
    EXPECT_EQ(keys.joinIntoString(","), "format,version,app,params,engine,midimap,lfodraw,rootseq,beat,ui");
    EXPECT_TRUE(isProject(p));
    EXPECT_FALSE(isProject(parseJson(R"({"format": "talvek2"})")));
    EXPECT_FALSE(isProject(parseJson("{}")));
    // A list holding the right word is refused: the name counts only as the value of "format" in
    // an object.
    EXPECT_FALSE(isProject(parseJson("[\"talvek\"]")));
}
