#pragma once

#include "host/Args.h"

#include <juce_audio_processors/juce_audio_processors.h>

int paramsCommand(const Args& args);
int renderCommand(const Args& args);
int latentsCommand(const Args& args);
int patternCommand(const Args& args);
int validateCommand(const Args& args);
int soakCommand(const Args& args);
int stateCommand(const Args& args);
int projectCommand(const Args& args);
int viewCommand(const Args& args);
int resourceCommand(const Args& args);
int bridgeCommand(const Args& args);
int devicesCommand(const Args& args);
int servicesCommand(const Args& args);
int compareCommand(const Args& args);

namespace juce { class AudioProcessor; }
// Applies --state FILE (a state chunk) and --project FILE to a processor before it runs. Its
// exit code: 0 when both were taken; otherwise, with a message, 2 (a file that cannot be read,
// is not a project, or holds a chunk the processor refuses).
int applyStartState(juce::AudioProcessor& p, const Args& args);
