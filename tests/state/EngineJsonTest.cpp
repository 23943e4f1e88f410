// The engine's JSON forms: what each reader makes of the values it may meet.
#include "state/EngineJson.h"
#include "state/JsonText.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace talvek;

namespace
{
juce::var json(const char* text)
{
    return parseJson(juce::String::fromUTF8(text));
}

// Starts from what latentsToVar gives for a full set and then changes the length in place through
// the var's own array. A length of 31 drops the last step, and 33 appends one void element.
juce::var latentArray(int steps, double value)
{
    Latents l {};
    // The same number goes in each field of each step, so a test may look at whichever step and
    // field it likes.
    for (auto& s : l)
        for (int f = 0; f < numFields; ++f)
            s[f] = value;
    juce::var v = latentsToVar(l);
    v.getArray()->resize(steps);
    return v;
}
} // namespace

TEST(EngineJson, NameKnobsWrittenAndRead)
{
    struct Case
    {
        int knob;
        double value;
        const char* written;
    };
    // A number outside the list of names lands on the nearest end: -3 writes "Minor", and 99
    // writes the same "triad" as 3. A fraction still yields a name, as 1.49 gives "Dorian".
    const Case writes[] = {
        { kScale, 6.6, "Minor pent." }, { kScale, -3, "Minor" },  { kScale, 1.49, "Dorian" },
        { kAlgo, 4.5, "motif" },        { kAlgo, 2, "arp" },      { kChord, 3, "triad" },
        { kChord, 99, "triad" },        { kScale, 3, "Dorian #4" },
    };
    for (const auto& c : writes)
    {
        // Starting again from the defaults keeps the knob set by one case out of the next one.
        Knobs k = defaultKnobs;
        k[c.knob] = c.value;
        EXPECT_EQ(knobsToVar(k)[knobIds[c.knob]].toString(), c.written) << c.value;
    }

    struct Read
    {
        const char* text;
        int knob;
        double want;
    };
    // An ignored value shows up as the base's own number, because defaultKnobs is the base passed
    // below: 16 for steps, 9 for root and 0 for chord are those defaults.
    const Read reads[] = {
        { R"({"scale": "minor"})", kScale, 0 },          // names are case-sensitive
        { R"({"scale": 4})", kScale, 4 },                // numbers are stored as they are
        { R"({"scale": "Phrygian dom."})", kScale, 5 },
        { R"({"algo": "walk"})", kAlgo, 1 },
        { R"({"chord": "sus"})", kChord, 2 },
        { R"({"chord": "9th "})", kChord, 0 },           // no match keeps the base
        { R"({"density": 7.5})", kDensity, 7.5 },        // readers do not clamp
        { R"({"density": "0.25"})", kDensity, 0.25 },    // a string converts
        { R"({"steps": 1e999})", kSteps, 16 },           // not finite: absent
        { R"({"steps": null})", kSteps, 16 },
        { R"([1, 2])", kRoot, 9 },                       // not an object: all defaults
    };
    for (const auto& r : reads)
        EXPECT_EQ(knobsFromVar(json(r.text), defaultKnobs)[r.knob], r.want) << r.text;
}

TEST(EngineJson, OverrideRowsAndChains)
{
    // The acid row is one entry short. Its ones must not appear even in the first 31 places, since
    // a row is taken whole or left at zeros.
    juce::Array<juce::var> row31, condRow, accRow;
    for (int i = 0; i < 31; ++i)
        row31.add(1);
    for (int i = 0; i < 32; ++i)
    {
        // Both rows have the right length but hold values outside their ranges. These are limited,
        // not dropped: in cond 9 becomes 4 and -2 becomes 0, in acc -17 becomes -1 and 5 becomes
        // 1.
        condRow.add(i % 2 == 0 ? 9 : -2);
        accRow.add(i % 2 == 0 ? -17 : 5);
    }
    // The object is reference counted: the var made from this pointer below takes it over and
    // frees it, so it is never deleted by hand.
    auto* o = new juce::DynamicObject();
    o->setProperty("acid", row31);
    o->setProperty("cond", condRow);
    o->setProperty("acc", accRow);
    o->setProperty("dub", "not a row");
    // Rows are judged one by one. The short acid row and the string under "dub" read as zeros
    // without costing the good cond and acc rows their values.
    const Overrides ovr = ovrFromVar(juce::var(o));
    for (int i = 0; i < 32; ++i)
    {
        EXPECT_EQ(ovr.acid[size_t(i)], 0);
        EXPECT_EQ(ovr.dub[size_t(i)], 0);
        EXPECT_EQ(ovr.cond[size_t(i)], i % 2 == 0 ? 4 : 0);
        EXPECT_EQ(ovr.acc[size_t(i)], i % 2 == 0 ? -1 : 1);
    }

    struct Chain
    {
        const char* text;
        std::vector<int> want;
    };
    // Items outside 0 to 7 are left out, not limited, so 9 and -1 vanish and the rest close up to
    // 3, 2, 7. Fractions are cut off first: 0.9 gives 0 and 7.5 gives 7, while 8 is dropped.
    // Twenty items stop at 16, and a value that is no array gives an empty chain.
    const Chain chains[] = {
        { R"({"chain": [3, 9, -1, "2", 7]})", { 3, 2, 7 } },
        { R"({"chain": [1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,2,2,2,2]})", std::vector<int>(16, 1) },
        { R"({"chain": [1e999, 0.9, 7.5, 8]})", { 0, 7 } },
        { R"({"chain": "3"})", {} },
    };
    for (const auto& c : chains)
    {
        Engine e;
        // A chain already in progress is set up so that leftovers would show: the read must
        // replace the length, even with 0, and put the position back to -1.
        e.chainLen = 3;
        e.chainPos = 2;
        ASSERT_TRUE(engineStateFromVar(e, json(c.text)));
        ASSERT_EQ(e.chainLen, int(c.want.size())) << c.text;
        for (size_t i = 0; i < c.want.size(); ++i)
            EXPECT_EQ(e.chain[i], c.want[i]) << c.text;
        EXPECT_EQ(e.chainPos, -1);
    }
}

