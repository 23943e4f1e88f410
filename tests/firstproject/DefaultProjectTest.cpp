// The default project the build writes: what loading it gives, that it carries every parameter
// a project holds, and that the writer gives the same bytes on every run.
#include "firstproject/RunTool.h"
#include "processor/TalvekProcessor.h"
#include "state/JsonText.h"
#include "state/ProjectFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
const juce::File builtFile { TALVEK_FIRSTPROJECT_FILE };

juce::var builtProject()
{
    return talvek::readProjectFile(builtFile);
}

float plain(TalvekProcessor& p, const juce::String& id)
{
    return p.parameters.getRawParameterValue(id)->load();
}

std::unique_ptr<TalvekProcessor> loaded(const juce::var& project)
{
    auto p = std::make_unique<TalvekProcessor>();
    EXPECT_TRUE(p->loadProject(project));
    return p;
}

// The parameters of p that a load of project leaves where they were: each one is first moved
// to the far end of its range from the project's value, so a parameter the project does not
// set shows its moved value afterwards.
juce::StringArray parametersKeptOver(const juce::var& project)
{
    TalvekProcessor p;
    const juce::var params = project["params"];
    for (auto* param : p.paramList)
    {
        const auto& id = param->getParameterID();
        const juce::var given = params[juce::Identifier(id)];
        const float target = given.isVoid() ? param->getValue() : param->convertTo0to1(float(double(given)));
        param->setValueNotifyingHost(target < 0.5f ? 1.0f : 0.0f);
    }
    juce::StringArray kept;
    if (!p.loadProject(project))
        return { "(refused)" };
    const juce::StringArray setup { "launchpad", "midiPlay", "clockMode", "clockOffset", "sound" };
    for (auto* param : p.paramList)
    {
        const auto& id = param->getParameterID();
        if (setup.contains(id)) // never in a project: they stay the machine's
            continue;
        if (!params.hasProperty(id) || plain(p, id) != float(double(params[juce::Identifier(id)])))
            kept.add(id);
    }
    return kept;
}
} // namespace

TEST(DefaultProject, LoadsWithThePresetsValues)
{
    ASSERT_TRUE(builtFile.existsAsFile()) << builtFile.getFullPathName();
    const juce::var project = builtProject();
    ASSERT_TRUE(project.isObject());
    EXPECT_EQ(project["app"].toString(), "0.2.1");
    ASSERT_NE(project["params"].getDynamicObject(), nullptr);
    EXPECT_EQ(project["params"].getDynamicObject()->getProperties().size(), 154);

    auto p = loaded(project);
    // The preset's values as the page sends them: knobs as numbers, choices by their index in
    // the option list, switches as 0 or 1; from the preset's own values, the Psy dub drum kit,
    // the drum base and the preset base, and one the preset leaves at its default.
    struct Row
    {
        const char* id;
        float plain;
        const char* source;
    } rows[] = {
        { "density", 0.4f, "preset: 0.4" },
        { "gate", 0.5f, "preset: 0.5 (a range not from 0)" },
        { "drift", 0.25f, "preset: 0.25 over the base's 0.3" },
        { "scale", 4.0f, "preset: \"Harmonic minor\"" },
        { "root", 7.0f, "preset: 7, a numeric choice" },
        { "every", 2.0f, "preset: 4 loops of 1, 2, 4, 8" },
        { "lfo1Rate", 5.0f, "preset: 8 loops" },
        { "lfo2Dest", 0.0f, "preset: \"cutoff\"" },
        { "dubFeel", 2.0f, "preset: \"push\"" },
        { "bassStyle", 5.0f, "preset: \"psy\"" },
        { "beatPattern", 6.0f, "the preset's drum pattern \"psy\"" },
        { "dubSpread", 1.0f, "preset: 1, a counted value" },
        { "acidOn", 1.0f, "switch on" },
        { "dlyPing", 0.0f, "base: switch off" },
        { "percOn", 0.0f, "always off" },
        { "acid2On", 0.0f, "off while the second acid voice is hidden" },
        { "beatHat", 0.9f, "preset: 0.9 over the kit's 0.45" },
        { "beatShaker", 0.3f, "the Psy dub kit" },
        { "beatTomDens", 0.15f, "the Psy dub kit" },
        { "beatOn", 1.0f, "drum base" },
        { "beatTomTune", 0.5f, "drum base" },
        { "verbSize", 0.6f, "preset over the base's 0.413" },
        { "volume", 0.8f, "not in the preset: the default" },
    };
    for (const auto& row : rows)
        EXPECT_FLOAT_EQ(plain(*p, row.id), row.plain) << row.id << " (" << row.source << ")";

    {
        const juce::SpinLock::ScopedLockType lock(p->engineLock);
        EXPECT_EQ(p->engine.seed, 13606u);
        // Regenerated from that seed, not the fresh instance's pattern under a new number.
        EXPECT_EQ(p->engine.home, talvek::makeLatents(13606));
        EXPECT_EQ(p->engine.lat, p->engine.home);
        EXPECT_EQ(p->engine.homeKnobs[talvek::kDensity], 0.4);
    }
    EXPECT_FLOAT_EQ(p->internalBpm.load(), 124.0f);
    ASSERT_NE(p->getMidiMap().getDynamicObject(), nullptr);
    EXPECT_TRUE(p->getMidiMap().getDynamicObject()->getProperties().isEmpty());
    for (const auto& root : p->rootSequence.rootSeq)
        EXPECT_EQ(root.load(), -1);
    EXPECT_TRUE(p->getUiStore().getDynamicObject()->getProperties().isEmpty());
}

// The hand-written default project named 153 parameters: a new project kept the old value of
// the missing one. The built file sets every parameter a project carries.
TEST(DefaultProject, SetsEveryParameterOfAProject)
{
    const juce::var project = builtProject();
    TalvekProcessor fresh;
    juce::StringArray expected, written;
    // Held: a range over a temporary's member would outlive the temporary.
    const juce::var freshProject = fresh.getProject();
    for (const auto& prop : freshProject["params"].getDynamicObject()->getProperties())
        expected.add(prop.name.toString());
    for (const auto& prop : project["params"].getDynamicObject()->getProperties())
        written.add(prop.name.toString());
    EXPECT_EQ(written, expected);

    EXPECT_EQ(parametersKeptOver(project).joinIntoString(","), "");

    // The check sees a missing one: the same file without "dubSpread" leaves it moved.
    juce::var short153 = talvek::parseJson(talvek::projectToText(project));
    short153["params"].getDynamicObject()->removeProperty("dubSpread");
    EXPECT_EQ(parametersKeptOver(short153).joinIntoString(","), "dubSpread");
}

TEST(DefaultProject, TwoRunsWriteTheSameBytes)
{
    talvek::test::TempDir dir("talvek-firstproject");
    juce::MemoryBlock built;
    ASSERT_TRUE(builtFile.loadFileAsData(built));
    for (const char* name : { "a.talvek", "b.talvek" })
    {
        const auto r = runTool(TALVEK_FIRSTPROJECT_PRESET, dir.path(name));
        ASSERT_EQ(r.exitCode, 0) << r.output;
        EXPECT_TRUE(dir.bytes(name) == built) << name;
    }
}
