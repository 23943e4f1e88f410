#include "engine/Pattern.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>

namespace talvek
{
namespace
{
// Hat and rim gate weights by step mod 4: hats lean on the offbeat sixteenth, rims on the last.
constexpr std::array<double, 4> hw { 0.3, 0.75, 2.0, 0.6 };
constexpr std::array<double, 4> rw { 0.05, 0.25, 0.1, 0.45 };
// Pedal sub grids (positions in a bar of sixteenths) by fullness 0..3; -1 ends a row.
constexpr std::array<std::array<int, 6>, 4> grids { {
    { 0, -1, -1, -1, -1, -1 },
    { 0, 8, -1, -1, -1, -1 },
    { 0, 4, 8, 12, -1, -1 },
    { 0, 4, 8, 12, 14, -1 },
} };
// Gen sub weights by step mod 4: never on the beat itself.
constexpr std::array<double, 4> gw { 0.0, 0.6, 1.0, 0.8 };
// Arpeggio tones as scale indices: root, third, fifth, seventh, octave.
constexpr std::array<int, 5> arpTones { 0, 2, 4, 6, 7 };
// Pulse notes as scale indices, from near the root outwards.
constexpr std::array<int, 8> tbl { 4, 2, 6, -3, 1, 5, 3, -1 };

enum BassStyle : int { pedal, offbeat, roll, gallop, gen, psy };
constexpr int algoWalk = 1, algoArp = 2, algoCall = 3, algoMotif = 4;
constexpr int feelOffbeat = 1;

// floor(x) as an int; a NaN gives 0 and huge values saturate, so nothing downstream overflows.
int floorToInt(double x) noexcept
{
    const double f = std::floor(x);
    if (std::isnan(f))
        return 0;
    return int(std::clamp(f, -1.0e9, 1.0e9));
}

// The generator's rounding: half-way values go up, also below zero (-0.5 gives 0).
int roundHalfUp(double x) noexcept { return floorToInt(x + 0.5); }

int positiveMod(int a, int n) noexcept
{
    const int m = a % n;
    return m < 0 ? m + n : m;
}

// (g + rot) % n for g and rot in [0, n), without the division: the rows are placed on every
// rebuild, and a division per step costs more than the rest of the placing.
int rotatedIndex(int g, int rot, int n) noexcept
{
    const int i = g + rot;
    return i < n ? i : i - n;
}

// call answers the first quarter in the third; motif repeats a cell. Used for gates and notes.
int mappedIndex(int algo, int len, int cell, int n) noexcept
{
    if (algo == algoCall && len > 3 && n >= len / 2 && n < len - len / 4)
        return n - len / 2;
    if (algo == algoMotif)
        return n % cell;
    return n;
}

double accentWeight(int n, bool idiom) noexcept
{
    if (!idiom)
        return 1.0;
    if (n % 4 == 0)
        return 0.75;
    if (n % 2 == 1)
        return 1.4;
    return 1.1;
}

// Slides between equal notes are rarer, and larger leaps glide more often (303 idiom).
double slideWeight(int pitchDistance) noexcept
{
    if (pitchDistance == 0)
        return 0.5;
    if (pitchDistance <= 3)
        return 1.0;
    return 1.8;
}

// Bit n for each step n < count.
uint32_t lowSteps(int count) noexcept
{
    return count >= 32 ? ~0u : (1u << count) - 1u;
}

// A mask of generator steps as played steps: step g plays at (g + rot) % n.
uint32_t rotatedMask(uint32_t m, int rot, int n) noexcept
{
    if (rot == 0)
        return m;
    const uint64_t w = m;
    return uint32_t(((w << rot) | (w >> (n - rot))) & lowSteps(n));
}

// Each step's predecessor around a row of n: the slides that look at the steps in m.
uint32_t previousSteps(uint32_t m, int n) noexcept
{
    return (m >> 1) | ((m & 1u) != 0 ? 1u << (n - 1) : 0u);
}

// One acid line's inputs and its rules step by step; every rule is written once here, for the
// whole line and for a step-local rebuild alike. Knobs already clamped.
struct AcidLine
{
    const Latents& lat;
    const AcidRules& r;
    int len, scaleCount;
    AcidFields f;
    double density, slide;
    const Overrides* ov;

    const Latent& at(int n) const noexcept { return lat[size_t(r.src[size_t(n)])]; }

