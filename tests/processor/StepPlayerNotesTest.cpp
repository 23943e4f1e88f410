// The values each note of a step carries, for a few knob settings each, against the rules of
// the instrument worked out here from their own numbers: the acid cutoff (knob, LFO offset,
// energy, Filter pad), the chord and pad cutoffs, the chord length, the sub length by style,
// accent and slide.
#include "StepPlayerRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using talvek::test::OutEvent;
using talvek::test::StepRig;

namespace
{
constexpr double sr = StepRig::rate;

// The LFO's offset with every drawn point at 1: half its depth.
void setFlatLfo(StepRig& r, int target, double depth)
{
    r.owner.lfo[0].shape = talvek::lfoDraw;
    r.owner.lfo[0].steps = true;
    r.owner.lfo[0].target = target;
    r.owner.lfo[0].depth = depth;
    r.owner.drawn[0].fill(1.0);
}

double acidHz(double knob, double lfo, double energy, bool filter)
{
    const double c = std::clamp(knob + lfo, 0.0, 1.0) + (filter ? 0.35 : 0.0) + 0.3 * std::max(energy, 0.0)
                     - 0.3 * std::max(-energy, 0.0);
    const double hz = c < 0.0 ? 60.0 : 60.0 * std::pow(2.0, 7.5 * std::min(c, 1.0));
    return std::min(hz, 9000.0);
}

double chordKnob(double knob, double lfo, double energy, bool filter)
{
    return std::clamp(knob + lfo, 0.0, 1.0) + (filter ? 0.35 : 0.0) + 0.3 * std::max(energy, 0.0)
           - 0.15 * std::max(-energy, 0.0);
}

// The first note-on of a channel and the note-off that ends it.
std::pair<OutEvent, OutEvent> firstNote(const StepRig& r, int channel)
{
    OutEvent on, off;
    bool haveOn = false;
    for (const auto& e : r.out)
    {
        if (e.channel != channel || e.cc)
            continue;
        if (!haveOn && e.isNoteOn())
        {
            on = e;
            haveOn = true;
        }
        else if (haveOn && e.isNoteOff() && e.number == on.number)
        {
            off = e;
            break;
        }
    }
    return { on, off };
}

// The first step at which a row of the pattern is on.
template <typename Row>
int firstOn(const Row& row)
{
    for (size_t i = 0; i < row.size(); ++i)
        if (row[i].on)
            return int(i);
    return -1;
}
} // namespace

TEST(StepPlayerNotes, AcidCutoffFollowsKnobLfoEnergyAndFilter)
{
    struct Case
    {
        double knob, lfoDepth, energy;
        bool filter;
    };
    const Case cases[] = {
        { 0.35, 0.0, 0.0, false },  // the default knob alone
        { 0.5, 0.4, 0.0, false },   // LFO +0.2
        { 0.9, 0.6, 0.0, false },   // knob and LFO clamped at 1
        { 0.1, -0.6, 0.5, false },  // LFO pulls below 0, energy lifts
        { 0.2, 0.0, -1.0, false },  // energy below 0: stays at the bottom
        { 0.4, 0.0, 0.0, true },    // Filter pad
        { 0.8, 0.0, 1.0, true },    // above the top: the 9 kHz limit
        { 0.6, -0.2, -0.5, true },
    };
    for (const auto& c : cases)
    {
        StepRig r;
        r.set.cutoff = c.knob;
        r.set.energy = c.energy;
        r.set.pads[5] = c.filter;
        setFlatLfo(r, talvek::lfoCutoff, c.lfoDepth);
        r.playTo(0);
        ASSERT_GE(r.synth.acid.eventCount, 1);
        EXPECT_NEAR(r.synth.acid.events[0].cutoff, acidHz(c.knob, c.lfoDepth * 0.5, c.energy, c.filter), 1e-9)
            << "knob " << c.knob << " lfo depth " << c.lfoDepth << " energy " << c.energy << " filter " << c.filter;
    }
}

