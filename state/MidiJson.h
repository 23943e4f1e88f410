#pragma once
// The MIDI map object, the MIDI setup object and the voice port list as JSON-like values and
// back. Pure conversions of their arguments: the processor copies the live map and port
// settings under their locks.

#include <juce_core/juce_core.h>

#include "midi/MidiMap.h"
#include "midi/MidiSetup.h"

namespace talvek
{
// The map object: one property per mapped key in ascending key order. Codes whose target no
// longer names anything are left out.
juce::var mapToVar(const MapCodes& codes, const ParamName& paramId);
// Every entry -1, then filled from a map object; anything malformed is skipped.
MapCodes mapFromVar(const juce::var& v, const ParamLookup& paramIndexOf);

// {"chans": [4], "slideCc": n, "inputs": {name: mask, ...}} in stored order.
juce::var midiSetupToVar(const MidiSetup& s);
// Missing or malformed parts take their defaults and values are clamped. An input is stored
// unless its clamped mask is 7 (no filtering): -1 is stored as 0, 9 is not stored.
MidiSetup midiSetupFromVar(const juce::var& v);

juce::var voicePortsToVar(const VoicePorts& ports);
// Entries as text; missing entries (or a non-array) are the main port.
VoicePorts voicePortsFromVar(const juce::var& v);
} // namespace talvek
