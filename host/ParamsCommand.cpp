// talvek-host params: one tab-separated row per host parameter, in index order.
#include "host/Commands.h"
#include "host/Instance.h"
#include "processor/ParameterTable.h"

#include <iostream>

namespace
{
// One printed row: index, id, name, kind, plain range, default, and a choice's labels.
struct Plain
{
    juce::String id, name;
    const char* kind;
    float min, max, def;
    juce::String labels;
};

Plain fromTable(const talvek::ParamRow& row)
{
    return { row.id, row.name, talvek::kindName(row.kind), row.minValue, row.maxValue, row.defaultValue,
             row.kind == talvek::ParamKind::choice ? row.labels.strings().joinIntoString("|") : juce::String() };
}

// A parameter of a loaded plug-in: only its normalised value and its steps are known.
Plain fromHosted(juce::AudioProcessorParameter* p)
{
    juce::String id;
    if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*>(p))
        id = withId->getParameterID();
    else if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*>(p))
        id = hosted->getParameterID();
    const int steps = p->getNumSteps();
    const bool discrete = p->isDiscrete() && steps > 1 && steps < 0x7fffffff;
    return { id, p->getName(256), p->isBoolean() ? "switch" : (discrete ? "choice" : "float"), 0.0f,
             discrete ? float(steps - 1) : 1.0f, discrete ? float(steps - 1) * p->getDefaultValue() : p->getDefaultValue(),
             discrete ? p->getAllValueStrings().joinIntoString("|") : juce::String() };
}

// Six significant decimals at most: a default that went through the normalised range (0.5500001)
// prints as the value it was written as.
juce::String number(float v)
{
    juce::String s(double(v), 6, false);
    if (s.contains("."))
        s = s.trimCharactersAtEnd("0").trimCharactersAtEnd(".");
    return s == "-0" ? juce::String("0") : s;
}

void print(int index, const Plain& d)
{
    std::cout << index << '\t' << d.id << '\t' << d.name << '\t' << d.kind << '\t' << number(d.min) << '\t'
              << number(d.max) << '\t' << number(d.def);
    if (juce::String(d.kind) == "choice")
        std::cout << '\t' << d.labels;
    std::cout << '\n';
}
} // namespace

// The in-process processor lists the parameter table it builds its layout from; a built bundle
// lists what the host sees of it.
int paramsCommand(const Args& args)
{
    if (!args.has("plugin"))
    {
        int index = 0;
        for (const auto& row : talvek::parameterTable())
            print(index++, fromTable(row));
        return 0;
    }
    auto instance = makeInstance(args, 48000.0, 512);
    if (instance == nullptr)
        return 1;
    int index = 0;
    for (auto* p : instance->getParameters())
        print(index++, fromHosted(p));
    return 0;
}
