// The processor's side of step playback: the step player (processor/StepPlayer.h) gets this
// processor's knobs, LFO settings and armed values through StepKnobs and its parameters through
// one settings record per step. Audio thread, engine lock held by block processing.
#include "processor/TalvekProcessor.h"

using talvek::isOn;
using talvek::paramValue;

namespace
{
// The processor's knobs, armed values, drum slot and LFO settings, as a step asks for them.
class ProcessorKnobs final : public talvek::StepKnobs
{
public:
    explicit ProcessorKnobs(TalvekProcessor& p) noexcept : proc(p) {}

    talvek::Knobs readKnobs() const override { return proc.readKnobs(); }
    talvek::Knobs perfKnobs(talvek::Knobs k) const override { return proc.perfKnobs(k); }
    void landArmedValues() override { proc.landArmedValues(); }
    void beatSlotSync() override { proc.beatSlotSync(); }
    void lfoSets(std::array<talvek::LfoSet, 2>& sets, LfoPoints& points) const override
    {
        proc.lfoSets(sets, points);
    }

private:
    TalvekProcessor& proc;
};
} // namespace

talvek::StepSettings TalvekProcessor::stepSettings() const
{
    talvek::StepSettings s;
    s.morph = paramValue(cache.morph);
    s.trigger = paramValue(cache.trigger);
    s.chainOn = isOn(cache.chainOn);
    s.chainEvery = paramValue(cache.chainEvery);
    s.drift = paramValue(cache.drift);
    s.every = paramValue(cache.every);
    s.gravity = paramValue(cache.gravity);
    s.rootSeqOn = isOn(cache.rootSeqOn);
    s.rootSeqEvery = paramValue(cache.rootSeqEvery);
    s.swing = paramValue(cache.swing);
    s.jitter = paramValue(cache.jitter);
    s.dubRate = paramValue(cache.dubRate);
    s.energy = paramValue(cache.energy);
    s.acidOn = isOn(cache.acidOn);
    s.acid2On = isOn(cache.acid2On);
    s.cutoff = paramValue(cache.cutoff);
    s.acid2Cutoff = paramValue(cache.acid2Cutoff);
    s.dubOn = isOn(cache.dubOn);
    s.dubCutoff = paramValue(cache.dubCutoff);
    s.dubDecay = paramValue(cache.dubDecay);
    s.padLevel = paramValue(cache.padLevel);
    s.bassOn = isOn(cache.bassOn);
    s.bassDecay = paramValue(cache.bassDecay);
    for (size_t i = 0; i < s.pads.size(); ++i)
        s.pads[i] = momentary[i];
    s.slideCc = talvek::loadShared(portSettings.slideCc);
    s.sampleRate = sampleRate;
    return s;
}

void TalvekProcessor::playStep(int step, juce::int64 time, double samplesPerStep, juce::int64 globalStep)
{
    ProcessorKnobs knobs(*this);
    player.playStep(knobs, stepSettings(), step, time, samplesPerStep, globalStep);
}

void TalvekProcessor::releaseAcid(juce::int64 time)
{
    player.releaseAcid(time);
}

void TalvekProcessor::releaseAll(juce::int64 time)
{
    player.releaseAll(time);
}
