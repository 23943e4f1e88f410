#include "engine/Pattern.h"

#include <algorithm>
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

// The acid line's stages, in order: each reads what the ones before it wrote.
enum AcidStage : int
{
    acidGates,  // on (the "on" field, feel, density, overrides)
    acidNotes,  // note (p1, p2)
    acidShapes  // oct, accent, slide (oct, acc, sl)
};

// The first stage that reads latent field f of an acid line with fields af.
AcidStage acidStageOf(int f, AcidFields af) noexcept
{
    if (f == af.on)
        return acidGates;
    if (f == af.p1 || f == af.p2)
        return acidNotes;
    return acidShapes;
}

// Knobs already clamped. Starting at a later stage than acidGates, out must hold the line as
// the earlier stages made it.
void makeAcidLine(const Latents& lat, const Knobs& k, int len, int scaleCount, AcidFields f,
                  AcidRow& out, double density, double slide, const Overrides* ov,
                  AcidStage from = acidGates) noexcept
{
    const int algo = roundHalfUp(k[kAlgo]);
    const double color = k[kColor];
    const int t = std::clamp(roundHalfUp(3.0 * color), 0, 3);
    const int cell = std::clamp(roundHalfUp(k[kCell]), 2, 8);
    const int feel = std::clamp(roundHalfUp(k[kFeel]), 0, numFeels - 1);
    const bool idiom = roundHalfUp(k[kIdiom]) != 0;
    const double range = k[kRange];
    const double accent = k[kAccent];
    const bool offbeatStart = feel == feelOffbeat && len >= 3;

    std::array<int, numSteps> src {};
    for (int n = 0; n < len; ++n)
        src[size_t(n)] = mappedIndex(algo, len, cell, n);

    // Gates first: the arpeggio counter and the walk follow the final gate, overrides included.
    if (from == acidGates)
    {
        for (int n = 0; n < len; ++n)
        {
            const Latent& l = lat[size_t(src[size_t(n)])];
            bool on = feelW[size_t(feel)][size_t(n % 16)] * density > l[f.on];
            if (n == 0 && !offbeatStart)
                on = true;
            if (n == 2 && offbeatStart)
                on = true;
            if (ov != nullptr && ov->acid[size_t(n)] != 0)
                on = ov->acid[size_t(n)] > 0;
            out[size_t(n)].on = on;
        }
    }

    // Notes, as scale indices. Silent steps still get the value their rule computes.
    if (from > acidNotes)
    {
        // the row already holds this line's notes
    }
    else if (algo == algoArp)
    {
        const bool down = lat[0][f.p2] > 0.5;
        int counter = 0;
        for (int n = 0; n < len; ++n)
        {
            AcidStep& s = out[size_t(n)];
            s.note = 0;
            if (!s.on)
                continue;
            const int i = counter % (t + 2);
            s.note = down ? arpTones[size_t(t + 1 - i)] : arpTones[size_t(i)];
            ++counter;
        }
    }
    else if (algo == algoWalk)
    {
        int pos = 0;
        const double stride = 2.0 * color + 1.0;
        for (int n = 0; n < len; ++n)
        {
            if (n > 0 && out[size_t(n)].on)
            {
                const double p1 = lat[size_t(src[size_t(n)])][f.p1];
                pos += roundHalfUp((2.0 * p1 - 1.0) * stride);
                pos = std::min(pos, scaleCount + 2);
                if (pos < -2)
                    pos = -3;
            }
            out[size_t(n)].note = pos;
        }
    }
    else
    {
        const int spread = roundHalfUp(6.0 * color) + 2;
        for (int n = 0; n < len; ++n)
        {
            const Latent& l = lat[size_t(src[size_t(n)])];
            int note = 0;
            const bool onRoot = (algo == algoMotif && src[size_t(n)] == 0) || 1.0 - 0.85 * color > l[f.p1];
            if (n > 0 && !onRoot)
            {
                // p2 may be exactly 1 (mutation clamps latents inclusively): stay inside the table.
                const int i = std::clamp(floorToInt(l[f.p2] * double(spread)), 0, int(tbl.size()) - 1);
                note = tbl[size_t(i)];
            }
            out[size_t(n)].note = note;
        }
    }

    for (int n = 0; n < len; ++n)
    {
        AcidStep& s = out[size_t(n)];
        const Latent& l = lat[size_t(src[size_t(n)])];
        s.oct = 0.3 * range > l[f.oct] ? 1 : (l[f.oct] > 1.0 - 0.1 * range ? -1 : 0);
        s.acc = s.on && accentWeight(n, idiom) * accent > l[f.acc];
        if (ov != nullptr && ov->acc[size_t(n)] != 0)
            s.acc = ov->acc[size_t(n)] > 0 && s.on;
        s.slide = false;
    }

    if (len < 2)
        return;
    for (int j = 0; j < len; ++j)
    {
        AcidStep& s = out[size_t(j)];
        const AcidStep& next = out[size_t(j + 1 < len ? j + 1 : 0)];
        if (!s.on || !next.on)
            continue;
        const double sl = lat[size_t(src[size_t(j)])][f.sl];
        if (idiom)
        {
            const int d = std::abs((scaleCount * next.oct + next.note) - (scaleCount * s.oct + s.note));
            s.slide = slideWeight(d) * slide > sl;
        }
        else
        {
            s.slide = slide > sl;
        }
    }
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
    makeAcidLine(latents, clampKnobs(knobs), std::clamp(len, 1, numSteps), scaleCount, fields, out,
                 density, slide, overrides);
}

