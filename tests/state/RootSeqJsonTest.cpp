// The root sequence list: eight roots, clamped, with empty entries for anything missing.
#include "state/JsonText.h"
#include "state/RootSeqJson.h"

#include <gtest/gtest.h>

using namespace talvek;

TEST(RootSeqJson, RoundTrip)
{
    // Covers both ends of the range: -1 marks an empty entry and 11 is the highest root.
    const RootSeq seq { 0, 1, 2, 3, 4, 5, -1, 11 };
    EXPECT_EQ(toJsonLine(rootSeqToVar(seq)), "[0,1,2,3,4,5,-1,11]");
    EXPECT_EQ(rootSeqFromVar(parseJson(toJsonLine(rootSeqToVar(seq)))), seq);
}

TEST(RootSeqJson, BadInputsClampOrAreEmpty)
{
    const RootSeq empty { -1, -1, -1, -1, -1, -1, -1, -1 };
    struct Case
    {
        const char* text;
        RootSeq want;
    };
    // Fractions are cut toward zero, so 2.9 gives 2 and -0.5 gives 0, not the empty -1. null is
    // empty, but a list or an object inside the list counts as 0. Entries after the eighth are
    // dropped.
    const Case cases[] = {
        { "[3, 12, -7]", { 3, 11, -1, -1, -1, -1, -1, -1 } },
        { "{\"a\": 1}", empty },
        { "5", empty },
        { "\"[1,2]\"", empty },
        { "[]", empty },
        { "[\"4\", 2.9, true, null, [], {}, -0.5, 99]", { 4, 2, 1, -1, 0, 0, 0, 11 } },
        { "[1, 2, 3, 4, 5, 6, 7, 8, 9, 10]", { 1, 2, 3, 4, 5, 6, 7, 8 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(rootSeqFromVar(parseJson(c.text)), c.want) << c.text;
}
