#pragma once
// The MIDI devices of the machine as the processor reaches them: one process-wide layer that
// lists the output and input devices, opens them by identifier and destroys them. The system's
// layer (midi/SystemDeviceLayer.h) is the default; tests and talvek-host install a stand-in
// before anything scans.
//
// Threads: listing, opening and destroying run on the message thread, as JUCE's device classes
// require. An open output's two sends are wait-free and may run on the audio thread; alive() on
// any thread. An open input's callback runs on a thread of the layer's, never after stop()
// has returned.

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>
#include <vector>

namespace talvek
{
struct MidiPortInfo
{
    juce::String name;
    juce::String identifier; // may change on a re-plug and come back for another device

    bool operator==(const MidiPortInfo&) const = default;
};

class MidiOutPort
{
public:
    explicit MidiOutPort(MidiPortInfo i) : portInfo(std::move(i)) {}
    virtual ~MidiOutPort() = default;
    MidiOutPort(const MidiOutPort&) = delete;
    MidiOutPort& operator=(const MidiOutPort&) = delete;

    const MidiPortInfo& info() const noexcept { return portInfo; }

    // Both sends take the whole buffer or nothing: false means none of its messages will go out
    // (the queue is full), so a caller that draws a picture in parts can redraw it all later.
    // The queue has one producer: two threads that both send to a port take turns under a lock
    // of their own.
    virtual bool sendNow(const juce::MidiBuffer& messages) noexcept = 0;
    // Each message goes out at startMs (the layer's clock) plus its sample position at
    // sampleRate; messages due at the same time go in the order sent, those already due at once.
    virtual bool sendTimed(const juce::MidiBuffer& messages, double startMs, double sampleRate) noexcept = 0;
    // False once the device has gone; sends are still taken and go nowhere.
    virtual bool alive() const noexcept = 0;
    // Throws away every message sent and not yet passed to the device, timed ones due later
    // included; what is sent after it returns goes out as usual. For the sender about to close a
    // port that played notes: a note-on still waiting must not sound after the last note-off.
    // Called by the port's one producer, between its sends. A port that keeps nothing waiting
    // has nothing to drop.
    virtual void dropPending() {}

private:
    MidiPortInfo portInfo;
};

class MidiInPort
{
public:
    explicit MidiInPort(MidiPortInfo i) : portInfo(std::move(i)) {}
    virtual ~MidiInPort() = default;
    MidiInPort(const MidiInPort&) = delete;
    MidiInPort& operator=(const MidiInPort&) = delete;

    const MidiPortInfo& info() const noexcept { return portInfo; }

    virtual void start() = 0;
    // When it returns, the callback is not running and will not run again until start().
    virtual void stop() = 0;

private:
    MidiPortInfo portInfo;
};

class DeviceLayer
{
public:
    virtual ~DeviceLayer() = default;

    virtual std::vector<MidiPortInfo> outputs() = 0;
    virtual std::vector<MidiPortInfo> inputs() = 0;
    // Null when the device is not there or cannot be opened.
    virtual std::unique_ptr<MidiOutPort> openOutput(const juce::String& identifier) = 0;
    // The callback must outlive the port. The source it is given may be null.
    virtual std::unique_ptr<MidiInPort> openInput(const juce::String& identifier, juce::MidiInputCallback& callback) = 0;
    // The clock of timed sends, in milliseconds.
    virtual double nowMs() const noexcept = 0;
};

// The layer installed now, else the system's.
DeviceLayer& deviceLayer() noexcept;

// Installs a layer for its lifetime and puts the previous one back (message thread). Every port
// opened through the layer must be destroyed before the scope ends.
class ScopedDeviceLayer
{
public:
    explicit ScopedDeviceLayer(DeviceLayer& layer) noexcept;
    ~ScopedDeviceLayer();
    ScopedDeviceLayer(const ScopedDeviceLayer&) = delete;
    ScopedDeviceLayer& operator=(const ScopedDeviceLayer&) = delete;

private:
    DeviceLayer* previous;
};
} // namespace talvek