PatternBuilder::PatternBuilder(const Knobs& knobs, const Overrides* ov) noexcept
    : k(clampKnobs(knobs)) // files are read unclamped: every knob is brought into its range first
{
    scaleIndex = roundHalfUp(k[kScale]);
    if (scaleIndex < 0 || scaleIndex >= numScales)
        scaleIndex = 0;
    scaleCount = scaleLen[size_t(scaleIndex)];

    const int steps = roundHalfUp(k[kSteps]);
    len = std::clamp(steps, 1, numSteps);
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
}

const Overrides* PatternBuilder::generatorOverrides() const noexcept
{
    return overrides == nullptr ? nullptr : rotated ? &work : overrides;
}

Pattern PatternBuilder::build(const Latents& lat) const noexcept
{
    Pattern p;
    p.scale = scales[size_t(scaleIndex)].data();
    p.scaleCount = scaleCount;
    p.len = len;
    p.dubLen = dubLen;
    placeAcid(lat, p, -1);
    placeAcid2(lat, p, -1);
    placePerc(lat, p);
    placeChords(lat, p);
    placeSub(lat, p);
    return p;
}

uint32_t PatternBuilder::rebuild(const Latents& lat, int field, Pattern& p) const noexcept
{
    uint32_t lines = 0;
    if (field >= acid1Fields.on && field <= acid1Fields.sl)
        lines = lineAcid;
    else if (field >= acid2Fields.on && field <= acid2Fields.sl)
        lines = lineAcid2;
    else if (field == fDub || field == fChord)
        lines = lineChords | (subFollow ? lineSub : 0u);
    else if (field == fHat || field == fRim)
        lines = linePerc | lineSub;
    else if (field == fOpen)
        lines = linePerc;
    // An acid line starts again at the first stage that reads the field.
    if ((lines & lineAcid) != 0)
        placeAcid(lat, p, field);
    if ((lines & lineAcid2) != 0)
        placeAcid2(lat, p, field);
    if ((lines & linePerc) != 0)
        placePerc(lat, p);
    if ((lines & lineChords) != 0)
        placeChords(lat, p);
    if ((lines & lineSub) != 0)
        placeSub(lat, p); // after the chords: the sub may follow their moves
    return lines;
}

void PatternBuilder::placeAcidRow(const AcidRow& row, AcidRow& played) const noexcept
{
    for (int g = 0; g < len; ++g)
        played[size_t(rotatedIndex(g, acidRot, len))] = row[size_t(g)];
}

void PatternBuilder::unplaceAcidRow(const AcidRow& played, AcidRow& row) const noexcept
{
    for (int g = 0; g < len; ++g)
        row[size_t(g)] = played[size_t(rotatedIndex(g, acidRot, len))];
}

void PatternBuilder::placeAcid(const Latents& lat, Pattern& p, int field) const noexcept
{
    AcidRow a1 {};
    const AcidStage from = field < 0 ? acidGates : acidStageOf(field, acid1Fields);
    if (from != acidGates)
        unplaceAcidRow(p.acid, a1);
    makeAcidLine(lat, k, len, scaleCount, acid1Fields, a1, k[kDensity], k[kSlide], generatorOverrides(), from);
    placeAcidRow(a1, p.acid);
}

