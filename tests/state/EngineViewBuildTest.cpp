// The engine view built from records of the test's own: roundings, labels, the history's knobs
// and lists, and the one-line text.

#include "state/EngineView.h"
#include "engine/Pattern.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using talvek::EngineViewRecord;

// Records are large (the undo copies): on the heap.
std::unique_ptr<EngineViewRecord> record()
{
    auto r = std::make_unique<EngineViewRecord>();
    // The current and home latents start out equal, and each test then changes just the fields it
    // is about.
    r->engine.lat = talvek::makeLatents(11);
    r->engine.home = r->engine.lat;
    return r;
}

// Each call gets a new EngineViewMemory, so a view never depends on what an earlier build
// remembered.
juce::var build(const EngineViewRecord& r)
{
    talvek::EngineViewMemory memory;
    return talvek::buildEngineView(r, {}, memory);
}
} // namespace

TEST(EngineViewBuild, MorphProgressInHundredths)
{
    // The shown value is t limited to 0..1 and rounded to two decimals, or -1 when no morph runs.
    // Step 2 of 16 with loops 1, start 0 and bars 1 gives 2/16 + 1 - 0 - 1 = 0.125, shown as 0.13.
    // Step 4 with loops 0 gives -0.75, shown as 0.
    struct Case
    {
        bool morphing;
        int step;
        double steps;
        int64_t loops, start;
        int bars;
        double shown;
    };
    // t = (max(step, 0) / steps + loops - start - 1) / bars
    for (const Case c : { Case { false, 3, 16, 5, 4, 2, -1.0 },   // idle
                          Case { true, 2, 16, 1, 0, 1, 0.13 },    // 0.125, half away from zero
                          Case { true, 8, 16, 1, 0, 1, 0.5 },     // 0.5
                          Case { true, 0, 16, 3, 0, 16, 0.13 },   // 0.125 again, by whole loops
                          Case { true, 0, 1000, 1, 0, 8, 0.0 },   // exactly 0
                          Case { true, 4, 16, 0, 0, 1, 0.0 },     // below zero gives 0
                          Case { true, -1, 16, 9, 0, 2, 1.0 },    // past the end
                          Case { true, 0, 16, 123, 0, 1000, 0.12 } }) // 0.122
    {
        auto r = record();
        r->engine.morphing = c.morphing;
        r->engine.step = c.step;
        r->engine.knobs[talvek::kSteps] = c.steps;
        r->engine.loops = c.loops;
        r->engine.morphStart = c.start;
        r->engine.morphBars = c.bars;
        // The comparison is exact, so the view must hold the double nearest to 0.13 and not a
        // float widened to a double.
        EXPECT_EQ(double(build(*r)["morph"]), c.shown) << c.step << " " << c.loops;
    }
}

TEST(EngineViewBuild, LfoRoundsInSinglePrecision)
{
    auto r = record();
    // The float nearest to 0.1235 lies slightly below it. Times 1000 in single precision it rounds
    // to exactly 123.5, which goes to 124; in double it stays at 123.499997 and goes to 123.
    r->lfo[0] = 0.1235f; // double arithmetic would give 0.123
    r->lfo[1] = -0.1235f;
    r->lfo[2] = 0.5f;
    const juce::var v = build(*r);
    EXPECT_EQ(double(v["lfo"][0]), 0.124);
    EXPECT_EQ(double(v["lfo"][1]), -0.124);
    EXPECT_EQ(double(v["lfo"][2]), 0.5);
    // The text must show the short decimals, without the long tail of a widened float. The fourth
    // value was not set and is written as 0.0.
    EXPECT_TRUE(juce::JSON::toString(v, true).contains("\"lfo\": [0.124, -0.124, 0.5, 0.0,"));
}

