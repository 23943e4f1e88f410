/*
 * Wraps JUCE's MIDI devices as the program's own port objects. Opening an output builds a chain:
 * the JUCE device sits in a SystemOutput that listens for its disconnection, and a SystemOutPort
 * owns that and feeds the device from its queue's thread. Inputs need no queue and pass start and
 * stop straight to JUCE. Much of the code is about order, since threads and listeners must let go
 * of a device before it is destroyed.
 */
#include "midi/SystemDeviceLayer.h"

#include "midi/QueuedMidiOutput.h"

namespace talvek
{
namespace
{
std::vector<MidiPortInfo> portList(const juce::Array<juce::MidiDeviceInfo>& devices)
{
    std::vector<MidiPortInfo> out;
    out.reserve(size_t(devices.size()));
    for (const auto& d : devices)
        out.push_back({ d.name, d.identifier });
    return out;
}

// JUCE reports a vanished device on the message thread; the flag is read anywhere.
class SystemOutput final : public juce::ump::DisconnectionListener
{
public:
    explicit SystemOutput(std::unique_ptr<juce::MidiOutput> out) : device(std::move(out))
    {
        device->addDisconnectionListener(*this);
    }
    // Runs before the device member is destroyed, so the listener is taken off while the device
    // still exists.
    ~SystemOutput() override { device->removeDisconnectionListener(*this); }

    void disconnected() override
    {
        // Null until the SystemOutPort constructor's body has run.
        if (queue != nullptr)
            queue->markGone();
    }

    std::unique_ptr<juce::MidiOutput> device;
    QueuedMidiOutput* queue = nullptr;
};

// The queue's thread stops (and sends what waits) before JUCE's output goes.
class SystemOutPort final : public QueuedMidiOutput
{
public:
    // The base class is built first and starts its thread at once, before the output member is
    // set. The delivery therefore captures the raw device pointer, which stays the same when out
    // is moved afterwards.
    SystemOutPort(MidiPortInfo info, std::unique_ptr<SystemOutput> out)
        : QueuedMidiOutput(std::move(info), [d = out->device.get()](const juce::uint8* data, int size) {
              d->sendMessageNow(juce::MidiMessage(data, size));
          }, [] { return juce::Time::getMillisecondCounterHiRes(); }),
          output(std::move(out))
    {
        output->queue = this;
    }
    // The base destructor would stop the thread too, but it runs after the output member is gone.
    // Its second call finds the thread already joined and returns.
    ~SystemOutPort() override { stopSending(); }

private:
    std::unique_ptr<SystemOutput> output;
};

class SystemInPort final : public MidiInPort
{
public:
    SystemInPort(MidiPortInfo info, std::unique_ptr<juce::MidiInput> in) : MidiInPort(std::move(info)), device(std::move(in)) {}
    ~SystemInPort() override { device->stop(); }

    void start() override { device->start(); }
    // JUCE's input delivers under a lock that its stop() takes, so none is delivered after.
    void stop() override { device->stop(); }

private:
    std::unique_ptr<juce::MidiInput> device;
};
} // namespace

std::vector<MidiPortInfo> SystemDeviceLayer::outputs()
{
    return portList(juce::MidiOutput::getAvailableDevices());
}

std::vector<MidiPortInfo> SystemDeviceLayer::inputs()
{
    return portList(juce::MidiInput::getAvailableDevices());
}

std::unique_ptr<MidiOutPort> SystemDeviceLayer::openOutput(const juce::String& identifier)
{
    auto device = juce::MidiOutput::openDevice(identifier);
    // A device that cannot be opened gives the caller a null port.
    if (device == nullptr)
        return {};
    // Name and identifier are read here because the next statement moves the device away.
    MidiPortInfo info { device->getName(), device->getIdentifier() };
    return std::make_unique<SystemOutPort>(std::move(info), std::make_unique<SystemOutput>(std::move(device)));
}

std::unique_ptr<MidiInPort> SystemDeviceLayer::openInput(const juce::String& identifier, juce::MidiInputCallback& callback)
{
    // JUCE keeps only the pointer, so the callback must outlive the returned port.
    auto device = juce::MidiInput::openDevice(identifier, &callback);
    if (device == nullptr)
        return {};
    MidiPortInfo info { device->getName(), device->getIdentifier() };
    return std::make_unique<SystemInPort>(std::move(info), std::move(device));
}
} // namespace talvek