    bool gate(int n) const noexcept
    {
        bool on = feelW[size_t(r.feel)][size_t(n % 16)] * density > at(n)[f.on];
        if (n == 0 && !r.offbeatStart)
            on = true;
        if (n == 2 && r.offbeatStart)
            on = true;
        if (ov != nullptr && ov->acid[size_t(n)] != 0)
            on = ov->acid[size_t(n)] > 0;
        return on;
    }

    // The note of the algorithms that give each step its own (all but walk and arpeggio).
    int ownNote(int n) const noexcept
    {
        const Latent& l = at(n);
        const bool onRoot = (r.algo == algoMotif && r.src[size_t(n)] == 0) || 1.0 - 0.85 * r.color > l[f.p1];
        if (n == 0 || onRoot)
            return 0;
        // p2 may be exactly 1 (mutation clamps latents inclusively): stay inside the table.
        const int i = std::clamp(floorToInt(l[f.p2] * double(r.spread)), 0, int(tbl.size()) - 1);
        return tbl[size_t(i)];
    }

    int octave(int n) const noexcept
    {
        const Latent& l = at(n);
        return 0.3 * r.range > l[f.oct] ? 1 : (l[f.oct] > 1.0 - 0.1 * r.range ? -1 : 0);
    }

    bool accented(int n, bool on) const noexcept
    {
        if (ov != nullptr && ov->acc[size_t(n)] != 0)
            return ov->acc[size_t(n)] > 0 && on;
        return on && accentWeight(n, r.idiom) * r.accent > at(n)[f.acc];
    }

    // Glide from step j (s) into the next one; rows of two steps and more.
    bool slides(int j, const AcidStep& s, const AcidStep& next) const noexcept
    {
        if (!s.on || !next.on)
            return false;
        const double sl = at(j)[f.sl];
        if (r.idiom)
        {
            const int d = std::abs((scaleCount * next.oct + next.note) - (scaleCount * s.oct + s.note));
            return slideWeight(d) * slide > sl;
        }
        return slide > sl;
    }

    // The notes of walk and arpeggio, which follow the gates along the row, from step n0 on
    // (the arpeggio from the start); the steps before n0 must hold their notes. step(n) gives
    // the row's step n. Returns the steps whose note changed.
    template <typename Step>
    uint32_t carriedNotes(Step step, int n0) const noexcept
    {
        uint32_t changed = 0;
        auto set = [&](int n, int note) {
            AcidStep& s = step(n);
            if (s.note != note)
            {
                s.note = note;
                changed |= 1u << n;
            }
        };
        if (r.algo == algoArp)
        {
            const bool down = lat[0][f.p2] > 0.5;
            int counter = 0;
            for (int n = 0; n < len; ++n)
            {
                if (!step(n).on)
                {
                    set(n, 0);
                    continue;
                }
                const int i = counter % (r.tones + 2);
                set(n, down ? arpTones[size_t(r.tones + 1 - i)] : arpTones[size_t(i)]);
                ++counter;
            }
            return changed;
        }
        int pos = n0 > 0 ? step(n0 - 1).note : 0; // a walk's note is where it stands
        const double stride = 2.0 * r.color + 1.0;
        for (int n = n0; n < len; ++n)
        {
            if (n > 0 && step(n).on)
            {
                const double p1 = at(n)[f.p1];
                pos += roundHalfUp((2.0 * p1 - 1.0) * stride);
                pos = std::min(pos, scaleCount + 2);
                if (pos < -2)
                    pos = -3;
            }
            set(n, pos);
        }
        return changed;
    }

