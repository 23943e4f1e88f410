/*
 * Holds the tables for the header's names, ranges and defaults, and grows a 32-bit seed into the
 * 32 latent steps. The knob tables are parallel: position i in knobIds, knobRanges and
 * defaultKnobs belongs to value i of KnobIndex, so an insertion or reorder has to be made in all
 * of them.
 */
#include "engine/PatternDna.h"

#include <cstring>

namespace talvek
{
// Follows the order of Field, so fieldNames[11] is on2, just as fOn2 is 11.
const char* const fieldNames[numFields + 1] = {
    "on", "p1", "p2", "oct", "acc", "sl", "dub", "chord", "hat", "open", "rim",
    "on2", "pa", "pb", "oct2", "acc2", "sl2", nullptr,
};

const char* const knobIds[numKnobs] = {
    "algo", "root", "scale", "steps", "density", "color", "accent", "slide", "range", "gate",
    "acidOct", "dubDensity", "chord", "bassDensity", "dubSteps", "percDensity", "percOpen",
    "acid2Density", "acid2Slide", "acid2Oct", "acidOffset", "dubOffset", "feel", "dubFeel",
    "cell", "idiom", "dubOct", "subFollow", "bassStyle", "dubSpread",
};

// Five ranges a row: knob 24, cell, is the last entry of the fifth row, 2 to 8.
const KnobRange knobRanges[numKnobs] = {
    { 0, 4, true },   { 0, 11, true }, { 0, 6, true },   { 1, 32, true },  { 0, 1, false },
    { 0, 1, false },  { 0, 1, false }, { 0, 1, false },  { 0, 1, false },  { 0.1, 1, false },
    { -1, 3, true },  { 0, 1, false }, { 0, 3, true },   { 0, 1, false },  { 0, 32, true },
    { 0, 1, false },  { 0, 1, false }, { 0, 1, false },  { 0, 1, false },  { -1, 3, true },
    { 0, 31, true },  { 0, 31, true }, { 0, 5, true },   { 0, 3, true },   { 2, 8, true },
    { 0, 1, true },   { -1, 2, true }, { 0, 1, true },   { 0, 5, true },   { 0, 3, true },
};

// The float defaults are the values the parameters hold, which are 32-bit floats.
const Knobs defaultKnobs { {
    0, 9, 0, 16, double(0.65f), double(0.4f), double(0.3f), double(0.2f), double(0.4f),
    double(0.55f), 0, double(0.35f), 0, double(0.3f), 0, double(0.5f), double(0.25f),
    double(0.5f), double(0.2f), 2, 0, 0, 0, 0, 5, 1, 0, 0, 0, 0,
} };

// The algo, scale and chord tables end at the top of their knobs' ranges: 4, 6 and 3.
const char* const algoNames[5] = { "pulse", "walk", "arp", "call", "motif" };
const char* const scaleNames[7] = { "Minor", "Dorian", "Phrygian", "Dorian #4",
                                    "Harmonic minor", "Phrygian dom.", "Minor pent." };
const char* const chordNames[4] = { "7th", "9th", "sus", "triad" };
const char* const overrideRowNames[5] = { "acid", "dub", "acc", "cond", "condDub" };

int knobIndex(const char* id) noexcept
{
    if (id == nullptr)
        return -1;
    for (int i = 0; i < numKnobs; ++i)
        if (std::strcmp(knobIds[i], id) == 0)
            return i;
    return -1;
}

Latents makeLatents(uint32_t seed) noexcept
{
    Latents out {};
    // Three independent streams: fields 0..7 depend on the first stream only, so patterns stored
    // before the percussion and acid 2 fields existed keep their notes.
    Mulberry32 a { seed }, b { seed ^ 0x9E3779B9u }, c { seed ^ 0x85EBCA6Bu };
    // Eight draws a step, so field 0 of step 1 is the ninth draw; swapping the loops would change
    // the patterns that seeds give.
    for (auto& step : out)
        for (int f = 0; f < 8; ++f)
            step[f] = a.next();
    // A fourth draw per step here would shift b's values from step 1 on, so a new field needs a
    // stream of its own.
    for (auto& step : out)
        for (int f = 8; f < 11; ++f)
            step[f] = b.next();
    for (auto& step : out)
        for (int f = 11; f < 17; ++f)
            step[f] = c.next();
    return out;
}
} // namespace talvek