TEST(EngineViewBuild, PendingLabels)
{
    // The label has up to two parts, the pending kind and the pending root, joined by a middle dot
    // when both are there. Slots are shown counting from one, so slot 2 reads "Slot 3". Roots 0 to
    // 11 have names, while -1 and 12 add nothing, and an unknown kind such as 9 gives no text.
    struct Case
    {
        int kind, layer, slot, root;
        const char* label;
    };
    for (const Case c : { Case { 0, 0, -1, -1, "" },
                          Case { 1, 0, -1, -1, "Regen" },
                          Case { 1, 2, -1, 6, "Regen acid notes \xc2\xb7 Root F#" },
                          Case { 1, 7, -1, -1, "Regen acid 2" },
                          Case { 2, 3, -1, -1, "Home" }, // a layer belongs to a regen only
                          Case { 3, 0, 2, -1, "Slot 3" },
                          Case { 4, 0, -1, 11, "Preset \xc2\xb7 Root B" },
                          Case { 5, 0, -1, -1, "Back" },
                          Case { 0, 0, -1, 9, "Root A" },
                          Case { 0, 0, -1, 0, "Root C" },
                          Case { 0, 0, -1, 12, "" },
                          Case { 9, 0, -1, -1, "" } })
    {
        auto r = record();
        r->engine.pendingKind = c.kind;
        r->engine.pendingLayer = c.layer;
        r->engine.pendingSlot = c.slot;
        r->engine.pendingRoot = c.root;
        const juce::var v = build(*r);
        EXPECT_EQ(v["pending"].toString(), juce::String::fromUTF8(c.label));
        // The middle dot goes out as its two UTF-8 bytes.
        const juce::String text = juce::JSON::toString(v, true);
        // The closing quote and comma belong to the searched text, so "Regen" cannot pass by
        // matching the start of "Regen acid 2", and an empty label must really be empty.
        EXPECT_TRUE(text.toStdString().find(std::string("\"pending\": \"").append(c.label).append("\",")) != std::string::npos);
    }
}

TEST(EngineViewBuild, HistoryEntriesUseTheRecordsKnobsAndLabels)
{
    auto r = record();
    auto& e = r->engine;
    e.undoCount = 3;
    e.historyKey = 3 * 64 + 3;
    // Only entry 0 gets these knobs, so a view built from the engine's current knobs would show
    // the wrong length and the wrong notes.
    talvek::Knobs sparse = talvek::defaultKnobs;
    sparse[talvek::kDensity] = 0.0; // a rest almost everywhere
    sparse[talvek::kSteps] = 12;
    // 99 is not a known kind, and its label falls back to "Regen".
    const int whats[3] = { talvek::whatPreset, 2, 99 };
    for (int j = 0; j < 3; ++j)
    {
        // These seeds are above 2147483647, so a signed 32-bit number in the view would turn them
        // negative. The check reads them back as a double for the same reason.
        e.history[size_t(j)].seed = 4000000000u + uint32_t(j);
        e.history[size_t(j)].lat = talvek::makeLatents(uint32_t(50 + j));
        e.history[size_t(j)].knobs = j == 0 ? sparse : talvek::defaultKnobs;
        e.history[size_t(j)].what = whats[j];
    }
    e.history[1].ovr.acid[5] = -1; // a forced rest at step 5
    const juce::var v = build(*r);
    ASSERT_EQ(v["hist"].size(), 3);
    EXPECT_EQ(v["hist"][0]["what"].toString(), "Preset");
    EXPECT_EQ(v["hist"][1]["what"].toString(), "Regen acid notes");
    EXPECT_EQ(v["hist"][2]["what"].toString(), "Regen");
    EXPECT_EQ(double(v["hist"][0]["seed"]), 4000000000.0);
    EXPECT_EQ(v["hist"][0]["acid"].size(), 12) << "the record's own steps knob";
    EXPECT_EQ(int(v["hist"][1]["acid"][5]), -99);
    const auto p0 = talvek::computePattern(e.history[0].lat, sparse, &e.history[0].ovr);
    // The expected row is worked out afresh from the entry's own latents, knobs and overrides. A
    // sounding step shows scaleCount * oct + note, so with 7 notes to the scale, octave 1 and note
    // 2 give 9; a rest shows -99.
    for (int i = 0; i < p0.len; ++i)
        EXPECT_EQ(int(v["hist"][0]["acid"][i]),
                  p0.acid[size_t(i)].on ? p0.scaleCount * p0.acid[size_t(i)].oct + p0.acid[size_t(i)].note : -99);
    const auto p1 = talvek::computePattern(e.history[1].lat, talvek::defaultKnobs, &e.history[1].ovr);
    // The dub row runs for its own length, dubLen, and shows the step's move in place of a note
    // number.
    for (int i = 0; i < p1.dubLen; ++i)
        EXPECT_EQ(int(v["hist"][1]["dub"][i]), p1.dub[size_t(i)].on ? p1.dub[size_t(i)].move : -99);
}