TEST(StepPlayerNotes, TheSecondAcidLineReadsItsOwnCutoffAndLfoTarget)
{
    StepRig r;
    r.set.acid2On = true;
    r.set.cutoff = 0.9;     // the first line's, not read here
    r.set.acid2Cutoff = 0.3;
    setFlatLfo(r, talvek::lfoAcid2Cutoff, 0.5);
    r.owner.knobs[talvek::kAcid2Density] = 1.0;
    r.fixPattern(31, true);
    const int first = firstOn(r.pattern().acid2);
    ASSERT_GE(first, 0);
    r.playTo(first);
    ASSERT_GE(r.synth.acid2.eventCount, 1);
    EXPECT_NEAR(r.synth.acid2.events[0].cutoff, acidHz(0.3, 0.25, 0.0, false), 1e-9);
}

TEST(StepPlayerNotes, ChordAndPadCutoffsFollowKnobLfoEnergyAndFilter)
{
    struct Case
    {
        double knob, lfoDepth, energy;
        bool filter;
    };
    const Case cases[] = {
        { 0.45, 0.0, 0.0, false }, { 0.3, 0.4, 0.5, false }, { 0.9, 0.0, 1.0, true },
        { 0.1, 0.0, -1.0, false }, // below 0: the bottom of the curve
        { 0.5, -0.3, -0.4, true },
    };
    for (const auto& c : cases)
    {
        StepRig r;
        r.set.dubOn = true;
        r.set.padLevel = 0.5;
        r.set.dubCutoff = c.knob;
        r.set.energy = c.energy;
        r.set.pads[5] = c.filter;
        setFlatLfo(r, talvek::lfoDubCutoff, c.lfoDepth);
        r.engine.ovr.dub.fill(1);
        r.playTo(0);
        const double k = chordKnob(c.knob, c.lfoDepth * 0.5, c.energy, c.filter);
        const double stab = k < 0.0 ? 60.0 : std::min(60.0 * std::pow(2.0, 7.5 * k), 12000.0);
        const double pad = k < 0.0 ? 48.0 : 0.8 * 60.0 * std::pow(2.0, 7.5 * k);
        EXPECT_NEAR(r.synth.dub.voices[0].cutoff, stab, 1e-9 * stab) << "knob " << c.knob << " energy " << c.energy;
        EXPECT_NEAR(r.synth.pad.baseCutoff, pad, 1e-9 * pad) << "knob " << c.knob << " energy " << c.energy;
    }
}

TEST(StepPlayerNotes, ChordLengthFollowsDecayAndFallingEnergyWithinItsStepLimits)
{
    struct Case
    {
        double decay, energy, samplesPerStep;
    };
    const Case cases[] = {
        { 0.35, 0.0, 24000 },  { 0.3, -0.5, 24000 }, { 0.9, -1.0, 24000 }, // longer as energy falls, at most 1
        { 0.35, 1.0, 24000 },                                            // rising energy leaves it
        { 0.0, 0.0, 24000 },                                             // at least 0.9 of a chord step
        { 1.0, 0.0, 6000 },                                              // at most four chord steps
    };
    for (const auto& c : cases)
    {
        StepRig r;
        r.samplesPerStep = c.samplesPerStep;
        r.set.dubOn = true;
        r.set.dubDecay = c.decay;
        r.set.energy = c.energy;
        r.engine.ovr.dub.fill(1);
        r.playTo(0);
        r.flush();
        const double seconds = std::min(c.decay + 0.45 * std::max(-c.energy, 0.0), 1.0) * 1.4 + 0.08;
        const double want = std::clamp(seconds * sr, 0.9 * c.samplesPerStep, 4.0 * c.samplesPerStep);
        const auto [on, off] = firstNote(r, talvek::chanChords);
        ASSERT_EQ(on.value, 96);
        EXPECT_NEAR(double(off.time - on.time), want, 1.0) << "decay " << c.decay << " energy " << c.energy;
    }
}

