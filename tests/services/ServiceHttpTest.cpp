// A reply is read within its bound and cut by characters; what the bound keeps is what the cut
// would have kept of the whole reply.
#include "state/ServiceHttp.h"

#include <gtest/gtest.h>

namespace
{
juce::MemoryBlock bytesOf(const std::string& s)
{
    return juce::MemoryBlock(s.data(), s.size());
}

TEST(ServiceHttp, ReadsAtMostTheBoundOfAnEndlessReply)
{
    // Ten megabytes, of which only the bound is taken.
    juce::MemoryBlock tenMegabytes(size_t(10) << 20, true);
    juce::MemoryInputStream in(tenMegabytes, false);
    const juce::MemoryBlock got = talvek::readAtMost(in, talvek::replyMaxBytes);
    EXPECT_EQ(got.getSize(), size_t(16384));
    EXPECT_EQ(in.getPosition(), 16384);

    juce::MemoryInputStream shortOne(bytesOf("{\"version\": \"1\"}"), true);
    EXPECT_EQ(talvek::readAtMost(shortOne, talvek::replyMaxBytes).toString(), "{\"version\": \"1\"}");
}

TEST(ServiceHttp, TheBoundAlwaysHoldsTheCharactersTheCutKeeps)
{
    // The widest characters (four bytes) fill the bound exactly.
    std::string four;
    for (int i = 0; i < 5000; ++i)
        four += "\xf0\x9f\x8e\xb9";
    const juce::String whole = juce::String::fromUTF8(four.data(), int(four.size())).substring(0, talvek::replyMaxChars);
    const juce::String bounded = talvek::replyText(bytesOf(four.substr(0, talvek::replyMaxBytes)), talvek::replyMaxChars);
    EXPECT_EQ(bounded, whole);
    EXPECT_EQ(bounded.length(), 4096);
}

TEST(ServiceHttp, ReplyTextDropsACutSequenceAndRefusesBytesThatAreNotUtf8)
{
    struct Case
    {
        std::string bytes;
        const char* text; // as UTF-8
    };
    const Case cases[] = {
        { "abc", "abc" },
        { "ab\xc3\xa9", "ab\xc3\xa9" },
        { "ab\xc3", "ab" },                 // cut inside a two-byte sequence
        { "ab\xe2\x99", "ab" },             // inside a three-byte one
        { "ab\xf0\x9f\x8e", "ab" },         // inside a four-byte one
        { "ab\xf0\x9f\x8e\xb9", "ab\xf0\x9f\x8e\xb9" },
        { "a\xff" "b", "" },                // not UTF-8 at all
        { "", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(talvek::replyText(bytesOf(c.bytes), 100), juce::String::fromUTF8(c.text)) << c.text;
    EXPECT_EQ(talvek::replyText(bytesOf("abcdef"), 4), "abcd");
}
} // namespace
