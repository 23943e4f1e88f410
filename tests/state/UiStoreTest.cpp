/*
 * Checks that refreshExtras derives acid2Enabled from the UI store and that getUiStore hands out a
 * deep copy. Both tests write the store directly under uiStoreLock and release it before calling
 * the processor.
 */
#include "processor/TalvekProcessor.h"
#include "state/JsonText.h"

#include <gtest/gtest.h>

TEST(UiStore, Acid2FlagFollowsTheKey)
{
    TalvekProcessor p;
    struct Case
    {
        juce::var value;
        bool flag;
    };
    // Only a value whose text is exactly "1" sets the flag, so the number 1 counts and " 1" does
    // not. The processor is shared by the cases, so a false after a true also shows the flag being
    // cleared.
    const Case cases[] = { { "1", true }, { "0", false }, { "true", false }, { "", false }, { 1, true }, { " 1", false } };
    for (const auto& c : cases)
    {
        {
            const juce::ScopedLock lock(p.uiState.uiStoreLock);
            p.uiState.uiStore->setProperty("talv.acid2", c.value);
        }
        p.refreshExtras();
        EXPECT_EQ(p.acid2Enabled.load(), c.flag) << c.value.toString();
    }
    {
        const juce::ScopedLock lock(p.uiState.uiStoreLock);
        p.uiState.uiStore->removeProperty("talv.acid2");
    }
    p.refreshExtras();
    EXPECT_FALSE(p.acid2Enabled.load());
}

TEST(UiStore, CopiesAreIndependent)
{
    TalvekProcessor p;
    {
        const juce::ScopedLock lock(p.uiState.uiStoreLock);
        p.uiState.uiStore->setProperty("talv.a", "x");
        p.uiState.uiStore->setProperty("talv.nested", talvek::parseJson("{\"k\": [1]}"));
    }
    juce::var copy = p.getUiStore();
    copy.getDynamicObject()->setProperty("talv.a", "changed");
    // Changes the object inside the copy. If the copy shared its nested objects with the store,
    // the last check would read 2.
    copy["talv.nested"].getDynamicObject()->setProperty("k", 2);
    const juce::var again = p.getUiStore();
    EXPECT_EQ(again["talv.a"].toString(), "x");
    EXPECT_EQ(talvek::toJsonLine(again["talv.nested"]), "{\"k\":[1]}");
}
