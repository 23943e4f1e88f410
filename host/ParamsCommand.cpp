// talvek-host params: one tab-separated row per host parameter, in index order.
#include "host/Commands.h"
#include "host/Instance.h"
#include "processor/ParameterTable.h"

#include <iostream>

namespace
{
// One printed row: index, id, name, kind, plain range, default, steps, and a choice's labels.
struct Plain
{
    juce::String id, name;
    const char* kind;
    float min, max, def;
    juce::String steps, labels;
};

// Whether a parameter tells hosts it takes only its steps (JUCE's count for "no steps" is the
// largest int).
bool takesOnlySteps(const juce::AudioProcessorParameter& p)
{
    const int steps = p.getNumSteps();
    return p.isDiscrete() && steps > 1 && steps < 0x7fffffff;
}

// What a host reads of a parameter's steps: their count, or "continuous" (a slider that hosts
// automate in ramps).
juce::String stepsOf(const juce::AudioProcessorParameter& p)
{
    return takesOnlySteps(p) ? juce::String(p.getNumSteps()) : juce::String("continuous");
}

Plain fromTable(const talvek::ParamRow& row, const juce::AudioProcessorParameter& p)
{
    return { row.id, row.name, talvek::kindName(row.kind), row.minValue, row.maxValue, row.defaultValue, stepsOf(p),
             row.kind == talvek::ParamKind::choice ? row.labels.strings().joinIntoString("|") : juce::String() };
}

// A discrete parameter's text at each of its steps. An LV2 plug-in lists them (its scale points);
// a VST3 plug-in lists none, and the host asks for each value's text.
juce::String stepTexts(const juce::AudioProcessorParameter& p, int steps)
{
    auto texts = p.getAllValueStrings();
    if (texts.isEmpty())
        for (int k = 0; k < steps; ++k)
            texts.add(p.getText(float(k) / float(steps - 1), 1024));
    return texts.joinIntoString("|");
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
    const bool discrete = takesOnlySteps(*p);
    return { id,
             p->getName(256),
             p->isBoolean() ? "switch" : (discrete ? "choice" : "float"),
             0.0f,
             discrete ? float(steps - 1) : 1.0f,
             discrete ? float(steps - 1) * p->getDefaultValue() : p->getDefaultValue(),
             stepsOf(*p),
             discrete ? stepTexts(*p, steps) : juce::String() };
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
              << number(d.max) << '\t' << number(d.def) << '\t' << d.steps;
    if (juce::String(d.kind) == "choice")
        std::cout << '\t' << d.labels;
    std::cout << '\n';
}
} // namespace

// The in-process processor lists the parameter table it builds its layout from, with the steps
// its parameters report to the wrappers; a built bundle lists what the host sees of it.
int paramsCommand(const Args& args)
{
    auto instance = makeInstance(args, 48000.0, 512);
    if (instance == nullptr)
        return 1;
    const auto& params = instance->getParameters();
    int index = 0;
    if (!args.has("plugin"))
        for (const auto& row : talvek::parameterTable())
        {
            print(index, fromTable(row, *params[index]));
            ++index;
        }
    else
        for (auto* p : params)
            print(index++, fromHosted(p));
    return 0;
}
