/*
 * Converts the engine's state and its parts to juce::var objects and back, and assembles such an
 * object from the UI store's texts. The whole-state and slot functions are built from the same
 * small pairs for latents, knobs and overrides. Reading begins with values grown from the seed and
 * with defaultKnobs, then lays over them what the data supplies, so the seed must be read before
 * the latents. The object from engineFromUiStore has the form that engineStateFromVar reads.
 */
#include "state/EngineJson.h"

#include "engine/Maths.h"
#include "state/JsonText.h"
#include "state/VarRead.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace talvek
{
namespace
{
// Chains longer than this are not walked: the writer never writes more than chainCapacity.
constexpr int maxChainWalk = 1024;

// A knob whose value picks one of a list of names and is saved as that name. count must not exceed
// the length of names, because both directions index up to count - 1.
struct NamedKnob
{
    int knob;
    const char* const* names;
    int count;
};
const NamedKnob namedKnobs[] = {
    { kAlgo, algoNames, 5 },
    { kScale, scaleNames, 7 },
    { kChord, chordNames, 4 },
};

// Null means that the knob is saved as a plain number.
const NamedKnob* namedKnob(int knob) noexcept
{
    for (const auto& n : namedKnobs)
        if (n.knob == knob)
            return &n;
    return nullptr;
}

// The latent field and knob names, pooled once: a full state names them some twenty thousand
// times, and each name made from text is a look-up in JUCE's string pool.
const std::array<juce::Identifier, numFields>& fieldIds()
{
    static const auto ids = [] {
        std::array<juce::Identifier, numFields> a;
        for (int f = 0; f < numFields; ++f)
            a[size_t(f)] = fieldNames[f];
        return a;
    }();
    return ids;
}

const std::array<juce::Identifier, numKnobs>& knobIdentifiers()
{
    static const auto ids = [] {
        std::array<juce::Identifier, numKnobs> a;
        for (int i = 0; i < numKnobs; ++i)
            a[size_t(i)] = knobIds[i];
        return a;
    }();
    return ids;
}

int nameIndex(double value, int count) noexcept
{
    return roundedInt(value, 0, count - 1, 0);
}

juce::var intRow(const std::array<int8_t, numSteps>& row)
{
    juce::Array<juce::var> a;
    a.ensureStorageAllocated(numSteps);
    for (auto x : row)
        a.add(int(x));
    return a;
}

void readRow(std::array<int8_t, numSteps>& row, const juce::var& v, bool sign)
{
    // A row of the wrong length is ignored whole, and the row keeps what it held.
    if (arraySize(v) != numSteps)
        return;
    for (int i = 0; i < numSteps; ++i)
    {
        const int32_t x = varInt(entry(v, i));
        // Signed rows keep only the direction, so -7 becomes -1 and 3 becomes 1. The others are
        // limited to 0 to 4, so 9 becomes 4. Either way the result fits an int8_t.
        row[size_t(i)] = int8_t(sign ? (x > 0) - (x < 0) : std::clamp(x, 0, 4));
    }
}
} // namespace

juce::var latentsToVar(const Latents& lat)
{
    juce::Array<juce::var> steps;
    steps.ensureStorageAllocated(numSteps);
    for (const auto& l : lat)
    {
        auto* o = new juce::DynamicObject();
        for (int f = 0; f < numFields; ++f)
            o->setProperty(fieldIds()[size_t(f)], l[f]);
        steps.add(juce::var(o));
    }
    return steps;
}

juce::var knobsToVar(const Knobs& k)
{
    auto* o = new juce::DynamicObject();
    for (int i = 0; i < numKnobs; ++i)
    {
        if (const auto* n = namedKnob(i))
            o->setProperty(knobIdentifiers()[size_t(i)], juce::String(n->names[nameIndex(k[i], n->count)]));
        else
            o->setProperty(knobIdentifiers()[size_t(i)], k[i]);
    }
    return juce::var(o);
}

juce::var ovrToVar(const Overrides& o)
{
    auto* obj = new juce::DynamicObject();
    // The index into overrideRowNames ties each row to its key; ovrFromVar must use the same
    // pairing.
    obj->setProperty(overrideRowNames[0], intRow(o.acid));
    obj->setProperty(overrideRowNames[1], intRow(o.dub));
    obj->setProperty(overrideRowNames[2], intRow(o.acc));
    obj->setProperty(overrideRowNames[3], intRow(o.cond));
    obj->setProperty(overrideRowNames[4], intRow(o.condDub));
    return juce::var(obj);
}

juce::var slotToVar(const Slot& s)
{
    // An unused slot is written as a void value that keeps its place in the slots array.
    // slotFromVar takes it for a non-object and clears the slot.
    if (!s.used)
        return {};
    auto* o = new juce::DynamicObject();
    o->setProperty("seed", juce::int64(s.seed));
    o->setProperty("home", latentsToVar(s.home));
    o->setProperty("lat", latentsToVar(s.lat));
    o->setProperty("homeKnobs", knobsToVar(s.homeKnobs));
    o->setProperty("knobs", knobsToVar(s.knobs));
    o->setProperty("ovr", ovrToVar(s.ovr));
    o->setProperty("homeOvr", ovrToVar(s.homeOvr));
    return juce::var(o);
}

// False only for a wrong number of steps, with lat unchanged. A field without a finite number
// keeps its value from before the call, so the caller must fill lat first.
bool latentsFromVar(Latents& lat, const juce::var& v)
{
    if (arraySize(v) != numSteps)
        return false;
    for (int s = 0; s < numSteps; ++s)
    {
        const juce::var step = entry(v, s);
        for (int f = 0; f < numFields; ++f)
            if (const auto d = finiteNumber(step[fieldIds()[size_t(f)]]))
                lat[size_t(s)][f] = clampLatent(*d);
    }
    return true;
}

// base supplies every knob that v lacks or gives in an unusable form; if v is not an object, base
// comes back as it was.
Knobs knobsFromVar(const juce::var& v, Knobs base)
{
    if (!isJsonObject(v))
        return base;
    for (int i = 0; i < numKnobs; ++i)
    {
        const juce::var x = v[knobIdentifiers()[size_t(i)]];
        if (x.isVoid())
            continue;
        const auto* n = namedKnob(i);
        if (n != nullptr && x.isString())
        {
            const juce::String name = x.toString();
            for (int j = 0; j < n->count; ++j)
                if (name == juce::String(n->names[j]))
                    base[i] = j;
            // A name that matches none in the list leaves the base value in place. A named knob
            // given as a number goes on to the numeric case below.
            continue;
        }
        if (const auto d = finiteNumber(x))
            base[i] = *d;
    }
    return base;
}

Overrides ovrFromVar(const juce::var& v)
{
    Overrides o {};
    readRow(o.acid, v[overrideRowNames[0]], true);
    readRow(o.dub, v[overrideRowNames[1]], true);
    readRow(o.acc, v[overrideRowNames[2]], true);
    readRow(o.cond, v[overrideRowNames[3]], false);
    readRow(o.condDub, v[overrideRowNames[4]], false);
    return o;
}

void clearSlotRecord(Slot& s) noexcept
{
    s = Slot {};
}

// The record is cleared first and marked used only after both latent sets have been accepted, so a
// refused slot is left empty and not half filled.
bool slotFromVar(Slot& s, const juce::var& v)
{
    clearSlotRecord(s);
    if (!isJsonObject(v))
        return false;
    const uint32_t seed = varSeed(v["seed"]);
    Latents home = makeLatents(seed);
    Latents lat = home;
    if (!latentsFromVar(home, v["home"]) || !latentsFromVar(lat, v["lat"]))
        return false;
    s.used = true;
    s.seed = seed;
    s.home = home;
    s.lat = lat;
    s.homeKnobs = knobsFromVar(v["homeKnobs"], defaultKnobs);
    s.knobs = knobsFromVar(v["knobs"], defaultKnobs);
    s.ovr = ovrFromVar(v["ovr"]);
    s.homeOvr = ovrFromVar(v["homeOvr"]);
    return true;
}

// Only homeKnobs is written, not the live knob values. The tempo comes from the caller, and
// engineStateFromVar does not read it back; bpmFromVar is the reader for that form.
juce::var engineStateToVar(const Engine& e, float bpm)
{
    auto* o = new juce::DynamicObject();
    o->setProperty("seed", juce::int64(e.seed));
    o->setProperty("lock", e.lock);
    o->setProperty("bpm", double(bpm));
    o->setProperty("home", latentsToVar(e.home));
    o->setProperty("lat", latentsToVar(e.lat));
    o->setProperty("homeKnobs", knobsToVar(e.homeKnobs));
    o->setProperty("ovr", ovrToVar(e.ovr));
    o->setProperty("homeOvr", ovrToVar(e.homeOvr));
    juce::Array<juce::var> chain;
    for (int i = 0; i < std::clamp(e.chainLen, 0, chainCapacity); ++i)
        chain.add(int(e.chain[size_t(i)]));
    o->setProperty("chain", chain);
    juce::Array<juce::var> slots;
    for (const auto& s : e.slots)
        slots.add(slotToVar(s));
    o->setProperty("slots", slots);
    return juce::var(o);
}

// A value that is not an object returns false before e is touched. Unlike in a slot, missing
// latents do not refuse the state: home falls back to the points grown from the seed.
bool engineStateFromVar(Engine& e, const juce::var& v)
{
    if (!isJsonObject(v))
        return false;
    e.seed = varSeed(v["seed"]);
    e.lock = bool(v["lock"]);
    e.home = makeLatents(e.seed);
    latentsFromVar(e.home, v["home"]);
    // Copied after home has been read, so any latent absent from "lat" takes its home value.
    e.lat = e.home;
    latentsFromVar(e.lat, v["lat"]);
    e.homeKnobs = knobsFromVar(v["homeKnobs"], defaultKnobs);
    e.ovr = ovrFromVar(v["ovr"]);
    e.homeOvr = ovrFromVar(v["homeOvr"]);

    e.chainLen = 0;
    // The position and bar count go back to their start with the chain, since they would otherwise
    // refer to the old one.
    e.chainPos = -1;
    e.chainBars = 0;
    e.chain = {};
    const juce::var chain = v["chain"];
    const int chainSize = std::min(arraySize(chain), maxChainWalk);
    for (int i = 0; i < chainSize && e.chainLen < chainCapacity; ++i)
    {
        const auto slot = finiteNumber(entry(chain, i));
        // Entries are truncated before the range check, and those outside 0 to 7 are skipped
        // without taking a place: 2, 9, 5.8 gives a chain of 2, 5 with chainLen 2.
        if (slot && std::trunc(*slot) >= 0.0 && std::trunc(*slot) <= 7.0)
            e.chain[size_t(e.chainLen++)] = int8_t(*slot);
    }

    const juce::var slots = v["slots"];
    // The result can be ignored because slotFromVar has already cleared a slot it refuses.
    for (int i = 0; i < std::min(arraySize(slots), numSlots); ++i)
        slotFromVar(e.slots[size_t(i)], entry(slots, i));
    return true;
}
// Only numeric types count, so a tempo given as text or as a bool yields nothing.
std::optional<float> bpmFromVar(const juce::var& bpm)
{
    if (!(bpm.isInt() || bpm.isInt64() || bpm.isDouble()))
        return std::nullopt;
    const auto d = finiteNumber(bpm);
    if (!d)
        return std::nullopt;
    // Converting a double beyond float's range is undefined, so the value is first held just
    // inside it: 1e300 becomes 3.4e38.
    return float(juce::jlimit(-3.4e38, 3.4e38, *d));
}

// The store's entries are themselves JSON texts, so each is parsed here before its fields can be
// read.
UiStoreEngine engineFromUiStore(const juce::var& store, const std::function<uint32_t()>& freshSeed)
{
    const juce::var params = parseJson(store["talv.params"].toString());
    const juce::var homeRec = parseJson(store["talv.home"].toString());

    auto* built = new juce::DynamicObject();
    UiStoreEngine out;
    // out.engine takes a counted reference to the object, which keeps built valid while properties
    // are still being added through the raw pointer.
    out.engine = juce::var(built);
    uint32_t seed = 0;
    // A stored seed is passed on in its original form, and the number is needed only for the
    // comparison with the home record. Without one, freshSeed supplies it, or 0 if that function
    // is empty.
    if (!params["seed"].isVoid())
    {
        built->setProperty("seed", params["seed"]);
        seed = varSeed(params["seed"]);
    }
    else
    {
        seed = freshSeed ? freshSeed() : 0u;
        built->setProperty("seed", juce::int64(seed));
    }
    built->setProperty("lock", params["lock"]);
    const auto homeSeed = finiteNumber(homeRec["seed"]);
    out.homeKnown = isJsonObject(homeRec);
    // A home record belongs to one seed. If it names another it is left out, and
    // engineStateFromVar then grows home from the seed; homeKnown stays true all the same. Every
    // uint32_t is exact as a double, so the equality test is reliable.
    if (out.homeKnown && homeSeed && *homeSeed == double(seed))
    {
        built->setProperty("home", homeRec["lat"]);
        built->setProperty("homeKnobs", homeRec["knobs"]);
    }
    // No "lat" is set on the object, so engineStateFromVar starts the current latents at home.
    built->setProperty("slots", parseJson(store["talv.slots"].toString()));
    out.bpm = bpmFromVar(params["bpm"]);
    return out;
}
} // namespace talvek
