#pragma once
// A render's fixed start: the knobs and the seed that make it the same on every run, whether
// they come from the command line (--seed) or from a render script ("seed", "knobs").

#include <juce_audio_processors/juce_audio_processors.h>

#include "host/Args.h"

#include <optional>
#include <vector>

class TalvekProcessor;

// A generator knob, by its index in the engine's knob order, and its plain value.
struct KnobSetting
{
    int index = 0;
    double value = 0.0;
};

// Sets the knobs as a host sets parameters (plain values over the ones the processor holds);
// then, with a seed, makes the pattern of that seed with the knobs the processor now holds and
// seeds its generator state with it, so drift and mutation draw the same numbers on every run.
// It leaves no undo entry (a step back finds nothing to return to, not the fresh instance's
// random pattern) and arms nothing: parameter moves made after it, a script's events at sample
// 0 among them, apply over it. Call it on the message thread, before the first block.
void seedProcessor(TalvekProcessor& p, std::optional<juce::uint32> seed, const std::vector<KnobSetting>& knobs = {});

// --seed N on an instance: seedProcessor with that seed. True when there is no --seed; false
// with a message when the instance is a loaded plug-in.
bool applySeed(juce::AudioProcessor& instance, const Args& args);