TEST(StepPlayerNotes, SubLengthHoldsForPedalAndFollowsTheDecayOtherwise)
{
    struct Case
    {
        int style; // 0 Pedal
        double decay;
    };
    const Case cases[] = { { 0, 0.35 }, { 0, 0.9 }, { 1, 0.2 }, { 3, 0.8 }, { 5, 0.0 } };
    for (const auto& c : cases)
    {
        StepRig r;
        r.set.bassOn = true;
        r.set.bassDecay = c.decay;
        r.owner.knobs[talvek::kBassStyle] = c.style;
        r.owner.knobs[talvek::kBassDensity] = 1.0;
        r.fixPattern(31, true);
        const talvek::Pattern pattern = r.pattern();
        const int first = firstOn(pattern.bass);
        ASSERT_GE(first, 0) << "style " << c.style;
        r.playTo(first);
        r.flush();
        const double step = r.samplesPerStep;
        const double want = c.style == 0 ? step * pattern.bass[size_t(first)].len * 0.92 : step * (c.decay * 1.6 + 0.35);
        const auto [on, off] = firstNote(r, talvek::chanSub);
        ASSERT_EQ(on.value, 100);
        EXPECT_NEAR(double(off.time - on.time), want, 1.0) << "style " << c.style << " decay " << c.decay;
    }
}

TEST(StepPlayerNotes, AnAccentRaisesTheVelocityAndMarksTheVoiceEvent)
{
    struct Case
    {
        int8_t accentOverride; // forced on or off by hand
        int velocity;
        int flag;
    };
    for (const Case c : { Case { 1, 120, 1 }, Case { -1, 80, 0 } })
    {
        StepRig r;
        r.engine.ovr.acc.fill(c.accentOverride);
        r.playTo(0);
        const auto [on, off] = firstNote(r, talvek::chanAcid);
        EXPECT_EQ(on.value, c.velocity);
        ASSERT_GE(r.synth.acid.eventCount, 1);
        EXPECT_EQ(r.synth.acid.events[0].accent, c.flag);
    }
}

TEST(StepPlayerNotes, ASlideTiesIntoTheNextNoteAndHoldsTheGlideController)
{
    // A pattern whose first step slides into a second that does not, followed by a plain third.
    for (uint32_t seed = 1; seed < 400; ++seed)
    {
        StepRig probe;
        probe.owner.knobs[talvek::kSlide] = 1.0;
        probe.fixPattern(seed, true);
        const talvek::Pattern p = probe.pattern();
        if (!(p.acid[0].slide && !p.acid[1].slide && p.acid[2].on && !p.acid[2].slide))
            continue;

        for (int cc : { -1, 5, 64 })
        {
            StepRig r;
            r.owner.knobs[talvek::kSlide] = 1.0;
            r.fixPattern(seed, true);
            r.set.slideCc = cc;
            r.playTo(2);
            r.flush();
            // The voice glides into the second note only.
            std::vector<int> slides;
            for (int i = 0; i < r.synth.acid.eventCount; ++i)
                if (r.synth.acid.events[i].kind == 0)
                    slides.push_back(r.synth.acid.events[i].slide);
            EXPECT_EQ(slides, std::vector<int>({ 0, 1, 0 })) << "seed " << seed;
            // The controller goes on with the sliding step and off with the next untied note.
            std::vector<std::vector<int64_t>> controllers;
            for (const auto& e : r.out)
                if (e.cc && e.channel == talvek::chanAcid)
                    controllers.push_back({ e.time, e.number, e.value });
            std::vector<std::vector<int64_t>> want;
            if (cc >= 0)
                want = { { 0, cc, 127 }, { int64_t(2 * r.samplesPerStep), cc, 0 } };
            EXPECT_EQ(controllers, want) << "controller " << cc;
            // The first note is still held when the second starts.
            const auto [on, off] = firstNote(r, talvek::chanAcid);
            EXPECT_GT(off.time, int64_t(r.samplesPerStep)) << "seed " << seed;
        }
        return;
    }
    FAIL() << "no seed slides from the first step into a plain second";
}