void PatternBuilder::placeAcid2(const Latents& lat, Pattern& p, int field) const noexcept
{
    AcidRow a2 {};
    const AcidStage from = field < 0 ? acidGates : acidStageOf(field, acid2Fields);
    if (from != acidGates)
        unplaceAcidRow(p.acid2, a2);
    makeAcidLine(lat, k, len, scaleCount, acid2Fields, a2, k[kAcid2Density], k[kAcid2Slide], nullptr, from);
    placeAcidRow(a2, p.acid2);
}

void PatternBuilder::placePerc(const Latents& lat, Pattern& p) const noexcept
{
    std::array<PercStep, numSteps> perc {};
    const double percDensity = k[kPercDensity];
    for (int i = 0; i < len; ++i)
    {
        PercStep& s = perc[size_t(i)];
        const int q = i % 4;
        s.openPos = q == 2;
        if (!(percDensity > 0.0))
            continue;
        if (hw[size_t(q)] * percDensity > lat[size_t(i)][fHat])
            s.hat = (q == 2 && k[kPercOpen] > lat[size_t(i)][fOpen]) ? 2 : 1;
        s.rim = rw[size_t(q)] * percDensity > lat[size_t(i)][fRim];
    }
    for (int g = 0; g < len; ++g)
        p.perc[size_t(rotatedIndex(g, acidRot, len))] = perc[size_t(g)];
}

void PatternBuilder::placeChords(const Latents& lat, Pattern& p) const noexcept
{
    // Chord stabs. The first segment always sits on the tonic chord; each later one may move.
    std::array<DubStep, numSteps> dub {};
    const Overrides* w = generatorOverrides();
    const int algo = roundHalfUp(k[kAlgo]);
    const int dubFeel = std::clamp(roundHalfUp(k[kDubFeel]), 0, numDubFeels - 1);
    const int segment = rawDub > 16 ? 16 : 8;
    const double moveThreshold = 0.6 * k[kColor];
    const int spread = roundHalfUp(k[kDubSpread]);
    for (int i = 0; i < dubLen; ++i)
    {
        DubStep& s = dub[size_t(i)];
        int E = i;
        if (algo == algoCall && rawDub > 3 && i >= dubLen / 2 && i < dubLen - dubLen / 4)
            E = i - dubLen / 2;
        s.on = dubFeelW[size_t(dubFeel)][size_t(i % 16)] * k[kDubDensity] > lat[size_t(E)][fDub];
        if (w != nullptr && w->dub[size_t(i)] != 0)
            s.on = w->dub[size_t(i)] > 0;

        const int start = i - i % segment;
        const double cs = lat[size_t(start)][fChord];
        if (start > 0 && moveThreshold > cs)
            s.move = dubMoves[size_t(positiveMod(floorToInt(cs / moveThreshold * 6.0), 6))];
        if (spread >= 1)
        {
            const int m = std::min(spread, 3) + 1;
            s.spreadOct = spreadOcts[size_t(positiveMod(floorToInt(lat[size_t(E)][fChord] * 4096.0), m))];
        }
    }
    for (int g = 0; g < dubLen; ++g)
        p.dub[size_t(rotatedIndex(g, dubRot, dubLen))] = dub[size_t(g)];
}

void PatternBuilder::placeSub(const Latents& lat, Pattern& p) const noexcept
{
    // Sub bass: never rotated, so it stays on the one.
    std::array<BassStep, numSteps> bass {};
    const int S = scaleCount;
    const int* scale = scales[size_t(scaleIndex)].data();
    const int style = std::clamp(roundHalfUp(k[kBassStyle]), 0, 5);
    const double fullness = k[kBassDensity];
    const int F = floorToInt(4.0 * fullness);
    int fifth = -1;
    for (int j = 0; j < S; ++j)
        if (scale[j] == 7)
            fifth = j;
    const double color = k[kColor];
    for (int i = 0; i < dubLen; ++i)
    {
        BassStep& s = bass[size_t(i)];
        const Latent& l = lat[size_t(i)];
        s.on = fullness > 0.0 && subHit(style, i, fullness, F, l);
        if (style != pedal)
        {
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
    }
    if (style == pedal && rawDub > 1)
    {
        // A pedal note holds until the next one, at most a bar.
        const int longest = std::min(rawDub, 16);
        for (int n = 0; n < dubLen; ++n)
        {
            int len1 = longest;
            for (int ahead = 1; ahead < longest; ++ahead)
                if (bass[size_t((n + ahead) % dubLen)].on)
                {
                    len1 = ahead;
                    break;
                }
            bass[size_t(n)].len = len1;
        }
    }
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
