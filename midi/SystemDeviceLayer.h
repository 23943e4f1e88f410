#pragma once
// The machine's MIDI devices through JUCE's MidiOutput and MidiInput (ALSA's sequencer on Linux).
// JUCE's own sends are not for the audio thread (the timed one takes a lock per message and may
// allocate, the immediate one locks and writes to the system per message), so each open output
// is a QueuedMidiOutput whose sending thread alone calls JUCE's immediate send.

#include "midi/DeviceLayer.h"

namespace talvek
{
class SystemDeviceLayer final : public DeviceLayer
{
public:
    std::vector<MidiPortInfo> outputs() override;
    std::vector<MidiPortInfo> inputs() override;
    std::unique_ptr<MidiOutPort> openOutput(const juce::String& identifier) override;
    std::unique_ptr<MidiInPort> openInput(const juce::String& identifier, juce::MidiInputCallback& callback) override;
    double nowMs() const noexcept override { return juce::Time::getMillisecondCounterHiRes(); }
};
} // namespace talvek
