#include "processor/InFilter.h"

#include "midi/InputFilter.h"

namespace
{
// A callback registered with the empty identifier hears every enabled input, the ones enabled
// later too: this is how the app's holder registers its player.
class DeviceManagerInputs final : public TalvekProcessor::InFilter::Inputs
{
public:
    explicit DeviceManagerInputs(juce::AudioDeviceManager& m) : manager(m) {}
    void add(juce::MidiInputCallback& callback) override { manager.addMidiInputDeviceCallback({}, &callback); }
    void remove(juce::MidiInputCallback& callback) override { manager.removeMidiInputDeviceCallback({}, &callback); }

private:
    juce::AudioDeviceManager& manager;
};
} // namespace

std::unique_ptr<TalvekProcessor::InFilter::Inputs> TalvekProcessor::InFilter::deviceManagerInputs(
    juce::AudioDeviceManager& manager)
{
    return std::make_unique<DeviceManagerInputs>(manager);
}

// The new callback goes in before the old one leaves, both ways: a message arriving in between
// may reach the player twice, but none is lost (a lost note-off would hang a note). The device
// manager takes its callback lock for each change, so once remove returns no call into the
// removed callback is running.
TalvekProcessor::InFilter::InFilter(talvek::PortSettings& s, std::unique_ptr<Inputs> in, juce::MidiInputCallback& w)
    : settings(s), inputs(std::move(in)), wrapped(w)
{
    inputs->add(*this);
    inputs->remove(wrapped);
}

TalvekProcessor::InFilter::~InFilter()
{
    inputs->add(wrapped);
    inputs->remove(*this);
}

void TalvekProcessor::InFilter::handleIncomingMidiMessage(juce::MidiInput* source, const juce::MidiMessage& message)
{
    // A device's name is a shared string: taking it is a reference count, not an allocation.
    forward(source != nullptr ? source->getName() : juce::String(), source, message);
}

void TalvekProcessor::InFilter::handlePartialSysexMessage(juce::MidiInput* source, const juce::uint8* data,
                                                          int numBytes, double timestamp)
{
    wrapped.handlePartialSysexMessage(source, data, numBytes, timestamp);
}

void TalvekProcessor::InFilter::forward(const juce::String& sourceName, juce::MidiInput* source,
                                        const juce::MidiMessage& message)
{
    bool passes = true;
    {
        // The message thread holds this lock only to change or copy the lists.
        const juce::SpinLock::ScopedLockType lock(settings.inFilterLock);
        passes = talvek::inputPasses(sourceName, message.getRawData(), message.getRawDataSize(), settings.inputNames,
                                     settings.inputMasks);
    }
    if (passes)
        wrapped.handleIncomingMidiMessage(source, message);
}

void TalvekProcessor::filterInputs(juce::AudioDeviceManager& manager, juce::MidiInputCallback& appPlayer)
{
    if (inFilter == nullptr)
        inFilter = std::make_unique<InFilter>(portSettings, InFilter::deviceManagerInputs(manager), appPlayer);
}
