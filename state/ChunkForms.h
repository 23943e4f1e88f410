#pragma once
// What the host's state chunk carries beside the parameter values: nine root attributes on the
// parameter tree, eight of them one-line JSON and "clockport" plain text. Writing sets them on a
// copy of the tree; reading turns a chunk's XML into plain records, all checked, that the
// processor then applies in one go.

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include "midi/MidiMap.h"
#include "midi/MidiSetup.h"
#include "state/BeatJson.h"
#include "state/LfoDrawJson.h"
#include "state/RootSeqJson.h"

#include <functional>
#include <memory>
#include <optional>

namespace talvek
{
// Children of a parameter tree beyond this many are not looked at; it holds 159.
constexpr int maxTreeChildren = 4096;

// The JSON forms a chunk is written from (clockPort as plain text).
struct ChunkForms
{
    juce::var ui, engine, midimap, lfodraw;
    juce::String clockPort;
    juce::var voiceports, midisetup, rootseq, beat;
};
// Sets the nine attributes on tree in their order.
void writeChunkForms(juce::ValueTree& tree, const ChunkForms& forms);

// Parameter id -> the plain value that parameter holds now; nothing for an id that names none.
using HeldValue = std::function<std::optional<float>(const juce::String&)>;

// Makes every PARAM child of a tree about to be saved carry the value its parameter holds, as a
// number. The parameter-state facility only writes a value back after the parameter moves, so a
// loaded value the parameter never took (text, nan, one beyond the range, none at all) would
// otherwise be saved again. A value that already reads as the held one stays as written, so a
// reloaded chunk saves back byte for byte.
void writeHeldValues(juce::ValueTree& tree, const HeldValue& held);

// The number a text spells out whole (sign, digits, point, exponent; nothing else), when finite.
std::optional<double> numberFromText(const juce::String& text);

// Everything a chunk carries, as the live records will hold it.
struct ChunkContent
{
    juce::ValueTree tree;
    juce::var engine; // the engine state object, read by the engine loader
    MapCodes map {};
    DrawnShapes lfo {};
    juce::String clockPort;
    VoicePorts voicePorts;
    MidiSetup setup;
    RootSeq rootSeq {};
    BeatImage beat;
    juce::DynamicObject::Ptr store;
};

// Parameter id -> whether it names a host parameter.
using ParamKnown = std::function<bool(const juce::String&)>;

// The parameter tree of a chunk's root: only PARAM children that name a parameter, each once,
// and only a value whose whole text is a finite number (otherwise it counts as missing, which
// gives the default), kept as written. Other children and attributes are dropped, so a foreign chunk cannot grow what is
// saved next.
juce::ValueTree parameterTreeFromXml(const juce::XmlElement& root, const juce::Identifier& type,
                                     const ParamKnown& isParam);

// The chunk's content; every absent or malformed attribute takes its reader's default ("auto"
// for the clock port, an empty store without "ui"). Null unless the root's tag is type (in any
// case).
std::unique_ptr<ChunkContent> chunkContentFromXml(const juce::XmlElement& root, const juce::Identifier& type,
                                                  const ParamKnown& isParam, const ParamLookup& paramIndexOf);
} // namespace talvek
