/*
 * Runs applyPerfMacros over a table of knob settings and performance inputs. Each row overwrites
 * five knobs in a fresh copy of the defaults, applies the macros once and compares those five
 * results within 1e-12. The remaining knobs must come out exactly as they went in, so a macro that
 * touches one more knob fails every row where it changes it.
 */
#include "engine/PerfMacros.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace talvek;

TEST(PerfMacros, Table)
{
    struct Case
    {
        const char* what;
        double density, acid2Density, dubDensity, percDensity, color;
        PerfInputs in;
        double wantDensity, wantAcid2, wantDub, wantPerc, wantColor;
    };
    // The color offset at full sway and loop 6: the angle is 0.942 + 1.3 = 2.242, so the offset is
    // about 0.196 and color 0.4 becomes about 0.596.
    const double s6 = 0.25 * std::sin(6.283185307179586 * 6 / 40.0 + 1.3);
    // Fill adds 0.35 to density before energy acts: 0.5 gives 0.85, while 0.8 would give 1.15 and
    // stops at 1.
    const Case cases[] = {
        { "nothing", 0.5, 0.5, 0.5, 0.5, 0.4, {}, 0.5, 0.5, 0.5, 0.5, 0.4 },
        { "sway 0 ignores loops", 0.5, 0.5, 0.5, 0.5, 0.4, { 0.0, 6, false, 0.0 }, 0.5, 0.5, 0.5, 0.5, 0.4 },
        { "sway quarter turn", 0.5, 0.5, 0.5, 0.5, 0.4, { 1.0, 6, false, 0.0 }, 0.68, 0.5, 0.5, 0.5, 0.4 + s6 },
        { "sway clamps at 1", 0.9, 0.5, 0.5, 0.5, 0.4, { 1.0, 6, false, 0.0 }, 1.0, 0.5, 0.5, 0.5, 0.4 + s6 },
        { "fill", 0.5, 0.5, 0.5, 0.5, 0.4, { 0.0, 0, true, 0.0 }, 0.85, 0.5, 0.5, 0.5, 0.4 },
        { "fill caps at 1", 0.8, 0.5, 0.5, 0.5, 0.4, { 0.0, 0, true, 0.0 }, 1.0, 0.5, 0.5, 0.5, 0.4 },
        { "energy +1", 0.9, 0.5, 0.5, 0.5, 0.4, { 0.0, 0, false, 1.0 }, 1.0, 0.5, 0.7, 0.8, 0.4 },
        { "energy -1", 0.8, 0.6, 0.5, 0.5, 0.4, { 0.0, 0, false, -1.0 }, 0.8 * 0.15, 0.6 * 0.15, 0.5 * 0.6, 0.5, 0.4 },
        { "fill then energy", 0.5, 0.5, 0.5, 0.5, 0.4, { 0.0, 0, true, 0.5 }, 1.0, 0.5, 0.6, 0.65, 0.4 },
    };
    for (const auto& c : cases)
    {
        Knobs k = defaultKnobs;
        k[kDensity] = c.density;
        k[kAcid2Density] = c.acid2Density;
        k[kDubDensity] = c.dubDensity;
        k[kPercDensity] = c.percDensity;
        k[kColor] = c.color;
        const Knobs out = applyPerfMacros(k, c.in);
        EXPECT_NEAR(out[kDensity], c.wantDensity, 1e-12) << c.what;
        EXPECT_NEAR(out[kAcid2Density], c.wantAcid2, 1e-12) << c.what;
        EXPECT_NEAR(out[kDubDensity], c.wantDub, 1e-12) << c.what;
        EXPECT_NEAR(out[kPercDensity], c.wantPerc, 1e-12) << c.what;
        EXPECT_NEAR(out[kColor], c.wantColor, 1e-12) << c.what;
        // Zeroing the five checked knobs in both copies lets one exact comparison cover the
        // others.
        Knobs rest = out, ref = k;
        for (int i : { int(kDensity), int(kAcid2Density), int(kDubDensity), int(kPercDensity), int(kColor) })
            rest[i] = ref[i] = 0;
        EXPECT_EQ(rest, ref) << c.what << ": other knobs pass through";
    }
}