TEST(EngineJson, LatentsFromAFileStayBelowOne)
{
    // The generator scales a latent by a table's size, so 1 itself would index past the end:
    // every value at or above 1 reads as the largest double below it.
    EXPECT_EQ(latentMax, std::nextafter(1.0, 0.0));
    struct Case
    {
        double written, read;
    };
    // latentMax itself must pass through unchanged, so that saving and loading again does not
    // creep downwards. With a table of 8, latentMax * 8 is still just under 8 and cuts to index 7,
    // where 1.0 would give 8.
    const Case cases[] = {
        { 5.0, latentMax }, { 1e308, latentMax }, { 1.0, latentMax },  { latentMax, latentMax },
        { 0.5, 0.5 },       { 0.0, 0.0 },         { -2.0, 0.0 },       { 0.999999, 0.999999 },
    };
    for (const auto& c : cases)
    {
        Latents l = makeLatents(5);
        ASSERT_TRUE(latentsFromVar(l, latentArray(32, c.written))) << c.written;
        for (const auto& step : l)
            for (int f = 0; f < numFields; ++f)
                ASSERT_EQ(step[f], c.read) << c.written << " field " << fieldNames[f];
    }

    // The same through a whole engine object, home and current.
    auto* o = new juce::DynamicObject();
    // The two arrays hold different numbers above the range, and the checks take the last step of
    // one and the first step of the other.
    o->setProperty("seed", 7);
    o->setProperty("home", latentArray(32, 2.0));
    o->setProperty("lat", latentArray(32, 1e308));
    Engine e;
    ASSERT_TRUE(engineStateFromVar(e, juce::var(o)));
    EXPECT_EQ(e.home[31][fSl2], latentMax);
    EXPECT_EQ(e.lat[0][fOn], latentMax);
}

