// Numbers read from JSON-like values: as the class library converts them (a string's leading
// number), but never through its reader's int overflow on a long exponent.
#include "state/VarRead.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace talvek;

TEST(VarRead, StringsReadTheirLeadingNumber)
{
    struct Case
    {
        const char* text;
        std::optional<double> want;
    };
    const Case cases[] = {
        { "0.25", 0.25 },
        { "  -3abc", -3.0 },
        { "abc", 0.0 },
        { "1e3", 1000.0 },
        { "7e-000000000001", 0.7 },
        // Exponents of ten or more significant digits: zero or an infinity (counted as absent).
        { "1e-99999999999", 0.0 },
        { "0.000e99999999999", 0.0 },
        { "2e99999999999", std::nullopt },
        { "-2E+99999999999", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(finiteNumber(juce::var(c.text)), c.want) << c.text;
    EXPECT_TRUE(std::signbit(textNumber("-1e-99999999999")));
    EXPECT_EQ(varInt(juce::var("12e99999999999"), 5), 5);
}
