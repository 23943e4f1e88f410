/*
 * Turns a running count of sixteenth steps into drum hits for eight lanes, each hit going both to
 * a trigger list for the drum voices and to a note sink as MIDI. For each step, step() may first
 * let driftLanes() move some thresholds, then asks beatGridValue() what each audible lane's cell
 * holds, adds fill and energy hits, applies the play condition and splits the hit by its ratchet.
 * Edits, conditions, ratchets and thresholds are atomics read one cell at a time, while settings,
 * the random state and the trigger list belong to the audio thread. saveLanes() and loadLanes()
 * copy the lane data to and from a slot record.
 */
#include "engine/Beat.h"
#include "engine/XorShift.h"

#include "engine/PatternDna.h"

#include <algorithm>
#include <cmath>

namespace talvek
{
const char* const beatConditionLabels[numBeatConditions] = {
    "", "1:2", "2:2", "1:4", "4:4", "50%", "fill", "!fill",
};
} // namespace talvek

namespace talvek::mod
{
// beatGridValue() indexes these strings by step without checking their length, so every one needs
// 16 characters.
const char* const beatPresets[numBeatPresets][numBeatLanes] = {
    // kick, hat, open, rim, snare, tom, zap, shaker
    { "x...x...x...x...", "..x...x...x...x.", "................", "................",
      "................", "..........g.....", "..x...x...x...x.", "gxgxgxgxgxgxgxgx" },
    { "x...x..gx...x..g", "..x...x...x...x.", "................", "................",
      "................", "......g.......g.", "g.x.g.x.g.x.g.x.", "ggxgggxgggxgggxg" },
    { "x.........x.....", "..x...x...x...x.", "................", "................",
      "........x.......", "......x.....g...", "x...g...x...g...", "g.g.g.x.g.g.g.x." },
    { "x.....x...x.....", "..x...x...x...x.", "................", "................",
      "....x.......x...", "...x......g..x..", "..x..g....x..g.x", "gxggxgxggxggxgxg" },
    { "x...x...x...x...", "..x...x...x...x.", "................", "...x.......x....",
      "................", "......g...x...g.", "..g...g...g...g.", "..g...g...g...g." },
    { "x...x...x...x...", "ggxgggxgggxgggxg", "..........x.....", ".......x......x.",
      "................", "................", "g.x.g.x.g.x.g.x.", "gxgxgxgxgxgxgxgx" },
    { "x...x...x...x...", "gx.xgx.xgx.xgx.x", "..x...x...x...x.", "................",
      "................", "................", "................", "g.g.g.g.g.g.g.g." },
};

const char* const beatPresetNames[numBeatPresets] = {
    "Four", "Rolling", "Half", "Broken", "Dub", "Hypno", "Psy",
};

const double beatWeights[numBeatLanes][beatLaneSteps] = {
    { 0, 0, .2, .6, 0, 0, .5, .8, 0, 0, .7, .3, 0, 0, .5, 1 },
    { .3, .7, 1, .7, .3, .7, 1, .7, .3, .7, 1, .7, .3, .7, 1, .7 },
    { 0, 0, 1, 0, 0, 0, .6, 0, 0, 0, .8, 0, 0, 0, .6, 0 },
    { 0, .2, .2, 1, 0, .2, .6, .5, 0, .2, .2, .9, 0, .4, .6, .2 },
    { 0, .15, .15, .15, 1, .15, .15, .5, .15, .15, .4, .15, 1, .15, .15, .6 },
    { 0, .2, .3, .6, 0, .3, .8, .4, 0, .2, .9, .5, 0, .3, .7, .6 },
    { .5, .1, 1, .1, .5, .1, 1, .1, .5, .1, 1, .1, .5, .1, 1, .2 },
    { .5, .8, 1, .8, .5, .8, 1, .8, .5, .8, 1, .8, .5, .8, 1, .8 },
};

// The -1 entries sit at exactly the lanes hitsByWeight() accepts, so beatGridValue() never returns
// them. Change both together: a -1 that got through would fail the v > 0 test in step() and
// silence the extra hit.
const double beatExtraVel[numBeatLanes] = { 0.45, -1, 1.0, 0.8, 0.45, -1, -1, -1 };

namespace
{
int clampInt(int v, int lo, int hi) noexcept
{
    return std::min(std::max(v, lo), hi);
}

// Floor division and non-negative remainder, so negative step counts continue the cycle.
int64_t floorDiv(int64_t a, int64_t b) noexcept
{
    // C++ division rounds toward zero, so an inexact quotient of mixed signs is lowered by one: -1
    // / 16 gives 0, corrected to -1, and floorMod(-1, 16) is then 15.
    int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

int64_t floorMod(int64_t a, int64_t b) noexcept
{
    return a - floorDiv(a, b) * b;
}

bool hitsByWeight(int lane) noexcept
{
    return lane == laneHat || lane == laneTom || lane == laneZap || lane == laneShaker;
}

// A drift setting far outside its 0..1 range must not stall the audio thread.
constexpr double maxDriftMoves = 64.0;
} // namespace

double beatGridValue(int lane, int step, int edit, double threshold, int pattern, double density) noexcept
{
    if (lane < 0 || lane >= numBeatLanes || step < 0 || step >= beatLaneSteps)
        return 0.0;
    if (edit == 0)
        return 0.0;
    if (edit == 1)
        return 1.0;
    if (edit == 2)
        return beatGhost;
    // Only an edit outside 0..2, normally -1, gets this far, so a hand edit overrides both the
    // grid and the density.
    const char c = beatPresets[clampInt(pattern, 0, numBeatPresets - 1)][lane][step];
    if (c == 'x')
        return 1.0;
    if (c == 'g')
        return beatGhost;
    // The strict comparison means density 0 adds nothing, even at threshold 0. For a hat cell of
    // weight 0.7 at density 0.5, the product 0.35 beats a threshold of 0.2, and since 0.7 is below
    // 0.8 the result is a ghost.
    const double w = beatWeights[lane][step];
    if (w > 0 && density * w > threshold)
    {
        if (hitsByWeight(lane))
            return w >= 0.8 ? 1.0 : beatGhost;
        return beatExtraVel[lane];
    }
    return 0.0;
}

// The generator can only run forward, so this replays it from the seed: step 3 takes the fourth
// draw. It narrows to float just as setSeed() and reset() do, which lets driftLanes() recognise a
// threshold that is still at home.
float Beat::homeThreshold(uint32_t seed, int step) noexcept
{
    Mulberry32 g { seed };
    double x = 0.0;
    for (int i = 0; i <= clampInt(step, 0, beatLaneSteps - 1); ++i)
        x = g.next();
    return float(x);
}

// The per-lane arrays have no initial values of their own in the class; reset() supplies the
// lengths, seeds, thresholds, edits and ratchets that a new module needs.
Beat::Beat() noexcept
{
    reset();
}

void Beat::reset() noexcept
{
    mute = 0;
    hold = 0;
    drift = 0;
    moved = 0;
    for (int k = 0; k < numBeatLanes; ++k)
    {
        len[std::size_t(k)] = beatLaneSteps;
        seeds[std::size_t(k)] = defaultSeed(k);
        Mulberry32 g { defaultSeed(k) };
        for (auto& x : lat[std::size_t(k)])
            x = float(g.next());
    }
    settings = BeatSettings {};
    rngState = initialRandom;
    locked = false;
    triggers.clear();
    clearEdits(-1);
}

void Beat::clearEdits(int lane) noexcept
{
    if (lane >= numBeatLanes)
        return;
    const int first = lane < 0 ? 0 : lane;
    const int last = lane < 0 ? numBeatLanes - 1 : lane;
    for (int k = first; k <= last; ++k)
        for (int s = 0; s < beatLaneSteps; ++s)
        {
            // An edit of -1 hands the cell back to the grid and density, whereas 0 would force it
            // off. Seeds, thresholds and lengths are left alone.
            edits[std::size_t(k)][std::size_t(s)] = -1;
            cond[std::size_t(k)][std::size_t(s)] = beatAlways;
            rat[std::size_t(k)][std::size_t(s)] = 1;
        }
}

void Beat::setSeed(int lane, uint32_t seed) noexcept
{
    if (lane < 0 || lane >= numBeatLanes)
        return;
    seeds[std::size_t(lane)] = seed;
    Mulberry32 g { seed };
    for (auto& x : lat[std::size_t(lane)])
        x = float(g.next());
}

double Beat::gridValue(int lane, int step, int pattern, double density) const noexcept
{
    if (lane < 0 || lane >= numBeatLanes || step < 0 || step >= beatLaneSteps)
        return 0.0;
    const auto k = std::size_t(lane), s = std::size_t(step);
    return beatGridValue(lane, step, edits[k][s].load(), double(lat[k][s].load()), pattern, density);
}

double Beat::gridValue(int lane, int step) const noexcept
{
    if (lane < 0 || lane >= numBeatLanes)
        return 0.0;
    return gridValue(lane, step, settings.pattern, settings.dens[std::size_t(lane)]);
}

uint32_t Beat::nextRandom() noexcept
{
    // The state must not be zero, because xorshift maps zero to itself; from a nonzero start it
    // never gets there.
    rngState = xorshift32(rngState);
    return rngState;
}

double Beat::nextUnit() noexcept
{
    // Dividing by 2^32 keeps even the largest state below 1, so scaling by a length and flooring
    // gives a valid index.
    return double(nextRandom()) / 4294967296.0;
}

void Beat::driftLanes() noexcept
{
    const int32_t mask = drift.load();
    for (int k = 0; k < numBeatLanes; ++k)
    {
        if (((mask >> k) & 1) == 0)
            continue;
        const auto lane = std::size_t(k);
        // The fraction is settled by chance: at drift 0.3 the sum is 0.9 + u, so one threshold
        // moves in about nine cases of ten and none otherwise. The caller's drift > 0 test keeps
        // NaN from reaching the conversion to int.
        const double n = std::min(std::floor(settings.drift * 3.0 + nextUnit()), maxDriftMoves);
        for (int i = 0; i < int(n); ++i)
        {
            // Only steps inside the lane's current length can drift; those beyond it keep their
            // thresholds.
            const int L = clampInt(len[lane].load(), 1, beatLaneSteps);
            const int s = std::min(L - 1, int(std::floor(double(L) * nextUnit())));
            auto& cell = lat[lane][std::size_t(s)];
            const float h = homeThreshold(seeds[lane].load(), s);
            // Gravity only pulls a threshold that has moved; one at home is always redrawn.
            if (std::fabs(double(cell.load()) - double(h)) >= 1e-6 && nextUnit() < settings.gravity)
                cell = h;
            else
                cell = float(nextUnit());
        }
    }
    // Counts the event once, even if no lane ended up moving a threshold.
    moved.fetch_add(1);
}

void Beat::step(int64_t time, double samplesPerStep, int64_t globalStep, const BeatStepInput& in,
                NoteSink& sink) noexcept
{
    if (!settings.on)
        return;

    // With every = 2 this is true at steps 32, 64 and so on, but not at 0 or 16. It comes before
    // the break test, so thresholds go on drifting while Break is held, and before the lanes are
    // read, so the new bar already plays the moved values.
    if (globalStep % 16 == 0 && globalStep > 0 && (globalStep / 16) % std::max(settings.every, 1) == 0
        && drift.load() != 0 && !locked && settings.drift > 0)
        driftLanes();

    if (in.breakDown)
        return;
    // Hit times are truncated from multiples of the step length into sample indices: anything
    // but a plausible length (NaN, infinite, negative) would not convert.
    if (!(samplesPerStep >= 0 && samplesPerStep < 1e15))
        return;

    // With autoFill 4, bars 3, 7 and 11 counted from zero are fills, the last of each group of
    // four.
    const int32_t autoFill = settings.autoFill;
    const bool fill = in.fillDown
        || (autoFill > 0 && floorMod(floorDiv(globalStep, 16), autoFill) == autoFill - 1);

    const int32_t silent = mute.load() | hold.load();
    for (int k = 0; k < numBeatLanes; ++k)
    {
        const auto lane = std::size_t(k);
        if ((silent >> k) & 1)
            continue;
        // A lane turned down this far sends no MIDI notes either. The kick is exempt because it
        // has no level control.
        if (k >= 1 && settings.level[lane] <= 0.001)
            continue;

        // Each lane wraps at its own length, and conditions count its own cycles rather than bars:
        // with length 12, global step 30 is step 6 of cycle 2.
        const int L = clampInt(len[lane].load(), 1, beatLaneSteps);
        const int s = int(floorMod(globalStep, L));
        const int64_t cycle = floorDiv(globalStep, L);
        const auto cell = std::size_t(s);

        const int e = edits[lane][cell].load();
        double v = beatGridValue(k, s, e, double(lat[lane][cell].load()), settings.pattern,
                                 settings.dens[lane]);
        // Requiring -1 keeps a cell switched off by hand silent during fills and at high energy.
        // The kick roll rises through 0.55, 0.70, 0.85 and 1.0 on steps 12 to 15, so a lane of 12
        // steps or fewer never reaches it.
        if (e == -1 && v == 0)
        {
            if (k == laneKick)
            {
                // The fill's rising kick roll wins over the energy pickup on the last step.
                if (fill && s >= 12)
                    v = 0.55 + 0.15 * double(s - 12);
                else if (s == 15 && in.energy > 0.5)
                    v = 0.4;
            }
            else if (k == laneHat && s % 2 == 1 && ((fill && s >= 12) || in.energy > 0.3))
                v = beatGhost;
        }
        if (!(v > 0))
            continue;

        // A condition can only hold back a hit that already exists, and that includes hits just
        // added by a fill or by energy.
        const int c = cond[lane][cell].load();
        if (c != beatAlways)
        {
            const double u = nextUnit(); // drawn for every conditioned hit, so the stream stays put
            bool plays = true;
            switch (c)
            {
            case beatFirstOfTwo: plays = floorMod(cycle, 2) == 0; break;
            case beatSecondOfTwo: plays = floorMod(cycle, 2) == 1; break;
            case beatFirstOfFour: plays = floorMod(cycle, 4) == 0; break;
            case beatFourthOfFour: plays = floorMod(cycle, 4) == 3; break;
            case beatHalfChance: plays = u < 0.5; break;
            case beatOnFill: plays = fill; break;
            case beatNotFill: plays = !fill; break;
            default: break;
            }
            if (!plays)
                continue;
        }

        // With ratchet 3 and 6000 samples per step, hits fall at 0, 2000 and 4000, each with its
        // note-off 1000 samples later. A full hit has velocity 110 and its repeats, at 0.75, have
        // 93; a ghost has 72.
        const int r = clampInt(rat[lane][cell].load(), 1, 4);
        const double sub = samplesPerStep / double(r);
        for (int j = 0; j < r; ++j)
        {
            const int64_t t = time + int64_t(double(j) * sub);
            const double vj = j == 0 ? v : 0.75 * v;
            const int velocity = vj >= 0.99 ? 110 : int(std::floor(vj * 70.0 + 40.0 + 0.5));
            // When the list is full the voices miss this hit, but the MIDI notes below are still
            // sent.
            triggers.push({ t, vj, sub, int32_t(k) });
            sink.note(t, beatChannel, notes[k], velocity);
            sink.note(t + int64_t(sub * 0.5), beatChannel, notes[k], 0);
        }
    }
}

void Beat::saveLanes(BeatSlot& slot) const noexcept
{
    for (int k = 0; k < numBeatLanes; ++k)
    {
        const auto lane = std::size_t(k);
        slot.seeds[lane] = seeds[lane].load();
        slot.len[lane] = clampInt(len[lane].load(), 1, beatLaneSteps);
        for (int s = 0; s < beatLaneSteps; ++s)
        {
            // Lane-major index: lane 2, step 5 is entry 37.
            const auto i = std::size_t(k * beatLaneSteps + s), cell = std::size_t(s);
            slot.lat[i] = lat[lane][cell].load();
            slot.edits[i] = edits[lane][cell].load();
            slot.cond[i] = cond[lane][cell].load();
            slot.rat[i] = clampInt(rat[lane][cell].load(), 1, 4);
        }
    }
}

// Thresholds are restored from the record rather than redrawn with setSeed(), so drifted values
// survive while the seed still tells gravity where home is. The filled flag is not looked at: an
// unused record has edits of 0, which would switch every cell off, so the caller must check it
// first. Mute, hold and drift masks stay as they are.
void Beat::loadLanes(const BeatSlot& slot) noexcept
{
    for (int k = 0; k < numBeatLanes; ++k)
    {
        const auto lane = std::size_t(k);
        seeds[lane] = slot.seeds[lane];
        len[lane] = clampInt(slot.len[lane], 1, beatLaneSteps);
        for (int s = 0; s < beatLaneSteps; ++s)
        {
            const auto i = std::size_t(k * beatLaneSteps + s), cell = std::size_t(s);
            lat[lane][cell] = slot.lat[i];
            edits[lane][cell] = clampInt(slot.edits[i], -1, 2);
            cond[lane][cell] = clampInt(slot.cond[i], 0, numBeatConditions - 1);
            rat[lane][cell] = clampInt(slot.rat[i], 1, 4);
        }
    }
}
} // namespace talvek::mod
