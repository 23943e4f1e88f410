// The UI store's chunk and project forms: what replaces the store, what a project writes and
// what it merges.
#include "state/JsonText.h"
#include "state/UiStoreJson.h"

#include <gtest/gtest.h>

using namespace talvek;

namespace
{
// Lists an object's entries as key=value in their stored order, such as "talv.acid2=1,talv.lfo=x".
// Anything that is not an object gives an empty string.
juce::String keysOf(const juce::var& v)
{
    juce::StringArray keys;
    if (const auto* o = v.getDynamicObject())
        for (const auto& prop : o->getProperties())
            keys.add(prop.name.toString() + "=" + prop.value.toString());
    return keys.joinIntoString(",");
}
} // namespace

TEST(UiStoreJson, ChunkFormRoundTripsAndTurnsValuesToText)
{
    const juce::var ui = parseJson(R"({"talv.view": "grid", "talv.acid2": "1", "talv.n": 3, "talv.b": true})");
    // The var holds its own reference, so the object outlives the temporary it is taken from.
    const juce::var store(uiStoreFromVar(ui).get());
    // Every value becomes text: 3 turns into "3", and true into "1", which is how a var writes a
    // bool.
    EXPECT_EQ(toJsonLine(store), R"({"talv.view":"grid","talv.acid2":"1","talv.n":"3","talv.b":"1"})");
    EXPECT_EQ(toJsonLine(juce::var(uiStoreFromVar(parseJson(toJsonLine(store))).get())), toJsonLine(store));

    // Valid JSON that is not an object, and text that is no JSON, both give an empty store rather
    // than none.
    for (const char* bad : { "[1, 2]", "\"talv.view\"", "5", "null", "" })
        EXPECT_EQ(toJsonLine(juce::var(uiStoreFromVar(parseJson(bad)).get())), "{}") << bad;
}

TEST(UiStoreJson, ProjectFormLeavesOutThePerUserKeys)
{
    const juce::var store = parseJson(R"({"talv.view": "grid", "talv.acid2": "1", "talv.help": "0",
        "talv.theme": "paper", "talv.lfo": "x"})");
    const juce::var ui = projectUiToVar(store);
    EXPECT_EQ(keysOf(ui), "talv.acid2=1,talv.lfo=x");

    // Written and merged back, the project gives the same entries.
    const UiEntries back = uiEntriesFromProject(parseJson(toJsonLine(ui)), {});
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].first.toString(), "talv.acid2");
    EXPECT_EQ(back[1].second, "x");
}

TEST(UiStoreJson, ProjectMergeEntries)
{
    struct Case
    {
        const char* ui;
        const char* store;
        const char* want; // key=value in merge order
    };
    // Entries from ui come first, then those from store, without the per-user keys of either. A
    // key found in both stays twice, as in the third row, so setting them in order ends with the
    // store's value. Nested values become JSON text, and a side that is not an object adds
    // nothing.
    const Case cases[] = {
        { R"({"talv.acid2": "1", "talv.theme": "paper", "talv.lfo": 1})", "null", "talv.acid2=1,talv.lfo=1" },
        { R"({"talv.a": [1, {"b": 2}]})", "null", R"(talv.a=[1,{"b":2}])" },
        { R"({"talv.a": "ui"})", R"({"talv.a": "store", "talv.view": "x"})", "talv.a=ui,talv.a=store" },
        { "[1, 2]", R"({"talv.s": "1"})", "talv.s=1" },
        { "\"text\"", "7", "" },
        { "null", "null", "" },
    };
    for (const auto& c : cases)
    {
        juce::StringArray got;
        for (const auto& [key, value] : uiEntriesFromProject(parseJson(c.ui), parseJson(c.store)))
            got.add(key.toString() + "=" + value);
        EXPECT_EQ(got.joinIntoString(","), c.want) << c.ui << " / " << c.store;
    }
    EXPECT_TRUE(isPerUserKey("talv.view"));
    // The match is case-sensitive.
    EXPECT_FALSE(isPerUserKey("talv.View"));
}
