#pragma once
// A factory preset as the page holds it: its seed and its merged control values in page form
// (a switch as true or false, a choice as its option's value, a knob as its number), with the
// page's option list of every choice it names, in the host parameter's order. Read from the
// data file the default project is made of, and turned into the plain values the page's preset
// action carries.
//
// The page is lenient with its own values (a choice it cannot find travels as 0); this reader is
// strict, because the file is ours: a key that names no host parameter, a value of the wrong
// kind, a choice missing from its list or a list of another length than the parameter's choices
// is an error, and the build stops rather than write a default project nobody meant.

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

namespace talvek
{
struct ParamRow;

struct PresetForm
{
    juce::String name;
    juce::uint32 seed = 0;
    std::vector<std::pair<juce::String, juce::var>> values; // control key -> page value, in file order
    juce::NamedValueSet options;                            // choice key -> its option values
};

// The preset in a parsed data file {"preset", "seed", "values", "options"}, or the first thing
// wrong with it.
juce::Result presetFormFromVar(const juce::var& data, PresetForm& out);

// The plain value the page sends for a page value of the parameter row describes: a switch 1 or
// 0, a choice the index of its value in options (compared by type: numbers with numbers, strings
// with strings), a knob or counted value the number itself (within the range; whole for an
// integer). Fails, saying why, on anything else.
juce::Result plainValueOf(const ParamRow& row, const juce::var& value, const juce::var& options, double& plain);

// The preset action {"op" "preset", "seed", "p": {id: plain value}, "beatClear": true} that
// loading the preset sends, every value of the form in its order; or the first value that does
// not convert.
juce::Result presetAction(const PresetForm& form, juce::var& action);
} // namespace talvek
