/*
 * Turns a preset's parsed JSON into the "preset" action a processor handles, in two stages.
 * presetFormFromVar checks the shape of the file and copies it into a PresetForm; presetAction
 * then checks each value against the parameter table and builds the action. The first fault ends
 * either stage with a message, which names the key where a single entry is at fault. Callers must
 * drop the form after a failure, as it may be partly filled.
 */
#include "tools/firstproject/PresetForm.h"

#include "processor/ParameterTable.h"

#include <cmath>

namespace talvek
{
namespace
{
bool isNumber(const juce::var& v) noexcept
{
    return v.isInt() || v.isInt64() || v.isDouble();
}

// Gives null for an unknown id. The pointer leads into the table itself, so it is good only as
// long as the table lives.
const ParamRow* rowFor(const juce::String& id)
{
    for (const auto& row : parameterTable())
        if (id == row.id)
            return &row;
    return nullptr;
}

// The page compares option values by type, so 4 never finds "4".
bool sameOption(const juce::var& a, const juce::var& b)
{
    // Numbers compare by value whatever their stored type, so 4 equals 4.0.
    if (isNumber(a) && isNumber(b))
        return double(a) == double(b);
    return a.isString() && b.isString() && a.toString() == b.toString();
}

juce::Result failed(const juce::String& key, const juce::String& why)
{
    return juce::Result::fail("\"" + key + "\": " + why);
}
} // namespace

juce::Result presetFormFromVar(const juce::var& data, PresetForm& out)
{
    if (!data.isObject())
        return juce::Result::fail("the file holds no JSON object");
    if (!data["preset"].isString())
        return juce::Result::fail("no \"preset\" name");
    out.name = data["preset"].toString();

    const juce::var seed = data["seed"];
    // The type is tested before the casts. 4294967295 passes; 4294967296, -1 and 1.5 are refused.
    // A double holds whole numbers of this size exactly, so the comparisons lose nothing.
    if (!isNumber(seed) || double(seed) < 0.0 || double(seed) > 4294967295.0 || std::trunc(double(seed)) != double(seed))
        return juce::Result::fail("\"seed\" is no whole number from 0 to 2^32 - 1");
    // Goes through int64 because the upper half of the range does not fit an int; the range check
    // above makes the narrowing exact.
    out.seed = juce::uint32(juce::int64(seed));

    auto* values = data["values"].getDynamicObject();
    if (values == nullptr || values->getProperties().isEmpty())
        return juce::Result::fail("no \"values\" object");
    // Cleared first, so a form used twice keeps nothing of the earlier preset.
    out.values.clear();
    for (const auto& prop : values->getProperties())
        out.values.emplace_back(prop.name.toString(), prop.value);

    out.options.clear();
    // Options may be absent, which leaves the set empty; a choice that needs its list fails later,
    // in plainValueOf.
    if (auto* options = data["options"].getDynamicObject())
        for (const auto& prop : options->getProperties())
        {
            if (!prop.value.isArray())
                return failed(prop.name.toString(), "its options are no list");
            out.options.set(prop.name, prop.value);
        }
    return juce::Result::ok();
}

juce::Result plainValueOf(const ParamRow& row, const juce::var& value, const juce::var& options, double& plain)
{
    const juce::String key = row.id;
    switch (row.kind)
    {
    case ParamKind::toggle:
        // Only a real bool passes; 0 and 1 are refused.
        if (!value.isBool())
            return failed(key, "a switch takes true or false");
        plain = bool(value) ? 1.0 : 0.0;
        return juce::Result::ok();

    case ParamKind::choice:
    {
        const auto* list = options.getArray();
        if (list == nullptr)
            return failed(key, "a choice needs its option list under \"options\"");
        // The position in the list becomes the parameter's value, so a list of another length
        // could not line up with the labels.
        if (list->size() != row.labels.count)
            return failed(key, juce::String(list->size()) + " options for a parameter of " + juce::String(row.labels.count));
        for (int i = 0; i < list->size(); ++i)
            if (sameOption(list->getReference(i), value))
            {
                // With the options [1, 2, 4, 8] the value 4 gives 2. Of two equal options the
                // first wins.
                plain = double(i);
                return juce::Result::ok();
            }
        return failed(key, juce::JSON::toString(value, true) + " is none of its options");
    }

    case ParamKind::floating:
    case ParamKind::integer:
        // Knobs and counted values share these tests. Both ends of the range are allowed, and a
        // counted value may be written 3.0 but not 3.5.
        if (!isNumber(value) || !std::isfinite(double(value)))
            return failed(key, "a knob takes a number");
        plain = double(value);
        if (plain < double(row.minValue) || plain > double(row.maxValue))
            return failed(key, juce::String(plain) + " lies outside " + juce::String(row.minValue) + ".." + juce::String(row.maxValue));
        if (row.kind == ParamKind::integer && std::trunc(plain) != plain)
            return failed(key, "a counted value takes a whole number");
        return juce::Result::ok();
    }
    return failed(key, "unknown kind");
}

juce::Result presetAction(const PresetForm& form, juce::var& action)
{
    auto* p = new juce::DynamicObject();
    // Holds the object from the start, so the early returns below release it.
    const juce::var pVar(p);
    for (const auto& [key, value] : form.values)
    {
        const ParamRow* row = rowFor(key);
        if (row == nullptr)
            return failed(key, "names no host parameter");
        double plain = 0.0;
        // A key without an option list gives a void var here, which matters only to a choice.
        if (const auto r = plainValueOf(*row, value, form.options[juce::Identifier(key)], plain); r.failed())
            return r;
        // Choices and switches as the integers the page sends for them.
        if (row->kind == ParamKind::choice || row->kind == ParamKind::toggle)
            p->setProperty(juce::Identifier(key), int(plain));
        else
            p->setProperty(juce::Identifier(key), plain);
    }
    // An option list that no choice among the values reads is a leftover or a misspelt key.
    for (const auto& prop : form.options)
    {
        // hasProperty sees what the loop above stored, so this test has to follow it.
        const ParamRow* row = rowFor(prop.name.toString());
        if (row == nullptr || row->kind != ParamKind::choice || !p->hasProperty(prop.name))
            return failed(prop.name.toString(), "an option list for no choice among the values");
    }

    auto* a = new juce::DynamicObject();
    a->setProperty("op", "preset");
    // As an int, a seed above 2147483647 would turn negative.
    a->setProperty("seed", juce::int64(form.seed));
    a->setProperty("p", pVar);
    a->setProperty("beatClear", true);
    // Set only after everything has passed, so a failure leaves the caller's action as it was.
    action = juce::var(a);
    return juce::Result::ok();
}
} // namespace talvek
