/*
 * Gives a processor a repeatable start: knob values go in first as host parameter moves, then the
 * seed sets the generator state and the pattern is made from the knobs as they now stand.
 */
#include "host/Seed.h"

#include "processor/TalvekProcessor.h"

#include <iostream>

void seedProcessor(TalvekProcessor& p, std::optional<juce::uint32> seed, const std::vector<KnobSetting>& knobs)
{
    for (const auto& k : knobs)
        if (auto* param = p.parameters.getParameter(talvek::knobIds[k.index]))
        {
            param->beginChangeGesture();
            param->setValueNotifyingHost(juce::jlimit(0.0f, 1.0f, param->convertTo0to1(float(k.value))));
            param->endChangeGesture();
        }
    if (!seed)
        return;
    // Generator state and pattern change under one hold of the lock, so code that takes it never
    // sees only one.
    const juce::SpinLock::ScopedLockType lock(p.engineLock);
    p.engine.rng = *seed;
    p.engine.regen(*seed, p.readKnobs());
}

bool applySeed(juce::AudioProcessor& instance, const Args& args)
{
    if (!args.has("seed"))
        return true;
    auto* own = dynamic_cast<TalvekProcessor*>(&instance);
    if (own == nullptr)
    {
        std::cerr << "--seed needs the in-process processor (not --plugin)\n";
        return false;
    }
    seedProcessor(*own, args.seed("seed", 0));
    return true;
}
