#pragma once
// The 159 host parameters, each declared once: id, name, kind, range, default, labels, text
// style, where the value cache keeps its pointer and which named index it fills. The layout, the
// value cache, the index record and the host tool's parameter list are all made from this table.
// Row order is the parameter index (MIDI-map target codes and the processor's kind table are
// indexed by it), so it is fixed: append nothing in the middle.
//
// A new parameter is one new row at the end (and one more in numParams). A reader that polls
// it per block adds a pointer field to ParamCache and names it in the row; a part that hands it
// values adds an index field to ParamIndices and names that too.

#include "processor/ParamCache.h"
#include "processor/ParamIndices.h"

#include <span>

namespace talvek
{
constexpr int numParams = 159;

enum class ParamKind
{
    floating,
    integer,
    choice,
    toggle
};

enum class ParamText
{
    library,    // JUCE's default text for the kind
    hundredths, // floats: value x 100 without decimals ("35" for 0.35)
    signedInt   // integers: "+2", "0", "-1"
};

// A choice's labels: a list of names, or (names null) the numbers first, first + step, ...
// printed plainly.
struct ChoiceLabels
{
    const char* const* names = nullptr;
    int count = 0;
    int first = 0, step = 1;

    juce::String label(int i) const;
    juce::StringArray strings() const;
};

// Where ParamCache keeps a parameter's value pointer: a named pointer, an entry of one of its
// pointer lists, or nowhere (the parameter is read through the tree, if at all).
struct CacheSlot
{
    enum class Where : juce::uint8
    {
        none,
        field,       // named: the member below
        knob,        // knobParams[entry], KnobIndex order
        laneDensity, // laneDensityParams[entry], BeatLane order
        laneLevel,   // laneLevelParams[entry], BeatLane order
        lfo,         // lfoParams[entry / 4][entry % 4]
        cc           // ccParams[entry]
    };
    Where where = Where::none;
    ParamPtr ParamCache::* field = nullptr;
    int entry = 0;

    // The slot inside c, or null for none.
    ParamPtr* in(ParamCache& c) const noexcept;
};

struct ParamRow
{
    const char* id;
    const char* name;
    ParamKind kind;
    float minValue, maxValue, defaultValue; // plain values; a choice's default is its index
    ChoiceLabels labels;                    // choices only
    ParamText text;
    CacheSlot cache;
    juce::int32 ParamIndices::* index; // the named index this parameter fills, or null
};

// The rows in index order.
std::span<const ParamRow, numParams> parameterTable() noexcept;

// Kind names as the host tools print them: "float", "int", "choice", "switch".
const char* kindName(ParamKind kind) noexcept;
} // namespace talvek
