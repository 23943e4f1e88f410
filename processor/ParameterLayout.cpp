#include "processor/ParameterLayout.h"

#include "processor/ParameterTable.h"

#include <cmath>

namespace talvek
{
namespace
{
// JUCE's integer parameter reports its steps but not that it has only those, so VST3 hosts
// (stepCount) and the LV2 description (an enumeration of its values) would see a continuous
// slider and automate ramps through values it never takes. Values and state are JUCE's own.
class SteppedInt final : public juce::AudioParameterInt
{
public:
    using juce::AudioParameterInt::AudioParameterInt;
    bool isDiscrete() const override { return true; }
};
} // namespace

juce::String hundredthsText(float value)
{
    // Nearest integer with ties to even (the default rounding mode).
    const double r = std::nearbyint(double(value) * 100.0);
    return juce::String(juce::int64(r == 0.0 ? 0.0 : r)); // no "-0"
}

float hundredthsValue(const juce::String& text)
{
    const juce::String digits = text.retainCharacters("-0123456789.");
    return digits.isEmpty() ? 0.0f : float(digits.getDoubleValue() / 100.0);
}

juce::String signedIntText(int value)
{
    return value > 0 ? "+" + juce::String(value) : juce::String(value);
}

juce::AudioProcessorValueTreeState::ParameterLayout createLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    const auto hundredths = juce::AudioParameterFloatAttributes()
                                .withStringFromValueFunction([](float v, int) { return hundredthsText(v); })
                                .withValueFromStringFunction([](const juce::String& s) { return hundredthsValue(s); });
    const auto signedInts = juce::AudioParameterIntAttributes().withStringFromValueFunction(
        [](int v, int) { return signedIntText(v); });

    for (const auto& p : parameterTable())
    {
        const juce::ParameterID pid { p.id, 1 };
        const juce::String name = p.name;
        switch (p.kind)
        {
            case ParamKind::floating:
                if (p.text == ParamText::hundredths)
                    layout.add(std::make_unique<juce::AudioParameterFloat>(
                        pid, name, juce::NormalisableRange<float>(p.minValue, p.maxValue), p.defaultValue, hundredths));
                else
                    layout.add(std::make_unique<juce::AudioParameterFloat>(
                        pid, name, juce::NormalisableRange<float>(p.minValue, p.maxValue), p.defaultValue));
                break;
            case ParamKind::integer:
                if (p.text == ParamText::signedInt)
                    layout.add(std::make_unique<SteppedInt>(
                        pid, name, int(p.minValue), int(p.maxValue), int(p.defaultValue), signedInts));
                else
                    layout.add(std::make_unique<SteppedInt>(
                        pid, name, int(p.minValue), int(p.maxValue), int(p.defaultValue)));
                break;
            case ParamKind::choice:
                layout.add(std::make_unique<juce::AudioParameterChoice>(pid, name, p.labels.strings(), int(p.defaultValue)));
                break;
            case ParamKind::toggle:
                layout.add(std::make_unique<juce::AudioParameterBool>(pid, name, p.defaultValue >= 0.5f));
                break;
        }
    }
    return layout;
}
} // namespace talvek
