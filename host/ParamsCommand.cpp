// talvek-host params: one tab-separated row per host parameter, in index order.
#include "host/Commands.h"
#include "host/Instance.h"

#include <iostream>

namespace
{
// Kind and plain range of a parameter as any host sees it.
struct Plain
{
    const char* kind;
    float min, max, def;
    juce::String labels;
};

Plain describe(juce::AudioProcessorParameter* p)
{
    if (auto* c = dynamic_cast<juce::AudioParameterChoice*>(p))
        return { "choice", 0.0f, float(c->choices.size() - 1), float(c->choices.size() - 1) * p->getDefaultValue(),
                 c->choices.joinIntoString("|") };
    if (dynamic_cast<juce::AudioParameterBool*>(p) != nullptr)
        return { "switch", 0.0f, 1.0f, p->getDefaultValue(), {} };
    if (auto* i = dynamic_cast<juce::AudioParameterInt*>(p))
        return { "int", float(i->getRange().getStart()), float(i->getRange().getEnd()),
                 i->convertFrom0to1(p->getDefaultValue()), {} };
    if (auto* r = dynamic_cast<juce::RangedAudioParameter*>(p))
        return { "float", r->getNormalisableRange().start, r->getNormalisableRange().end,
                 r->convertFrom0to1(p->getDefaultValue()), {} };
    // A parameter of a loaded plug-in: only its normalised value and its steps are known.
    const int steps = p->getNumSteps();
    const bool discrete = p->isDiscrete() && steps > 1 && steps < 0x7fffffff;
    return { p->isBoolean() ? "switch" : (discrete ? "choice" : "float"), 0.0f,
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
} // namespace

int paramsCommand(const Args& args)
{
    auto instance = makeInstance(args, 48000.0, 512);
    if (instance == nullptr)
        return 1;
    int index = 0;
    for (auto* p : instance->getParameters())
    {
        const auto d = describe(p);
        juce::String id;
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*>(p))
            id = withId->getParameterID();
        else if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*>(p))
            id = hosted->getParameterID();
        std::cout << index++ << '\t' << id << '\t' << p->getName(256) << '\t' << d.kind << '\t' << number(d.min)
                  << '\t' << number(d.max) << '\t' << number(d.def);
        if (juce::String(d.kind) == "choice")
            std::cout << '\t' << d.labels;
        std::cout << '\n';
    }
    return 0;
}
