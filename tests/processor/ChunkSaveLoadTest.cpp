// What a save writes after a load: every parameter's PARAM carries the value the parameter
// holds, as a number, whatever the loaded chunk said.
#include "state/StateTestHelpers.h"

#include "state/ChunkForms.h"

#include <gtest/gtest.h>

using namespace statetest;

namespace
{
// The "value" attribute of one parameter's PARAM in a chunk, or nothing when it has none.
std::optional<juce::String> savedValue(const juce::MemoryBlock& chunk, const juce::String& id)
{
    const auto xml = juce::parseXML(chunkText(chunk));
    if (xml == nullptr)
        return std::nullopt;
    for (auto* child : xml->getChildWithTagNameIterator("PARAM"))
        if (child->getStringAttribute("id") == id)
            return child->hasAttribute("value") ? std::optional(child->getStringAttribute("value")) : std::nullopt;
    return std::nullopt;
}
} // namespace

TEST(ChunkSaveLoad, SavesTheValueEachParameterHolds)
{
    TalvekProcessor fresh;
    const juce::String text = chunkText(save(fresh));
    const juce::String param = "<PARAM id=\"density\" value=\"0.6499999761581421\"/>";
    ASSERT_TRUE(text.contains(param)) << text.substring(0, 400);

    // density is 0 to 1, default 0.65; steps an integer 1 to 32.
    struct Case
    {
        const char* name;
        const char* written; // the density PARAM as the chunk carries it
        float held;
    };
    const Case cases[] = {
        { "nan", R"(<PARAM id="density" value="nan"/>)", 0.65f },
        { "inf", R"(<PARAM id="density" value="inf"/>)", 0.65f },
        { "missing value", R"(<PARAM id="density"/>)", 0.65f },
        { "text", R"(<PARAM id="density" value="abc"/>)", 0.65f },
        { "number then text", R"(<PARAM id="density" value="0.3abc"/>)", 0.65f },
        { "empty", R"(<PARAM id="density" value=""/>)", 0.65f },
        { "beyond the range", R"(<PARAM id="density" value="5"/>)", 1.0f },
        { "below the range", R"(<PARAM id="density" value="-2"/>)", 0.0f },
        { "beyond single precision", R"(<PARAM id="density" value="1e300"/>)", 0.65f },
        { "no PARAM at all", "", 0.65f },
    };
    for (const auto& c : cases)
    {
        TalvekProcessor p;
        const juce::MemoryBlock chunk = chunkOf(text.replace(param, c.written));
        ASSERT_TRUE(p.loadStateChunk(chunk.getData(), int(chunk.getSize()))) << c.name;
        const auto* held = p.parameters.getRawParameterValue("density");
        ASSERT_NE(held, nullptr);
        EXPECT_FLOAT_EQ(held->load(), c.held) << c.name;

        const juce::MemoryBlock saved = save(p);
        const auto value = savedValue(saved, "density");
        ASSERT_TRUE(value.has_value()) << c.name << ": " << chunkText(saved).substring(0, 300);
        const auto number = talvek::numberFromText(*value);
        ASSERT_TRUE(number.has_value()) << c.name << ": " << *value;
        EXPECT_EQ(float(*number), held->load()) << c.name << ": " << *value;
        // Saved once more, it stays the same.
        load(p, saved);
        EXPECT_TRUE(save(p) == saved) << c.name;
    }

    // A steps value between two integers is held as the nearest; the save says so.
    TalvekProcessor p;
    const juce::String steps = "<PARAM id=\"steps\" value=\"16.0\"/>";
    ASSERT_TRUE(text.contains(steps));
    load(p, chunkOf(text.replace(steps, R"(<PARAM id="steps" value="20.4"/>)")));
    EXPECT_EQ(savedValue(save(p), "steps").value_or("none"), "20.0");

    // Values that already read as what the parameters hold are kept as written.
    load(p, chunkOf(text));
    EXPECT_EQ(chunkText(save(p)), text);
}
