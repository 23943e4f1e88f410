#pragma once
// The plug-in's own state chunk in and out of a built bundle. JUCE's hosting classes give and
// take the state in their wrapper's container, not the chunk the plug-in writes: the VST3 host
// keeps the component's state (the chunk, then the plug-in wrapper's private data) as base64
// inside an XML element of its own, and the LV2 host keeps a Turtle preset whose state holds
// the chunk as a base64 string. A chunk is handed over by putting it in the place of the one
// the bundle's current container holds, and read back by taking it out again, so whatever the
// wrappers keep beside it stays theirs.

#include <juce_audio_processors/juce_audio_processors.h>

// True for a plug-in loaded from a bundle (as opposed to the in-process processor).
bool isHostedBundle(const juce::AudioProcessor& p);

// The chunk the processor itself writes; false, with a message on stderr, when a bundle's
// container holds none.
bool readOwnChunk(juce::AudioProcessor& p, juce::MemoryBlock& chunk);

// Hands the processor a chunk as its own; false, with a message, when a bundle's container has
// no place for it. Whether the plug-in took the chunk is not known here.
bool giveOwnChunk(juce::AudioProcessor& p, const juce::MemoryBlock& chunk);

// The container forms, for the tests. take* is false when the container holds no chunk; put*
// gives an empty block when it has no place for one.
namespace hostedstate
{
bool takeFromVst3(const juce::MemoryBlock& container, juce::MemoryBlock& chunk);
juce::MemoryBlock putIntoVst3(const juce::MemoryBlock& container, const juce::MemoryBlock& chunk);
// pluginUri: the LV2 plug-in's URI, which names the property that holds the chunk.
bool takeFromLv2(const juce::MemoryBlock& container, const juce::String& pluginUri, juce::MemoryBlock& chunk);
juce::MemoryBlock putIntoLv2(const juce::MemoryBlock& container, const juce::String& pluginUri, const juce::MemoryBlock& chunk);
} // namespace hostedstate
