#pragma once
// The Launchpad's dice: a new preset drawn around the knobs in force, armed for the next launch
// point. The random source is a parameter, so a seeded source gives the same roll every time;
// it needs nextInt(n) (0..n-1, equally likely), nextDouble() (uniform in [0, 1)) and nextInt()
// (any int), as the class library's generator has them.

#include "engine/PatternDna.h"

#include <cmath>
#include <cstdint>

namespace talvek::lp
{
struct DiceRoll
{
    Knobs knobs;               // the knobs given, with the rolled ones replaced (plain values)
    double dubRateArmed = -1.0; // the chord rate's armed normalised value, -1 when not rolled
    uint32_t seed = 0;          // the preset's pattern seed, drawn last
};

template <typename Random>
DiceRoll rollDice(const Knobs& current, Random& random, bool hasDubRate)
{
    DiceRoll roll { current };
    Knobs& k = roll.knobs;
    auto pick = [&random](const auto& list) {
        return double(list[std::size_t(random.nextInt(int(std::size(list))))]);
    };
    // A knob somewhere in base .. base + span, to two decimals.
    auto spread = [&random](double base, double span) {
        return std::round((base + span * random.nextDouble()) * 100.0) / 100.0;
    };

    static constexpr int algos[] { 0, 0, 1, 2, 3, 4, 4 };
    static constexpr int feels[] { 0, 0, 1, 2, 3, 4, 5 };
    static constexpr int dubFeels[] { 0, 0, 1, 2, 3 };
    static constexpr int steps[] { 16, 16, 16, 32, 12, 24 };
    static constexpr int cells[] { 3, 5, 7, 3, 5 };
    k[kAlgo] = pick(algos);
    k[kFeel] = pick(feels);
    k[kDubFeel] = pick(dubFeels);
    k[kSteps] = pick(steps);
    k[kCell] = pick(cells);

    k[kDensity] = spread(0.35, 0.5);
    k[kColor] = spread(0.1, 0.6);
    k[kAccent] = spread(0.15, 0.35);
    k[kSlide] = spread(0.1, 0.35);
    k[kRange] = spread(0.1, 0.5);
    k[kGate] = spread(0.35, 0.45);
    k[kDubDensity] = spread(0.2, 0.5);
    k[kChord] = double(random.nextInt(4));
    k[kBassDensity] = spread(0.2, 0.4);

    static constexpr int dubSteps[] { 0, 0, 0, 12, 16, 24 };
    static constexpr int dubSpreads[] { 0, 0, 1, 1, 2 };
    static constexpr int acidOffsets[] { 0, 0, 0, 2, 3 };
    static constexpr int dubOffsets[] { 0, 0, 2, 4 };
    k[kDubSteps] = pick(dubSteps);
    k[kDubSpread] = pick(dubSpreads);
    k[kAcidOffset] = pick(acidOffsets);
    k[kDubOffset] = pick(dubOffsets);

    // One time in four the chords move at eighths ("1/8"), else at sixteenths.
    if (hasDubRate)
        roll.dubRateArmed = random.nextInt(4) == 0 ? 0.5 : 0.0;
    roll.seed = uint32_t(random.nextInt());
    return roll;
}
} // namespace talvek::lp
