#pragma once
// Makes the processor a command works on: the in-process TalvekProcessor (as a plug-in, or as
// the standalone wrapper type) or, with --plugin PATH, a built VST3 or LV2 bundle loaded through
// JUCE's hosting classes.

#include <juce_audio_processors/juce_audio_processors.h>

#include "host/Args.h"

#include <memory>

// Null with a message on stderr when the plug-in cannot be loaded.
std::unique_ptr<juce::AudioProcessor> makeInstance(const Args& args, double sampleRate, int blockSize);
