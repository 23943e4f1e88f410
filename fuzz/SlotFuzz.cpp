// Fuzzes the slot-file reader (JSON text to a slot) and the engine state reader: any text, any
// JSON shape. A slot read back from its own writing is the same slot, but for the three knobs
// written as names: a name carries only the rounded index within its table, so a file's 0.625
// or 12 for "algo" comes back as the index the generator plays anyway. Writing a slot costs more
// than reading the input, and most inputs read to a slot an earlier one read to, so each
// distinct slot is written and read back once per process (as with the saved forms of
// fuzz/CheckedForms.h).
#include "engine/Maths.h"
#include "engine/MusicTables.h"
#include "state/EngineJson.h"
#include "state/JsonText.h"

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string_view>
#include <unordered_set>

namespace
{
struct SlotHash
{
    // Equal slots can hash apart only by the sign of a zero (0 == -0), which costs one check
    // more, never one less; the fields left out only make more slots share a bucket.
    size_t operator()(const talvek::Slot& s) const noexcept
    {
        const std::string_view lat(reinterpret_cast<const char*>(s.lat.data()), sizeof s.lat);
        const std::string_view knobs(reinterpret_cast<const char*>(s.knobs.v.data()), sizeof s.knobs.v);
        return std::hash<std::string_view> {}(lat) ^ (std::hash<std::string_view> {}(knobs) * 31u) ^ s.seed;
    }
};

// The slot as its written form carries it: the named knobs at their rounded, clamped index.
talvek::Slot asWritten(talvek::Slot s)
{
    const struct { int knob, count; } named[] = {
        { talvek::kAlgo, int(std::size(talvek::algoNames)) },
        { talvek::kScale, talvek::numScales },
        { talvek::kChord, talvek::numChords },
    };
    for (auto* k : { &s.knobs, &s.homeKnobs })
        for (const auto& n : named)
            (*k)[n.knob] = talvek::roundedInt((*k)[n.knob], 0, n.count - 1, 0);
    return s;
}

bool firstTime(const talvek::Slot& s)
{
    static std::unordered_set<talvek::Slot, SlotHash> seen;
    if (seen.size() >= 4096)
        seen.clear();
    return seen.insert(s).second;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Text readers take only UTF-8 (a project file that is not is refused before its JSON).
    if (!juce::CharPointer_UTF8::isValidString(reinterpret_cast<const char*>(data), int(size)))
        return 0;
    const auto text = juce::String::fromUTF8(reinterpret_cast<const char*>(data), int(size));
    const juce::var v = talvek::parseJson(text);
    talvek::Slot slot;
    if (talvek::slotFromVar(slot, v) && firstTime(slot))
    {
        talvek::Slot again;
        if (!talvek::slotFromVar(again, talvek::parseJson(talvek::toJsonLine(talvek::slotToVar(slot)))) || !(again == asWritten(slot)))
            std::abort();
    }
    talvek::Engine e;
    talvek::engineStateFromVar(e, v);
    (void) talvek::computePattern(e.lat, e.homeKnobs, &e.ovr);
    return 0;
}
