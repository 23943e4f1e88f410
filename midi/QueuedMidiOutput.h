#pragma once
// An open output whose sends only queue: a MidiSendRing that the audio thread fills wait-free,
// and a sending thread of its own that passes each message to the device when it is due. The
// device's own send (which may lock, allocate or write to the system) runs only on that thread.

#include "midi/DeviceLayer.h"
#include "midi/MidiSendRing.h"
#include "midi/MidiSendSchedule.h"

#include <atomic>
#include <functional>
#include <thread>

namespace talvek
{
class QueuedMidiOutput : public MidiOutPort
{
public:
    using Clock = std::function<double()>; // milliseconds, read on the sending thread

    // Starts the sending thread.
    QueuedMidiOutput(MidiPortInfo info, MidiSendSchedule::Deliver deliver, Clock clock);
    // Stops the thread; what still waits goes out at once first, in its order, so a last frame
    // sent before a close reaches the device.
    ~QueuedMidiOutput() override;

    bool sendNow(const juce::MidiBuffer& messages) noexcept override { return ring.push(messages, false, 0.0, 0.0); }
    bool sendTimed(const juce::MidiBuffer& messages, double startMs, double sampleRate) noexcept override
    {
        return ring.push(messages, true, startMs, sampleRate);
    }
    bool alive() const noexcept override { return live.load(std::memory_order_acquire); }
    // The sending thread does the dropping (it alone reads the queue); this waits for it, at
    // most about one look at the ring.
    void dropPending() override;

    void markGone() noexcept { live.store(false, std::memory_order_release); }
    juce::uint32 dropped() const noexcept { return ring.dropped(); }

protected:
    // Stops the thread and sends what waits; a derived port whose device the delivery reaches
    // calls it in its own destructor, before the device goes. Safe to call twice.
    void stopSending();

private:
    void run();

    MidiSendRing ring;
    MidiSendSchedule schedule;
    Clock clock;
    std::atomic<bool> live { true }, stopping { false };
    // Drops asked for and done: the sending thread catches up with the asker.
    std::atomic<juce::uint32> dropsAsked { 0 }, dropsDone { 0 };
    std::thread thread;
};
} // namespace talvek