TEST(EngineJson, LatentsAndSlots)
{
    // Only arrays of exactly 32 are taken; absent fields keep the value already there.
    Latents l = makeLatents(5);
    // A refused array must leave the target as it was, so this copy is compared after both failed
    // reads.
    const Latents before = l;
    EXPECT_FALSE(latentsFromVar(l, latentArray(31, 0.5)));
    EXPECT_FALSE(latentsFromVar(l, json("{}")));
    EXPECT_EQ(l, before);
    // The length is right, so the read succeeds although the step objects lack most fields. Each
    // field then falls back on its own to the value already in l.
    juce::Array<juce::var> partial;
    for (int s = 0; s < 32; ++s)
        partial.add(json(R"({"on": 0.25, "p1": null, "p2": 7, "oct": -1, "acc": 1e999})"));
    ASSERT_TRUE(latentsFromVar(l, partial));
    EXPECT_EQ(l[0][fOn], 0.25);
    EXPECT_EQ(l[0][fP1], before[0][fP1]);  // null is absent
    EXPECT_EQ(l[0][fP2], latentMax);       // brought into range
    EXPECT_EQ(l[0][fOct], 0.0);
    EXPECT_EQ(l[0][fAcc], before[0][fAcc]); // not finite: absent

    struct SlotCase
    {
        const char* name;
        juce::var home, lat;
        bool used;
    };
    // A slot needs both arrays at exactly 32 steps; one bad array makes the whole slot unused. The
    // void home stands for a field that is not there.
    const SlotCase slots[] = {
        { "both valid", latentArray(32, 0.5), latentArray(32, 0.25), true },
        { "lat of 31", latentArray(32, 0.5), latentArray(31, 0.25), false },
        { "home missing", {}, latentArray(32, 0.25), false },
        { "home of 33", latentArray(33, 0.5), latentArray(32, 0.25), false },
    };
    for (const auto& c : slots)
    {
        auto* o = new juce::DynamicObject();
        o->setProperty("seed", -1);
        o->setProperty("home", c.home);
        o->setProperty("lat", c.lat);
        o->setProperty("knobs", json(R"({"scale": "Dorian"})"));
        // The slot is filled beforehand, so a refused read has to clear it back to Slot {} and not
        // merely return false.
        Slot s;
        s.used = true;
        s.seed = 77;
        EXPECT_EQ(slotFromVar(s, juce::var(o)), c.used) << c.name;
        EXPECT_EQ(s.used, c.used) << c.name;
        if (c.used)
        {
            EXPECT_EQ(s.seed, 4294967295u); // -1 modulo 2^32
            // home holds 0.5 and lat 0.25, so this also shows that the two were not swapped.
            EXPECT_EQ(s.lat[3][fOn], 0.25);
            EXPECT_EQ(s.knobs[kScale], 1);
            EXPECT_EQ(s.homeKnobs, defaultKnobs);
        }
        else
            EXPECT_EQ(s, Slot {}) << c.name;
    }
    Slot s;
    EXPECT_FALSE(slotFromVar(s, json("[]")));
    // An unused slot is written as void, which lets the saved list keep its 8 positions.
    EXPECT_TRUE(slotToVar(Slot {}).isVoid());
}

TEST(EngineJson, EngineObjectRoundTripAndFallbacks)
{
    Engine e;
    e.regen(123456, defaultKnobs);
    e.mutate(defaultKnobs, 32);
    e.lock = true;
    e.ovr.acid[3] = 1;
    e.homeOvr.condDub[5] = 2;
    e.saveSlot(4, defaultKnobs);
    e.chainLen = 2;
    e.chain[0] = 4;
    e.chain[1] = 1;
    // 133.5 is exact in a float, so the comparison with a double further down needs no tolerance.
    const juce::var v = engineStateToVar(e, 133.5f);

    // Properties keep the order in which they were set, so the joined names fix both the set of
    // keys and their order in the written text.
    juce::StringArray keys;
    for (const auto& prop : v.getDynamicObject()->getProperties())
        keys.add(prop.name.toString());
    EXPECT_EQ(keys.joinIntoString(","), "seed,lock,bpm,home,lat,homeKnobs,ovr,homeOvr,chain,slots");
    EXPECT_EQ(double(v["bpm"]), 133.5);
    EXPECT_EQ(v["slots"].size(), 8);
    EXPECT_TRUE(v["slots"][0].isVoid());

    Engine back;
    // The trip goes through real text and not just the var, so the digits the writer gives for a
    // double are tested too.
    ASSERT_TRUE(engineStateFromVar(back, parseJson(toJsonLine(v))));
    EXPECT_EQ(back.seed, e.seed);
    EXPECT_EQ(back.lock, e.lock);
    EXPECT_EQ(back.ovr, e.ovr);
    EXPECT_EQ(back.homeOvr, e.homeOvr);
    EXPECT_EQ(back.chainLen, 2);
    EXPECT_TRUE(back.slots[4].used);
    EXPECT_FALSE(back.slots[3].used);
    EXPECT_EQ(back.lat, e.lat); // every double reads back exactly
    EXPECT_EQ(back.home, e.home);
    EXPECT_EQ(back.slots[4], e.slots[4]);

    // Without "lat" the current latents are home; without "home" both are the seed's.
    Engine noLat;
    auto* o = new juce::DynamicObject();
    o->setProperty("seed", 99);
    o->setProperty("home", latentArray(32, 0.125));
    engineStateFromVar(noLat, juce::var(o));
    EXPECT_EQ(noLat.lat, noLat.home);
    EXPECT_EQ(noLat.home[7][fOn], 0.125);
    Engine bare;
    // The seed's fraction is cut off, not rounded: 99.9 gives 99, and both sets of latents are
    // then made from 99.
    engineStateFromVar(bare, json(R"({"seed": 99.9})"));
    EXPECT_EQ(bare.seed, 99u);
    EXPECT_EQ(bare.home, makeLatents(99));
    EXPECT_EQ(bare.lat, makeLatents(99));

    Engine untouched = e;
    EXPECT_FALSE(engineStateFromVar(untouched, json("[1]")));
    // A void var is also what parseJson returns for text it refuses, so a broken text leaves the
    // engine as it was.
    EXPECT_FALSE(engineStateFromVar(untouched, {}));
    EXPECT_EQ(untouched, e);
}
