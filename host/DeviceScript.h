#pragma once
// The MIDI devices a render script plugs in: the top-level "devices" list (the stand-in devices
// that are there from sample 0) and the "plug" and "unplug" events.

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>
#include <vector>

struct ScriptDevice
{
    juce::String name;
    juce::String id; // empty: a fresh one
    bool out = true, in = false, echo = false, failOpen = false;
};

// Reads "devices" from the script's root object; none when the key is absent.
bool readScriptDevices(const juce::var& root, std::optional<std::vector<ScriptDevice>>& out, juce::String& error);

// For an event object with "plug" or "unplug": true when it has one of them (matched), and
// false with a message in error when it is malformed.
bool isDeviceEvent(const juce::var& event);
bool readDeviceEvent(const juce::var& event, bool& plug, ScriptDevice& device, juce::String& error);

// The bytes of an event's MIDI message (key names it in the error): one channel or system
// message of the length its status byte gives, or a SysEx from F0 to F7 of at most 64 bytes,
// data bytes below 128.
bool readScriptMessage(const juce::var& bytes, const char* key, juce::MidiMessage& out, juce::String& error);

extern const char* const deviceScriptHelp;
