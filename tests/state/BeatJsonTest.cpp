// The drum machine's JSON form.
#include "state/BeatJson.h"
#include "state/JsonText.h"

#include <gtest/gtest.h>

using namespace talvek;

namespace
{
// Builds JSON values by hand or through beatStateToVar and checks what the readers make of them.
// Live lanes travel from one mod::Beat to a var, through JSON text into a BeatImage, and from
// there into a second Beat; slots are compared on the image or read singly with beatSlotFromVar.
// Missing live data is filled in key by key, while a slot with too few lanes or thresholds comes
// back as a cleared BeatSlot.
juce::var numbers(int n, double value)
{
    juce::Array<juce::var> a;
    for (int i = 0; i < n; ++i)
        a.add(value);
    return a;
}

// Carries no "rat" or "len", so those come from the reader's defaults. Pattern 9 is read back as
// 6, whereas the edits of 7 stay 7. The returned var holds the reference that keeps the object
// alive.
juce::var slotObject(int lanes)
{
    auto* o = new juce::DynamicObject();
    o->setProperty("filled", true);
    o->setProperty("pattern", 9);
    o->setProperty("seeds", numbers(lanes, 5));
    o->setProperty("dens", numbers(lanes, 0.5));
    o->setProperty("lat", numbers(16 * lanes, 0.25));
    o->setProperty("edits", numbers(16 * lanes, 7));
    return juce::var(o);
}
} // namespace

TEST(BeatJson, LiveLanesRoundTrip)
{
    mod::Beat a;
    for (int k = 0; k < numBeatLanes; ++k)
    {
        a.len[size_t(k)] = 1 + k;
        // Seeds with the top bit set show that the full unsigned 32-bit range survives the JSON
        // number.
        a.seeds[size_t(k)] = 0xF0000000u + uint32_t(k);
        for (int s = 0; s < beatLaneSteps; ++s)
        {
            a.edits[size_t(k)][size_t(s)] = (s % 4) - 1;
            // Seventeenths other than 0 have no exact binary form, so the equality below holds
            // only if the text carries enough digits to give back the same float.
            a.lat[size_t(k)][size_t(s)] = float(s) / 17.0f;
            a.cond[size_t(k)][size_t(s)] = s % 8;
            a.rat[size_t(k)][size_t(s)] = 1 + s % 4;
        }
    }
    a.mute = 0x5A;
    a.drift = 0x81;
    a.hold = 3;
    BeatSlots slots {};
    slots[2].filled = true;
    slots[2].pattern = 4;
    slots[2].edits[20] = 2;
    slots[2].rat.fill(3);
    for (auto& x : slots[2].lat)
        x = 0.3f;

    const juce::var v = beatStateToVar(a, slots);
    mod::Beat b;
    const BeatImage image = beatImageFromVar(parseJson(toJsonLine(v)));
    applyBeatLanes(b, image);
    for (int k = 0; k < numBeatLanes; ++k)
    {
        EXPECT_EQ(b.len[size_t(k)].load(), a.len[size_t(k)].load());
        EXPECT_EQ(b.seeds[size_t(k)].load(), a.seeds[size_t(k)].load());
        for (int s = 0; s < beatLaneSteps; ++s)
        {
            EXPECT_EQ(b.edits[size_t(k)][size_t(s)].load(), a.edits[size_t(k)][size_t(s)].load());
            EXPECT_EQ(b.lat[size_t(k)][size_t(s)].load(), a.lat[size_t(k)][size_t(s)].load());
            EXPECT_EQ(b.cond[size_t(k)][size_t(s)].load(), a.cond[size_t(k)][size_t(s)].load());
            EXPECT_EQ(b.rat[size_t(k)][size_t(s)].load(), a.rat[size_t(k)][size_t(s)].load());
        }
    }
    EXPECT_EQ(b.mute.load(), 0x5A);
    EXPECT_EQ(b.drift.load(), 0x81);
    // hold was 3 in the source; it does not travel with the lanes.
    EXPECT_EQ(b.hold.load(), 0);
    EXPECT_EQ(image.slots[2], slots[2]);
    // An empty slot written as it is reads back as a cleared record, ratchets 0.
    EXPECT_EQ(image.slots[0], BeatSlot {});
}

