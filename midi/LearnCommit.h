#pragma once
// The message thread's side of MIDI learn on the live map: a completed learn written in, and a
// target's bindings taken out. Each entry changes by one atomic exchange; the audio thread may
// read the map meanwhile and sees every entry either old or new.

#include "midi/MapState.h"

namespace talvek
{
// Binds the result word's key to its target: the target's earlier sources go (a target has one
// source), lastLearned names the new binding, then learnCounter and mapRevision move on.
void commitLearnResult(MapState& map, int32_t resultWord, const ParamName& paramId);

// Unbinds every source of a target code, whatever its kind; bumps mapRevision once. A code of
// -1 changes nothing.
void clearMappedTarget(MapState& map, int target);
} // namespace talvek
