// fastTanhOf on a pair of doubles in one register (the tape delay's stereo saturation) must give
// lane for lane exactly what fastTanh gives, so that fastTanh's measured bounds hold for it.
#include "sound/Delay.h"
#include "sound/FastMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace talvek::dsp;

TEST(FastTanhPair, EachLaneIsFastTanhBitForBit)
{
    const auto same = [](double a, double b) { return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0; };
    const auto check = [&](double x, double y) {
        const StereoSample v = fastTanhOf(StereoSample { x, y });
        EXPECT_TRUE(same(v[0], fastTanh(x))) << x;
        EXPECT_TRUE(same(v[1], fastTanh(y))) << y;
    };
    // Across the saturator's range and past the clamp, the two lanes on different inputs.
    for (double x = -12.0; x <= 12.0; x += 0.000731)
        check(x, -0.37 * x + 0.01);
    const double edges[] = { 0.0, -0.0, 7.0, -7.0, 7.0000001, 1e-300, std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN() };
    for (const double x : edges)
        check(x, -x);
}