TEST(BeatJson, MissingKeysAndShortSlots)
{
    // Without "lat" every lane's thresholds grow from its seed; without "seeds" from the
    // default lane seeds.
    const BeatImage noLat = beatImageFromVar(parseJson(R"({"seeds": [7, 8], "edits": [5, -9, 1], "rat": [0, 9]})"));
    EXPECT_EQ(noLat.seeds[0], 7u);
    EXPECT_EQ(noLat.seeds[2], mod::Beat::defaultSeed(2));
    // Thresholds lie lane after lane, 16 steps each: index 3 is step 3 of lane 0, seeded 7, and 16
    // * 5 + 2 is step 2 of lane 5, which has no seed in the text.
    EXPECT_EQ(noLat.lat[3], mod::Beat::homeThreshold(7, 3));
    EXPECT_EQ(noLat.lat[16 * 5 + 2], mod::Beat::homeThreshold(mod::Beat::defaultSeed(5), 2));
    // Live edits are clamped to -1..2, so 5 gives 2 and -9 gives -1; steps past the array's end
    // read -1. Ratchets are clamped to 1..4.
    EXPECT_EQ(noLat.edits[0], 2);
    EXPECT_EQ(noLat.edits[1], -1);
    EXPECT_EQ(noLat.edits[3], -1);
    EXPECT_EQ(noLat.rat[0], 1);
    EXPECT_EQ(noLat.rat[1], 4);
    EXPECT_EQ(noLat.len[4], 16);

    mod::Beat fresh;
    const BeatImage none = beatImageFromVar("not an object");
    for (int k = 0; k < numBeatLanes; ++k)
        for (int s = 0; s < beatLaneSteps; ++s)
            EXPECT_EQ(none.lat[size_t(k * 16 + s)], fresh.lat[size_t(k)][size_t(s)].load());

    struct Slot
    {
        const char* name;
        juce::var v;
        bool filled;
    };
    // Made by its own call, since a copied juce::var shares its object and the change would reach
    // the other cases.
    juce::var notFilled = slotObject(8);
    notFilled.getDynamicObject()->setProperty("filled", false);
    juce::var shortLat = slotObject(5);
    // Five lanes need 16 * 5 = 80 thresholds; one fewer clears the whole slot.
    shortLat.getDynamicObject()->setProperty("lat", numbers(79, 0.25));
    const Slot cases[] = {
        { "four lanes", slotObject(4), false },
        { "five lanes", slotObject(5), true },
        { "eight lanes", slotObject(8), true },
        { "not filled", notFilled, false },
        { "thresholds short", shortLat, false },
        { "no object", juce::var(3), false },
    };
    for (const auto& c : cases)
    {
        const BeatSlot s = beatSlotFromVar(c.v);
        EXPECT_EQ(s.filled, c.filled) << c.name;
        if (!c.filled)
        {
            EXPECT_EQ(s, BeatSlot {}) << c.name;
            continue;
        }
        EXPECT_EQ(s.pattern, 6) << c.name;
        EXPECT_EQ(s.edits[0], 7) << c.name; // slot edits are stored as read
        EXPECT_EQ(s.rat[0], 1) << c.name;
        EXPECT_EQ(s.len[0], 16) << c.name;
    }
    // Lanes 5 to 7 are absent from a five-lane slot and get default seeds, density 0, edits of -1
    // and thresholds grown from those seeds.
    const BeatSlot five = beatSlotFromVar(slotObject(5));
    EXPECT_EQ(five.seeds[4], 5u);
    EXPECT_EQ(five.seeds[5], mod::Beat::defaultSeed(5));
    EXPECT_EQ(five.dens[6], 0.0);
    EXPECT_EQ(five.edits[16 * 7 + 3], -1);
    EXPECT_EQ(five.lat[16 * 6 + 1], mod::Beat::homeThreshold(mod::Beat::defaultSeed(6), 1));
}
