/*
 * Converts the drum lanes and slot records to juce::var objects and back. Writing loads the
 * module's atomics one by one; reading fills a BeatImage in which bad or absent values give way to
 * defaults, and applyBeatLanes then stores the lane half of it in the module. Per-step data is
 * flat in the records, at lane * beatLaneSteps + step, but indexed by lane and then step in the
 * module, so both directions must use the same formula. The image's slots are not touched by
 * applyBeatLanes.
 */
#include "state/BeatJson.h"

#include "state/VarRead.h"

#include <algorithm>

namespace talvek
{
namespace
{
template <typename T, size_t N>
juce::var numberArray(const std::array<T, N>& a)
{
    juce::Array<juce::var> out;
    out.ensureStorageAllocated(int(N));
    for (const auto& x : a)
    {
        // Seeds use the full unsigned 32-bit range, so they are widened to int64: as an int,
        // 4000000000 would be saved as -294967296.
        if constexpr (std::is_same_v<T, uint32_t>)
            out.add(juce::int64(x));
        else if constexpr (std::is_floating_point_v<T>)
            out.add(double(x));
        else
            out.add(int(x));
    }
    return out;
}

// What a freshly constructed drum module holds for a lane: its default seed and the thresholds
// that seed grows.
float defaultThreshold(int lane, int step) noexcept
{
    return mod::Beat::homeThreshold(mod::Beat::defaultSeed(lane), step);
}
} // namespace

juce::var beatSlotToVar(const BeatSlot& s)
{
    auto* o = new juce::DynamicObject();
    o->setProperty("filled", s.filled);
    o->setProperty("pattern", int(s.pattern));
    o->setProperty("dens", numberArray(s.dens));
    o->setProperty("len", numberArray(s.len));
    o->setProperty("cond", numberArray(s.cond));
    o->setProperty("rat", numberArray(s.rat));
    o->setProperty("seeds", numberArray(s.seeds));
    o->setProperty("lat", numberArray(s.lat));
    o->setProperty("edits", numberArray(s.edits));
    return juce::var(o);
}

// Seeds, densities, thresholds and edits are required together, and a slot that lacks one of them
// is refused whole. Lengths, conditions and repeats are optional and fall back on their own.
BeatSlot beatSlotFromVar(const juce::var& v)
{
    BeatSlot s {};
    const juce::var seeds = v["seeds"], lat = v["lat"], edits = v["edits"], dens = v["dens"];
    if (!bool(v["filled"]) || !seeds.isArray() || !lat.isArray() || !edits.isArray()
        || !dens.isArray())
        return s;
    // The seeds array decides how many lanes the data has. With 5 seeds, dens needs 5 entries and
    // lat and edits 5 * beatLaneSteps each; lanes beyond numBeatLanes are ignored.
    const int n = std::min(arraySize(seeds), numBeatLanes);
    if (n < 5 || arraySize(dens) < n || arraySize(lat) < beatLaneSteps * n || arraySize(edits) < beatLaneSteps * n)
        return s;

    s.filled = true;
    s.pattern = varIntClamped(v["pattern"], 0, mod::numBeatPresets - 1, 0);
    for (int k = 0; k < numBeatLanes; ++k)
    {
        // Lanes that the data does not reach get the default seed, the thresholds grown from it,
        // zero density and edits of -1, so a slot with fewer lanes still fills the whole record.
        const bool fromFile = k < n;
        s.seeds[size_t(k)] = fromFile ? varSeed(entry(seeds, k)) : mod::Beat::defaultSeed(k);
        s.dens[size_t(k)] = fromFile ? finiteNumber(entry(dens, k)).value_or(0.0) : 0.0;
        for (int st = 0; st < beatLaneSteps; ++st)
        {
            const int i = k * beatLaneSteps + st;
            s.lat[size_t(i)] = fromFile ? varFloat(entry(lat, i), defaultThreshold(k, st)) : defaultThreshold(k, st);
            s.edits[size_t(i)] = fromFile ? varInt(entry(edits, i), -1) : -1;
        }
    }
    const juce::var len = v["len"];
    // Lengths count only when there is one for each lane read. Otherwise, and for lanes from n up,
    // the value from BeatSlot {} stays.
    if (arraySize(len) >= n)
        for (int k = 0; k < n; ++k)
            s.len[size_t(k)] = varIntClamped(entry(len, k), 1, beatLaneSteps, 16);

    const juce::var cond = v["cond"], rat = v["rat"];
    for (int i = 0; i < numBeatCells; ++i)
    {
        s.cond[size_t(i)] = cond.isArray() ? varIntClamped(entry(cond, i), 0, numBeatConditions - 1, 0) : 0;
        s.rat[size_t(i)] = rat.isArray() ? varIntClamped(entry(rat, i), 1, 4, 1) : 1;
    }
    return s;
}

juce::var beatStateToVar(const mod::Beat& beat, const BeatSlots& slots)
{
    juce::Array<juce::var> seeds, len, edits, lat, cond, rat;
    for (int k = 0; k < numBeatLanes; ++k)
    {
        seeds.add(juce::int64(beat.seeds[size_t(k)].load()));
        // Lengths here and repeats below are clamped to the same ranges that beatImageFromVar
        // accepts, so what is saved reads back unchanged.
        len.add(std::clamp(int(beat.len[size_t(k)].load()), 1, beatLaneSteps));
        for (int st = 0; st < beatLaneSteps; ++st)
        {
            edits.add(int(beat.edits[size_t(k)][size_t(st)].load()));
            lat.add(double(beat.lat[size_t(k)][size_t(st)].load()));
            cond.add(int(beat.cond[size_t(k)][size_t(st)].load()));
            rat.add(std::clamp(int(beat.rat[size_t(k)][size_t(st)].load()), 1, 4));
        }
    }
    juce::Array<juce::var> slotVars;
    // Unfilled slots are written too, because a slot is identified only by its position in this
    // array.
    for (const auto& s : slots)
        slotVars.add(beatSlotToVar(s));

    auto* o = new juce::DynamicObject();
    o->setProperty("seeds", seeds);
    o->setProperty("edits", edits);
    o->setProperty("lat", lat);
    o->setProperty("len", len);
    o->setProperty("cond", cond);
    o->setProperty("rat", rat);
    o->setProperty("mute", int(beat.mute.load()));
    o->setProperty("drift", int(beat.drift.load()));
    o->setProperty("slots", slotVars);
    return juce::var(o);
}

BeatImage beatImageFromVar(const juce::var& vIn)
{
    // Keys of a non-object read as absent.
    const juce::var v = isJsonObject(vIn) ? vIn : juce::var();
    const juce::var seeds = v["seeds"], edits = v["edits"], lat = v["lat"], len = v["len"], cond = v["cond"],
                    rat = v["rat"];
    BeatImage im;
    for (int k = 0; k < numBeatLanes; ++k)
    {
        im.len[size_t(k)] = varIntClamped(entry(len, k), 1, beatLaneSteps, 16);
        // The seed has to be read before the steps: a missing threshold is grown from this lane's
        // own seed, whether that came from the data or is the default.
        const uint32_t seed = varSeed(entry(seeds, k), mod::Beat::defaultSeed(k));
        im.seeds[size_t(k)] = seed;
        for (int st = 0; st < beatLaneSteps; ++st)
        {
            const int i = k * beatLaneSteps + st;
            im.edits[size_t(i)] = varIntClamped(entry(edits, i), -1, 2, -1);
            im.lat[size_t(i)] = varFloat(entry(lat, i), mod::Beat::homeThreshold(seed, st));
            im.cond[size_t(i)] = varIntClamped(entry(cond, i), 0, numBeatConditions - 1, 0);
            im.rat[size_t(i)] = varIntClamped(entry(rat, i), 1, 4, 1);
        }
    }
    im.mute = varInt(v["mute"], 0);
    im.drift = varInt(v["drift"], 0);
    const juce::var slots = v["slots"];
    for (int i = 0; i < 8; ++i)
        im.slots[size_t(i)] = beatSlotFromVar(entry(slots, i));
    return im;
}

// Values go in exactly as the image holds them, with no clamping here, so the image should come
// from beatImageFromVar or keep the same ranges.
void applyBeatLanes(mod::Beat& beat, const BeatImage& im) noexcept
{
    for (int k = 0; k < numBeatLanes; ++k)
    {
        beat.len[size_t(k)].exchange(im.len[size_t(k)]);
        beat.seeds[size_t(k)].exchange(im.seeds[size_t(k)]);
        for (int st = 0; st < beatLaneSteps; ++st)
        {
            const size_t i = size_t(k * beatLaneSteps + st);
            beat.edits[size_t(k)][size_t(st)].exchange(im.edits[i]);
            beat.lat[size_t(k)][size_t(st)].exchange(im.lat[i]);
            beat.cond[size_t(k)][size_t(st)].exchange(im.cond[i]);
            beat.rat[size_t(k)][size_t(st)].exchange(im.rat[i]);
        }
    }
    beat.mute.exchange(im.mute);
    // The image has no hold field and beatStateToVar saves none, so there is nothing to restore.
    beat.hold.exchange(0);
    beat.drift.exchange(im.drift);
}

} // namespace talvek