TEST(EngineViewBuild, HistoryLabelsByWhat)
{
    struct Case
    {
        int what;
        const char* label;
    };
    // 8, -1 and 24 sit just outside the two runs of known values, 0 to 7 and 20 to 23, and give
    // the plain "Regen". The labels are C strings, so they are compared by their characters and
    // not by address.
    for (const Case c : { Case { 0, "Regen" }, Case { 1, "Regen acid rhythm" }, Case { 3, "Regen chords" },
                          Case { 4, "Regen chords rhythm" }, Case { 5, "Regen chord degrees" },
                          Case { 6, "Regen perc" }, Case { 7, "Regen acid 2" }, Case { 8, "Regen" },
                          Case { -1, "Regen" }, Case { 20, "Home" }, Case { 21, "Slot" }, Case { 22, "Preset" },
                          Case { 23, "Mutate" }, Case { 24, "Regen" } })
        EXPECT_STREQ(talvek::historyLabel(c.what), c.label) << c.what;
}

TEST(EngineViewBuild, DrumGridAndListsFromTheRecord)
{
    auto r = record();
    // Row and column differ, so a grid written the wrong way round would put the 45 elsewhere and
    // fail.
    r->beat.grid[2][3] = 45;
    r->beat.len = { 16, 3, 16, 16, 16, 16, 16, 1 };
    r->beat.pos = { 5, 2, 5, 5, 5, 5, 5, 0 };
    r->beat.throwHeld = true;
    // The view's chain must end after chainLen entries; the comparison below is with a list of
    // exactly three.
    r->engine.chainLen = 3;
    r->engine.chain = { 4, 1, 7 };
    r->engine.slots[4] = true;
    const juce::var v = build(*r);
    EXPECT_EQ(int(v["beat"]["grid"][2][3]), 45);
    EXPECT_EQ(v["beat"]["grid"].size(), 8);
    EXPECT_EQ(v["beat"]["grid"][0].size(), 16);
    EXPECT_EQ(int(v["beat"]["len"][1]), 3);
    EXPECT_TRUE(bool(v["beat"]["throw"]));
    EXPECT_EQ(v["chain"], juce::var(juce::Array<juce::var> { 4, 1, 7 }));
    EXPECT_TRUE(bool(v["slots"][4]));
    EXPECT_FALSE(bool(v["slots"][3]));
}

TEST(EngineViewBuild, PortSentSamplingWrapsWithTheCounter)
{
    talvek::EngineViewMemory m;
    // The last sample lies 256 ms before the 32-bit counter wraps. Adding 500 gives 0xF4, and the
    // unsigned difference from the last sample is still 500, one short of what a new sample needs.
    m.lastSampleMs = 0xFFFFFF00u;
    m.shownSent = 1;
    EXPECT_EQ(talvek::samplePortSent(m, 7, 0xFFFFFF00u + 500u), 1) << "500 ms is not yet past";
    // This counts 501 ms only if the call before left lastSampleMs alone. Had that call moved it
    // to 0xF4, just 1 ms would have passed and the old value would come back.
    EXPECT_EQ(talvek::samplePortSent(m, 7, 0x000000F5u), 7) << "501 ms, across the wrap";
    EXPECT_EQ(m.lastSampleMs, 0x000000F5u);
}
