#pragma once
// Makes the processor a command works on: the in-process TalvekProcessor (as a plug-in, or as
// the standalone wrapper type) or, with --plugin PATH, a built VST3 or LV2 bundle loaded through
// JUCE's hosting classes.

#include <juce_audio_processors/juce_audio_processors.h>

#include "host/Args.h"

#include <memory>

// Finds the plug-in once and then makes as many instances of it as asked. Every LV2 format
// object scans the LV2 folders and builds a world of its own, and loading a bundle again into a
// world that holds it makes lilv warn that it reloads the plug-in; one maker keeps one world
// for all its instances. Instances are made and destroyed on the message thread.
class InstanceMaker
{
public:
    explicit InstanceMaker(const Args& args);

    // Null with a message on stderr when the plug-in cannot be loaded.
    std::unique_ptr<juce::AudioProcessor> make(double sampleRate, int blockSize);

private:
    juce::File bundle; // when hosting a built bundle
    bool hosted = false, standalone = false;
    juce::AudioPluginFormatManager formats;
    juce::OwnedArray<juce::PluginDescription> found;
};

// One instance, from a maker of its own.
std::unique_ptr<juce::AudioProcessor> makeInstance(const Args& args, double sampleRate, int blockSize);
