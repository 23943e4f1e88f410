#include "engine/Engine.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace talvek
{
const int layerLen[numLayers] = { 17, 3, 3, 2, 1, 1, 3, 6 };

const int layerFields[numLayers][numFields] = {
    { fOn, fP1, fP2, fOct, fAcc, fSl, fDub, fChord, fHat, fOpen, fRim, fOn2, fPa, fPb, fOct2, fAcc2,
      fSl2 },
    { fOn, fAcc, fSl },
    { fP1, fP2, fOct },
    { fDub, fChord },
    { fDub },
    { fChord },
    { fHat, fOpen, fRim },
    { fOn2, fPa, fPb, fOct2, fAcc2, fSl2 },
};

const char* const layerNames[numLayers] = {
    "", "acid rhythm", "acid notes", "chords", "chords rhythm", "chord degrees", "perc", "acid 2",
};

namespace
{
// Fields that mutation and drift may edit; drift adds the acid 2 fields when that line plays.
constexpr int mutableFields[8] = { fOn, fP1, fP2, fOct, fAcc, fSl, fDub, fChord };
constexpr int driftFields[14] = { fOn, fP1, fP2, fOct, fAcc, fSl, fDub, fChord,
                                  fOn2, fPa, fPb, fOct2, fAcc2, fSl2 };

// Tries per mutation, per pull-back and per wander before giving up.
constexpr int maxTries = 40;

bool acidDiffers(const AcidStep& a, const AcidStep& b) noexcept
{
    if (a.on != b.on)
        return true;
    return a.on && (a.note != b.note || a.oct != b.oct || a.acc != b.acc || a.slide != b.slide);
}

// The test mutation uses: the chord spread does not count here.
bool chordMoveDiffers(const DubStep& a, const DubStep& b) noexcept
{
    return a.on != b.on || (a.on && a.move != b.move);
}

bool chordDiffers(const DubStep& a, const DubStep& b) noexcept
{
    return a.on != b.on || (a.on && (a.move != b.move || a.spreadOct != b.spreadOct));
}

bool subDiffers(const BassStep& a, const BassStep& b) noexcept
{
    return a.on != b.on || (a.on && a.degree != b.degree);
}

int rowLength(int len) noexcept { return std::clamp(len, 0, numSteps); }

// The lines mutation and drift compare; the rest of their pattern may go stale.
constexpr uint32_t mutationLines = PatternBuilder::lineAcid | PatternBuilder::lineChords;

uint32_t driftLines(bool withAcid2) noexcept
{
    return PatternBuilder::lineAcid | PatternBuilder::lineChords | PatternBuilder::lineSub
        | (withAcid2 ? PatternBuilder::lineAcid2 : 0u);
}

template <typename Differs>
bool anyStepDiffers(uint32_t steps, Differs differs) noexcept
{
    for (uint32_t m = steps; m != 0; m &= m - 1)
        if (differs(size_t(std::countr_zero(m))))
            return true;
    return false;
}

// Does the pattern sound different where mutation looks? Only the steps a rebuild may have
// changed are compared: every other step still sounds as before, or an earlier try would have
// been heard.
bool mutationHeard(const Pattern& before, const Pattern& after, const PatternBuilder::Changes& c) noexcept
{
    return anyStepDiffers(c.acid, [&](size_t i) { return acidDiffers(before.acid[i], after.acid[i]); })
        || anyStepDiffers(c.dub, [&](size_t i) { return chordMoveDiffers(before.dub[i], after.dub[i]); });
}

// The distance between two patterns (Engine::patDistance) step by step: a step of each acid
// line that sounds different counts one, a chord row step where the chord or the sub differs
// one. Brought up to date after a rebuild by looking again at the steps it changed.
struct StepDistance
{
    std::array<uint8_t, numSteps> acid {}, dub {};
    int32_t total = 0;

    StepDistance(const Pattern& now, const Pattern& target, bool withAcid2) noexcept
    {
        for (int i = 0; i < rowLength(now.len); ++i)
            acid[size_t(i)] = acidStep(now, target, withAcid2, size_t(i));
        for (int i = 0; i < rowLength(now.dubLen); ++i)
            dub[size_t(i)] = dubStep(now, target, size_t(i));
        for (size_t i = 0; i < size_t(numSteps); ++i)
            total += acid[i] + dub[i];
    }

    void update(const Pattern& now, const Pattern& target, bool withAcid2, const PatternBuilder::Changes& c) noexcept
    {
        for (uint32_t m = c.acid | (withAcid2 ? c.acid2 : 0u); m != 0; m &= m - 1)
        {
            const size_t i = size_t(std::countr_zero(m));
            const uint8_t d = acidStep(now, target, withAcid2, i);
            total += int32_t(d) - int32_t(acid[i]);
            acid[i] = d;
        }
        for (uint32_t m = c.dub | c.bass; m != 0; m &= m - 1)
        {
            const size_t i = size_t(std::countr_zero(m));
            const uint8_t d = dubStep(now, target, i);
            total += int32_t(d) - int32_t(dub[i]);
            dub[i] = d;
        }
    }

    static uint8_t acidStep(const Pattern& a, const Pattern& b, bool withAcid2, size_t i) noexcept
    {
        return uint8_t((acidDiffers(a.acid[i], b.acid[i]) ? 1 : 0)
                       + (withAcid2 && acidDiffers(a.acid2[i], b.acid2[i]) ? 1 : 0));
    }

    static uint8_t dubStep(const Pattern& a, const Pattern& b, size_t i) noexcept
    {
        return chordDiffers(a.dub[i], b.dub[i]) || subDiffers(a.bass[i], b.bass[i]) ? 1 : 0;
    }
};

// patDistance(after, before, withAcid2) > 0, when only the changed steps can differ.
bool driftHeard(const Pattern& before, const Pattern& after, bool withAcid2, const PatternBuilder::Changes& c) noexcept
{
    return anyStepDiffers(c.acid | (withAcid2 ? c.acid2 : 0u),
                          [&](size_t i) { return StepDistance::acidStep(after, before, withAcid2, i) != 0; })
        || anyStepDiffers(c.dub | c.bass, [&](size_t i) { return StepDistance::dubStep(after, before, i) != 0; });
}

struct LatentEdit
{
    int step, field;
};

// One random edit of one latent: four draws (step, field, kind, value). Half the time the field
// takes a fresh value, otherwise it moves by up to +-width/2.
LatentEdit editLatent(Engine& e, int span, const int* fields, int numChoices, double width) noexcept
{
    const double u1 = e.draw();
    const double u2 = e.draw();
    const double u3 = e.draw();
    const double u4 = e.draw();
    const int step = std::min(int(std::floor(u1 * span)), span - 1);
    const int field = fields[int(std::floor(u2 * numChoices)) % numChoices];
    double& value = e.lat[size_t(step)][field];
    if (u3 < 0.5)
        value = u4;
    else
        value = std::clamp(value + (u4 - 0.5) * width, 0.0, 1.0);
    ++e.gen[size_t(step)];
    return { step, field };
}

// std::popcount, kept inline: without a popcount instruction in the target the library call
// costs more than these few operations.
int bitCount(uint32_t m) noexcept
{
    m = m - ((m >> 1) & 0x55555555u);
    m = (m & 0x33333333u) + ((m >> 2) & 0x33333333u);
    return int((((m + (m >> 4)) & 0x0F0F0F0Fu) * 0x01010101u) >> 24);
}

// The (step, field) pairs where the latents differ from home, one bit per field and step, kept
// up to date through restore() so a pull-back does not rescan all 544 pairs on every try.
struct StrayedPairs
{
    std::array<uint32_t, numSteps> fields {};
    std::array<int, numSteps> counts {}; // pairs per step
    int count = 0;

    StrayedPairs() = default;

    explicit StrayedPairs(const Engine& e) noexcept
    {
        for (int i = 0; i < numSteps; ++i)
        {
            for (int f = 0; f < numFields; ++f)
                if (e.lat[size_t(i)][f] != e.home[size_t(i)][f])
                    fields[size_t(i)] |= 1u << f;
            counts[size_t(i)] = bitCount(fields[size_t(i)]);
            count += counts[size_t(i)];
        }
    }

    // Looks again at one pair after an edit of it.
    void edited(const Engine& e, LatentEdit edit) noexcept
    {
        const size_t i = size_t(edit.step);
        const bool differs = e.lat[i][edit.field] != e.home[i][edit.field];
        if (differs != ((fields[i] >> edit.field & 1u) != 0))
        {
            fields[i] ^= 1u << edit.field;
            counts[i] += differs ? 1 : -1;
            count += differs ? 1 : -1;
        }
    }

    // Restores differing pair number k (step-major, field order) to its home value.
    LatentEdit restore(Engine& e, int k) noexcept
    {
        for (int i = 0; i < numSteps; ++i)
        {
            const int here = counts[size_t(i)];
            if (k >= here)
            {
                k -= here;
                continue;
            }
            uint32_t m = fields[size_t(i)];
            for (; k > 0; --k)
                m &= m - 1;
            const int f = std::countr_zero(m);
            e.lat[size_t(i)][f] = e.home[size_t(i)][f];
            ++e.gen[size_t(i)];
            if (!(e.lat[size_t(i)][f] != e.home[size_t(i)][f])) // a NaN stays different
            {
                fields[size_t(i)] &= ~(1u << f);
                --counts[size_t(i)];
                --count;
            }
            return { i, f };
        }
        return { -1, -1 }; // k out of range: the callers never ask
    }
};

// Drift events per tick are floor(drift * 3 + u); the drift amount is 0..1, so this bound only
// keeps an out-of-range value from stalling the audio thread.
constexpr double maxDriftCount = 8.0;
} // namespace

uint32_t Engine::newSeed() noexcept
{
    return uint32_t(std::floor(draw() * 1000000000.0));
}

void Engine::touchAll() noexcept
{
    for (auto& g : gen)
        ++g;
}

void Engine::writePendingKnobs(const Knobs& knobs) noexcept
{
    pendingKnobs = knobs;
    pendingKnobsValid = true;
    pendingKnobsPush = true;
}

void Engine::freshPattern(uint32_t patternSeed, const Knobs& knobs) noexcept
{
    seed = patternSeed;
    home = makeLatents(patternSeed);
    homeKnobs = knobs;
    lat = home;
    ovr = {};
    homeOvr = {};
    touchAll();
    active = -1;
}

void Engine::loadPreset(uint32_t patternSeed, const Knobs& knobs) noexcept
{
    const Knobs presetCopy = knobs; // knobs may be one of our own records
    freshPattern(patternSeed, presetCopy);
    writePendingKnobs(presetCopy);
}

void Engine::regen(uint32_t newSeedValue, const Knobs& knobs) noexcept
{
    freshPattern(newSeedValue, knobs);
}

void Engine::regenLayer(int32_t layer, uint32_t layerSeed) noexcept
{
    if (layer < 1 || layer >= numLayers)
        return;
    const Latents fresh = makeLatents(layerSeed);
    const int* fields = layerFields[layer];
    for (size_t i = 0; i < size_t(numSteps); ++i)
        for (int k = 0; k < layerLen[layer]; ++k)
        {
            const int f = fields[k];
            lat[i][f] = fresh[i][f];
            home[i][f] = fresh[i][f];
        }

    auto clearRow = [](std::array<int8_t, numSteps>& row) { row.fill(0); };
    if (layer == layerAcidRhythm)
        for (Overrides* o : { &ovr, &homeOvr })
        {
            clearRow(o->acid);
            clearRow(o->acc);
            clearRow(o->cond);
        }
    if (layer == layerChords || layer == layerChordsRhythm)
        for (Overrides* o : { &ovr, &homeOvr })
        {
            clearRow(o->dub);
            clearRow(o->condDub);
        }
    touchAll();
    active = -1;
}

void Engine::mutate(const Knobs& knobs, int32_t steps) noexcept
{
    const int span = std::clamp(int(steps), 1, numSteps);
    // Each try changes one latent, so the builder only redoes the steps that read it.
    const PatternBuilder builder(knobs, &ovr);
    Pattern now = builder.build(lat, mutationLines);
    const Pattern before = now;
    for (int t = 0; t < maxTries; ++t)
    {
        const LatentEdit edit = editLatent(*this, span, mutableFields, 8, 0.6);
        if (mutationHeard(before, now, builder.rebuildStep(lat, edit.step, edit.field, now, mutationLines)))
            return;
    }
}

void Engine::goHome() noexcept
{
    lat = home;
    ovr = homeOvr;
    writePendingKnobs(homeKnobs);
    touchAll();
}

void Engine::commitHome(const Knobs& knobs) noexcept
{
    home = lat;
    homeKnobs = knobs;
    homeOvr = ovr;
}

void Engine::toggleStep(int32_t step, bool dub, const Knobs& knobs, int32_t accent) noexcept
{
    if (step < 0 || step >= numSteps)
        return;
    const size_t s = size_t(step);
    if (dub)
    {
        const bool was = computePattern(lat, knobs, &ovr).dub[s].on;
        ovr.dub[s] = 0;
        if (computePattern(lat, knobs, &ovr).dub[s].on == was)
            ovr.dub[s] = was ? -1 : 1;
    }
    else
    {
        const bool was = computePattern(lat, knobs, &ovr).acid[s].on;
        ovr.acid[s] = 0;
        if (computePattern(lat, knobs, &ovr).acid[s].on == was)
            ovr.acid[s] = was ? -1 : 1;
        ovr.acc[s] = 0;
        if (!was && accent >= 0)
        {
            const bool wantAccent = accent != 0;
            if (computePattern(lat, knobs, &ovr).acid[s].acc != wantAccent)
                ovr.acc[s] = wantAccent ? 1 : -1;
        }
    }
    ++gen[s];
}

int32_t Engine::patDistance(const Pattern& a, const Pattern& b, bool withAcid2) noexcept
{
    return StepDistance(a, b, withAcid2).total;
}

void Engine::driftTick(const Knobs& knobs, bool withAcid2, double drift, double gravity,
                       int32_t span) noexcept
{
    const double events = std::floor(drift * 3.0 + draw());
    if (!(events >= 1.0)) // also a non-finite drift amount
        return;
    const int count = int(std::min(events, maxDriftCount));
    const int steps = std::clamp(int(span), 1, numSteps);
    const int* fields = driftFields;
    const int numChoices = withAcid2 ? 14 : 8;

    // Every change below is one latent, so the builder keeps now (the pattern of lat) up to
    // date by redoing only the steps that read it, in the lines the distance looks at.
    const PatternBuilder builder(knobs, &ovr);
    const uint32_t lines = driftLines(withAcid2);
    const Pattern target = builder.build(home, lines);
    Pattern now = builder.build(lat, lines);
    // The strayed pairs are found at the first pull, then kept up to date through the edits.
    StrayedPairs strayed;
    bool strayedKnown = false;
    for (int c = 0; c < count; ++c)
    {
        StepDistance distance(now, target, withAcid2);
        const int32_t d = distance.total;
        // The pull home grows with the distance; at distance 0 there is nothing to pull.
        const bool pull = d > 0 && draw() < std::min(1.0, gravity * d / 6.0);
        if (pull)
        {
            if (!strayedKnown)
            {
                strayed = StrayedPairs(*this);
                strayedKnown = true;
            }
            for (int t = 0; t < maxTries; ++t)
            {
                const int pairs = strayed.count;
                if (pairs == 0)
                    break;
                const LatentEdit edit = strayed.restore(*this, std::min(int(std::floor(draw() * pairs)), pairs - 1));
                distance.update(now, target, withAcid2, builder.rebuildStep(lat, edit.step, edit.field, now, lines));
                if (distance.total < d)
                    break;
            }
        }
        else
        {
            const Pattern before = now;
            for (int t = 0; t < maxTries; ++t)
            {
                const LatentEdit edit = editLatent(*this, steps, fields, numChoices, 0.4);
                if (strayedKnown)
                    strayed.edited(*this, edit);
                if (driftHeard(before, now, withAcid2, builder.rebuildStep(lat, edit.step, edit.field, now, lines)))
                    break;
            }
        }
    }
}
} // namespace talvek