    bool carriesNotes() const noexcept { return r.algo == algoArp || r.algo == algoWalk; }
};

// The whole line into out (cleared), in generator step order.
void makeAcidLine(const AcidLine& a, AcidRow& out) noexcept
{
    const int len = a.len;
    // Gates first: the arpeggio counter and the walk follow the final gate, overrides included.
    for (int n = 0; n < len; ++n)
        out[size_t(n)].on = a.gate(n);

    // Notes, as scale indices. Silent steps still get the value their rule computes.
    if (a.carriesNotes())
        a.carriedNotes([&](int n) -> AcidStep& { return out[size_t(n)]; }, 0);
    else
        for (int n = 0; n < len; ++n)
            out[size_t(n)].note = a.ownNote(n);

    for (int n = 0; n < len; ++n)
    {
        AcidStep& s = out[size_t(n)];
        s.oct = a.octave(n);
        s.acc = a.accented(n, s.on);
        s.slide = false;
    }

    if (len < 2)
        return;
    for (int j = 0; j < len; ++j)
        out[size_t(j)].slide = a.slides(j, out[size_t(j)], out[size_t(j + 1 < len ? j + 1 : 0)]);
}

bool subHit(int style, int i, double w, int fullness, const Latent& l) noexcept
{
    const int q = i % 4, e = i % 8, x = i % 16;
    const int F = fullness;
    if (i == 0)
        return style == pedal || (style == gen && gw[0] * w > l[fHat]);
    switch (style)
    {
        case pedal:
            for (int g : grids[size_t(std::min(F, 3))])
                if (g == x)
                    return true;
            return false;
        case offbeat:
            return (q == 2 && (F >= 1 || e == 2)) || (F >= 2 && x == 15) || (F >= 3 && e == 3);
        case roll:
            return q == 2 || (F >= 1 && q == 3) || (F >= 3 && q == 1) || (F == 2 && q == 1 && e < 4);
        case gallop:
            return q == 3 || (F >= 1 && q == 1) || (F >= 2 && x == 14) || (F >= 3 && e == 6);
        case gen:
            return gw[size_t(q)] * w > l[fHat];
        case psy:
            return (q == 1 && (F >= 1 || e == 1)) || (q == 2 && F >= 2 && e >= 4) || (F >= 3 && q >= 2);
        default:
            return false;
    }
}
} // namespace

Knobs clampKnobs(const Knobs& knobs) noexcept
{
    Knobs out = knobs;
    for (int i = 0; i < numKnobs; ++i)
    {
        const double v = knobs[i];
        out[i] = std::isfinite(v) ? std::clamp(v, knobRanges[i].min, knobRanges[i].max) : defaultKnobs[i];
    }
    return out;
}

void acidLine(const Latents& latents, const Knobs& knobs, int len, int scaleCount,
              AcidFields fields, AcidRow& out, double density, double slide,
              const Overrides* overrides) noexcept
{
    const int n = std::clamp(len, 1, numSteps);
    const AcidRules rules(clampKnobs(knobs), n);
    makeAcidLine(AcidLine { latents, rules, n, scaleCount, fields, density, slide, overrides }, out);
}

AcidRules::AcidRules(const Knobs& k, int len) noexcept
{
    algo = roundHalfUp(k[kAlgo]);
    color = k[kColor];
    tones = std::clamp(roundHalfUp(3.0 * color), 0, 3);
    cell = std::clamp(roundHalfUp(k[kCell]), 2, 8);
    feel = std::clamp(roundHalfUp(k[kFeel]), 0, numFeels - 1);
    idiom = roundHalfUp(k[kIdiom]) != 0;
    range = k[kRange];
    accent = k[kAccent];
    offbeatStart = feel == feelOffbeat && len >= 3;
    spread = roundHalfUp(6.0 * color) + 2;
    for (int n = 0; n < len; ++n)
    {
        src[size_t(n)] = mappedIndex(algo, len, cell, n);
        readers[size_t(src[size_t(n)])] |= 1u << n;
    }
}

PatternBuilder::PatternBuilder(const Knobs& knobs, const Overrides* ov) noexcept
    : k(clampKnobs(knobs)), // files are read unclamped: every knob is brought into its range first
      len(std::clamp(roundHalfUp(k[kSteps]), 1, numSteps)),
      acid(k, len)
{
    scaleIndex = roundHalfUp(k[kScale]);
    if (scaleIndex < 0 || scaleIndex >= numScales)
        scaleIndex = 0;
    scaleCount = scaleLen[size_t(scaleIndex)];

    const int steps = roundHalfUp(k[kSteps]);
    rawDub = roundHalfUp(k[kDubSteps]);
    if (rawDub < 1)
        rawDub = std::max(steps, 1);
    dubLen = std::min(rawDub, numSteps);
    acidRot = positiveMod(roundHalfUp(k[kAcidOffset]), len);
    dubRot = positiveMod(roundHalfUp(k[kDubOffset]), dubLen);
    subFollow = roundHalfUp(k[kSubFollow]) != 0;

    // Overrides are stored by played position; the lines are generated by generator step.
    overrides = ov;
    if (ov != nullptr && (acidRot != 0 || dubRot != 0))
    {
        for (int g = 0; g < len; ++g)
        {
            work.acid[size_t(g)] = ov->acid[size_t((g + acidRot) % len)];
            work.acc[size_t(g)] = ov->acc[size_t((g + acidRot) % len)];
        }
        for (int g = 0; g < dubLen; ++g)
            work.dub[size_t(g)] = ov->dub[size_t((g + dubRot) % dubLen)];
        rotated = true;
    }

    dubFeel = std::clamp(roundHalfUp(k[kDubFeel]), 0, numDubFeels - 1);
    segment = rawDub > 16 ? 16 : 8;
    moveThreshold = 0.6 * k[kColor];
    dubSpread = roundHalfUp(k[kDubSpread]);
    for (int i = 0; i < dubLen; ++i)
    {
        int e = i; // call answers the first quarter of the chord row in its third
        if (acid.algo == algoCall && rawDub > 3 && i >= dubLen / 2 && i < dubLen - dubLen / 4)
            e = i - dubLen / 2;
        dubReaders[size_t(e)] |= 1u << i;
    }

    bassStyle = std::clamp(roundHalfUp(k[kBassStyle]), 0, 5);
    fullness = k[kBassDensity];
    bassFill = floorToInt(4.0 * fullness);
    const int* scale = scales[size_t(scaleIndex)].data();
    for (int j = 0; j < scaleCount; ++j)
        if (scale[j] == 7)
            fifth = j;
}

const Overrides* PatternBuilder::generatorOverrides() const noexcept
{
    return overrides == nullptr ? nullptr : rotated ? &work : overrides;
}

PercStep PatternBuilder::percStep(const Latents& lat, int i) const noexcept
{
    PercStep s;
    const double percDensity = k[kPercDensity];
    const int q = i % 4;
    s.openPos = q == 2;
    if (!(percDensity > 0.0))
        return s;
    if (hw[size_t(q)] * percDensity > lat[size_t(i)][fHat])
        s.hat = (q == 2 && k[kPercOpen] > lat[size_t(i)][fOpen]) ? 2 : 1;
    s.rim = rw[size_t(q)] * percDensity > lat[size_t(i)][fRim];
    return s;
}

DubStep PatternBuilder::chordStep(const Latents& lat, int i, const Overrides* w) const noexcept
{
    // Chord stabs. The first segment always sits on the tonic chord; each later one may move.
    DubStep s;
    int E = i;
    if (acid.algo == algoCall && rawDub > 3 && i >= dubLen / 2 && i < dubLen - dubLen / 4)
        E = i - dubLen / 2;
    s.on = dubFeelW[size_t(dubFeel)][size_t(i % 16)] * k[kDubDensity] > lat[size_t(E)][fDub];
    if (w != nullptr && w->dub[size_t(i)] != 0)
        s.on = w->dub[size_t(i)] > 0;

    const int start = i - i % segment;
    const double cs = lat[size_t(start)][fChord];
    if (start > 0 && moveThreshold > cs)
        s.move = dubMoves[size_t(positiveMod(floorToInt(cs / moveThreshold * 6.0), 6))];
    if (dubSpread >= 1)
    {
        const int m = std::min(dubSpread, 3) + 1;
        s.spreadOct = spreadOcts[size_t(positiveMod(floorToInt(lat[size_t(E)][fChord] * 4096.0), m))];
    }
    return s;
}

BassStep PatternBuilder::subStep(const Latents& lat, int i) const noexcept
{
    BassStep s;
    const Latent& l = lat[size_t(i)];
    s.on = fullness > 0.0 && subHit(bassStyle, i, fullness, bassFill, l);
    if (bassStyle != pedal)
    {
        const double color = k[kColor];
        if (0.3 * color > l[fRim])
        {
            s.alt = 1;
        }
        else if (fifth >= 0 && 0.45 * color > l[fRim])
        {
            s.degree = fifth;
            s.alt = 1;
        }
    }
    return s;
}

Pattern PatternBuilder::build(const Latents& lat, uint32_t lines) const noexcept
{
    Pattern p;
    p.scale = scales[size_t(scaleIndex)].data();
    p.scaleCount = scaleCount;
    p.len = len;
    p.dubLen = dubLen;
    if ((lines & lineAcid) != 0)
        placeAcid(lat, p);
    if ((lines & lineAcid2) != 0)
        placeAcid2(lat, p);
    if ((lines & linePerc) != 0)
        placePerc(lat, p);
    const bool sub = (lines & lineSub) != 0;
    if ((lines & lineChords) != 0 || (sub && subFollow))
        placeChords(lat, p);
    if (sub)
        placeSub(lat, p);
    return p;
}

PatternBuilder::Changes PatternBuilder::rebuildStep(const Latents& lat, int step, int field, Pattern& p,
                                                    uint32_t lines) const noexcept
{
    Changes c;
    if (step < 0 || step >= numSteps)
        return c;
    if (field >= acid1Fields.on && field <= acid1Fields.sl)
    {
        if ((lines & lineAcid) != 0)
            c.acid = rotatedMask(restepAcid(lat, step, field, acid1Fields, p.acid, k[kDensity], k[kSlide],
                                            generatorOverrides()),
                                 acidRot, len);
    }
    else if (field >= acid2Fields.on && field <= acid2Fields.sl)
    {
        if ((lines & lineAcid2) != 0)
            c.acid2 = rotatedMask(restepAcid(lat, step, field, acid2Fields, p.acid2, k[kAcid2Density],
                                             k[kAcid2Slide], nullptr),
                                  acidRot, len);
    }
    else if (field == fDub || field == fChord)
    {
        const bool sub = subFollow && (lines & lineSub) != 0;
        if ((lines & lineChords) != 0 || sub)
            c.dub = restepChords(lat, step, field, p);
        if (sub)
        {
            for (uint32_t m = c.dub; m != 0; m &= m - 1)
            {
                const size_t i = size_t(std::countr_zero(m));
                p.bass[i].degree = p.dub[i].move;
            }
            c.bass = c.dub;
        }
    }
    else if (field == fHat || field == fRim || field == fOpen)
    {
        if ((lines & linePerc) != 0 && step < len)
        {
            const int played = rotatedIndex(step, acidRot, len);
            p.perc[size_t(played)] = percStep(lat, step);
            c.perc = 1u << played;
        }
        if (field != fOpen && (lines & lineSub) != 0)
            c.bass = restepSub(lat, step, p);
    }
    return c;
}

uint32_t PatternBuilder::restepAcid(const Latents& lat, int step, int field, AcidFields f, AcidRow& played,
                                    double density, double slide, const Overrides* ov) const noexcept
{
    const AcidLine a { lat, acid, len, scaleCount, f, density, slide, ov };
    auto at = [&](int n) -> AcidStep& { return played[size_t(rotatedIndex(n, acidRot, len))]; };
    const uint32_t readers = acid.readers[size_t(step)];
    uint32_t gates = 0, notes = 0, octs = 0, accs = 0, slides = 0;
    if (field == f.on)
    {
        for (uint32_t m = readers; m != 0; m &= m - 1)
        {
            const int n = std::countr_zero(m);
            const bool on = a.gate(n);
            if (on != at(n).on)
            {
                at(n).on = on;
                gates |= 1u << n;
            }
        }
        if (gates == 0)
            return 0;
        if (a.carriesNotes())
            notes = a.carriedNotes(at, std::countr_zero(gates));
        accs = gates;
        slides = gates | previousSteps(gates, len);
    }
    else if (field == f.p1 || field == f.p2)
    {
        if (acid.algo == algoArp)
        {
            if (field == f.p2 && step == 0) // the arpeggio's direction
                notes = a.carriedNotes(at, 0);
        }
        else if (acid.algo == algoWalk)
        {
            if (field == f.p1 && readers != 0)
                notes = a.carriedNotes(at, std::countr_zero(readers));
        }
        else
            for (uint32_t m = readers; m != 0; m &= m - 1)
            {
                const int n = std::countr_zero(m);
                const int note = a.ownNote(n);
                if (note != at(n).note)
                {
                    at(n).note = note;
                    notes |= 1u << n;
                }
            }
    }
    else if (field == f.oct)
    {
        for (uint32_t m = readers; m != 0; m &= m - 1)
        {
            const int n = std::countr_zero(m);
            const int oct = a.octave(n);
            if (oct != at(n).oct)
            {
                at(n).oct = oct;
                octs |= 1u << n;
            }
        }
    }
    else if (field == f.acc)
        accs = readers;
    else if (field == f.sl)
        slides = readers;

    // An idiomatic slide weighs the leap into the next step.
    if (acid.idiom)
    {
        const uint32_t moved = notes | octs;
        slides |= moved | previousSteps(moved, len);
    }
    for (uint32_t m = accs; m != 0; m &= m - 1)
    {
        const int n = std::countr_zero(m);
        at(n).acc = a.accented(n, at(n).on);
    }
    if (len < 2)
        slides = 0; // a one-step row never slides
    for (uint32_t m = slides; m != 0; m &= m - 1)
    {
        const int j = std::countr_zero(m);
        at(j).slide = a.slides(j, at(j), at(j + 1 < len ? j + 1 : 0));
    }
    return gates | notes | octs | accs | slides;
}

uint32_t PatternBuilder::restepChords(const Latents& lat, int step, int field, Pattern& p) const noexcept
{
    uint32_t gen = 0;
    if (field == fDub)
        gen = dubReaders[size_t(step)];
    else
    {
        if (dubSpread >= 1)
            gen = dubReaders[size_t(step)];
        // A segment's first step picks the move of the whole segment.
        if (step > 0 && step < dubLen && step % segment == 0)
            gen |= lowSteps(std::min(step + segment, dubLen)) & ~lowSteps(step);
    }
    const Overrides* w = generatorOverrides();
    for (uint32_t m = gen; m != 0; m &= m - 1)
    {
        const int i = std::countr_zero(m);
        p.dub[size_t(rotatedIndex(i, dubRot, dubLen))] = chordStep(lat, i, w);
    }
    return rotatedMask(gen, dubRot, dubLen);
}

uint32_t PatternBuilder::restepSub(const Latents& lat, int step, Pattern& p) const noexcept
{
    if (step >= dubLen)
        return 0;
    // Only a pedal sub has lengths, and its gates read no latent: the step's length stays.
    BassStep& b = p.bass[size_t(step)];
    const BassStep fresh = subStep(lat, step);
    b.on = fresh.on;
    b.alt = fresh.alt;
    b.degree = subFollow ? p.dub[size_t(step)].move : fresh.degree;
    return 1u << step;
}

void PatternBuilder::placeAcidRow(const AcidRow& row, AcidRow& played) const noexcept
{
    for (int g = 0; g < len; ++g)
        played[size_t(rotatedIndex(g, acidRot, len))] = row[size_t(g)];
}

void PatternBuilder::placeAcid(const Latents& lat, Pattern& p) const noexcept
{
    AcidRow a1 {};
    makeAcidLine(AcidLine { lat, acid, len, scaleCount, acid1Fields, k[kDensity], k[kSlide], generatorOverrides() }, a1);
    placeAcidRow(a1, p.acid);
}

void PatternBuilder::placeAcid2(const Latents& lat, Pattern& p) const noexcept
{
    AcidRow a2 {};
    makeAcidLine(AcidLine { lat, acid, len, scaleCount, acid2Fields, k[kAcid2Density], k[kAcid2Slide], nullptr }, a2);
    placeAcidRow(a2, p.acid2);
}

void PatternBuilder::placePerc(const Latents& lat, Pattern& p) const noexcept
{
    for (int g = 0; g < len; ++g)
        p.perc[size_t(rotatedIndex(g, acidRot, len))] = percStep(lat, g);
}

void PatternBuilder::placeChords(const Latents& lat, Pattern& p) const noexcept
{
    const Overrides* w = generatorOverrides();
    for (int g = 0; g < dubLen; ++g)
        p.dub[size_t(rotatedIndex(g, dubRot, dubLen))] = chordStep(lat, g, w);
}

void PatternBuilder::pedalLengths(std::array<BassStep, numSteps>& bass) const noexcept
{
    // A pedal note holds until the next one, at most a bar.
    // The gates twice over, so the steps after n, around the row, are the bits above n; the
    // longest hold (at most the row) never laps it.
    const int longest = std::min(rawDub, 16);
    uint64_t gates = 0;
    for (int n = 0; n < dubLen; ++n)
        if (bass[size_t(n)].on)
            gates |= uint64_t(1) << n;
    gates |= gates << dubLen;
    const uint64_t within = (uint64_t(1) << (longest - 1)) - 1; // 1 .. longest-1 steps ahead
    for (int n = 0; n < dubLen; ++n)
    {
        const uint64_t ahead = (gates >> (n + 1)) & within;
        bass[size_t(n)].len = ahead != 0 ? std::countr_zero(ahead) + 1 : longest;
    }
}

void PatternBuilder::placeSub(const Latents& lat, Pattern& p) const noexcept
{
    // Sub bass: never rotated, so it stays on the one.
    std::array<BassStep, numSteps> bass {};
    for (int i = 0; i < dubLen; ++i)
        bass[size_t(i)] = subStep(lat, i);
    if (bassStyle == pedal && rawDub > 1)
        pedalLengths(bass);
    p.bass = bass;

    if (subFollow)
        for (int i = 0; i < dubLen; ++i)
            p.bass[size_t(i)].degree = p.dub[size_t(i)].move;
}

Pattern computePattern(const Latents& lat, const Knobs& knobs, const Overrides* ov) noexcept
{
    return PatternBuilder(knobs, ov).build(lat);
}
} // namespace talvek
