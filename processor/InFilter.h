#pragma once
// The standalone app's input filter: a MIDI input callback put in front of the callback that
// feeds the instrument (the app's player) for every enabled input, so that an input's mask
// removes notes, controllers or clock before the instrument reads them. Built, it takes the
// wrapped callback's place; destroyed, it gives the place back. The decision is
// talvek::inputPasses, on the source's name, under the settings' inFilterLock.

#include "processor/TalvekProcessor.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

class TalvekProcessor::InFilter final : public juce::MidiInputCallback
{
public:
    // Where callbacks are registered for every enabled input, including inputs enabled later:
    // the app's device manager (deviceManagerInputs), or a stand-in in tests.
    class Inputs
    {
    public:
        virtual ~Inputs() = default;
        virtual void add(juce::MidiInputCallback& callback) = 0;
        virtual void remove(juce::MidiInputCallback& callback) = 0;
    };
    static std::unique_ptr<Inputs> deviceManagerInputs(juce::AudioDeviceManager& manager);

    // Message thread. settings and wrapped outlive the filter; wrapped is registered on inputs.
    InFilter(talvek::PortSettings& settings, std::unique_ptr<Inputs> inputs, juce::MidiInputCallback& wrapped);
    ~InFilter() override;

    // MIDI input thread.
    void handleIncomingMidiMessage(juce::MidiInput* source, const juce::MidiMessage& message) override;
    // A SysEx arriving in pieces: SysEx always passes.
    void handlePartialSysexMessage(juce::MidiInput* source, const juce::uint8* data, int numBytes,
                                   double timestamp) override;

    // The callback's work once the source's name is known (a device name, "" for none): the
    // message reaches the wrapped callback, with its source, when the input's mask passes it.
    void forward(const juce::String& sourceName, juce::MidiInput* source, const juce::MidiMessage& message);

private:
    talvek::PortSettings& settings;
    std::unique_ptr<Inputs> inputs;
    juce::MidiInputCallback& wrapped;

    JUCE_DECLARE_NON_COPYABLE(InFilter)
};
