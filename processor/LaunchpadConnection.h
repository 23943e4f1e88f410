#pragma once
// The Launchpad's own MIDI ports and who may hold them. One instance in the process at a time
// owns the device (a compare-and-exchange on the shared owner slot, so two timers never both
// take it); the owner scans the device layer once a second while the switch is on, opens the
// main output and then the main input, and lets both go half a second after the switch goes off
// or at once when the device disappears. The input's callback hands every message to the audio
// thread through a fixed ring.
//
// Threads: tick(), closePorts() and the destructor on the message thread; the audio thread reads
// the two flags, drains the ring and sends through the output under tryLock of outputLock()
// only. The output is replaced and destroyed only under that lock.

#include "midi/DeviceLayer.h"
#include "midi/LaunchpadInputRing.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>

class TalvekProcessor;

namespace talvek
{
class LaunchpadConnection
{
public:
    // owner is the process's one slot; self what this instance writes into it. reinit is raised
    // whenever a freshly opened output has to be put into programmer mode.
    LaunchpadConnection(std::atomic<TalvekProcessor*>& owner, TalvekProcessor* self, std::atomic<bool>& reinit) noexcept;
    ~LaunchpadConnection();
    LaunchpadConnection(const LaunchpadConnection&) = delete;
    LaunchpadConnection& operator=(const LaunchpadConnection&) = delete;

    // The timer's port stage, every tick.
    void tick(bool switchOn);
    // Closes both directions and gives the ownership back (nothing when another instance owns
    // it). Before the output goes, beforeClose runs with the output lock held and the port
    // still open, so a last frame can darken the device through the same single producer.
    void closePorts();
    std::function<void(MidiOutPort&)> beforeClose;

    bool owns() const noexcept { return owner.load() == self; }
    bool outputOpen() const noexcept { return lpOutOpen.load(); }
    bool inputOpen() const noexcept { return lpInOpen.load(); }

    // Audio thread: the output under a held outputLock() (null when none is open).
    juce::SpinLock& outputLock() noexcept { return lpOutLock; }
    MidiOutPort* output() noexcept { return lpOut.get(); }
    lp::LaunchpadInputRing& inputRing() noexcept { return ring; }

private:
    class LpInCallback;

    bool ownsOrTakes() noexcept;
    void giveUpOwnership() noexcept;
    void scan();

    std::atomic<TalvekProcessor*>& owner;
    TalvekProcessor* const self;
    std::atomic<bool>& lpReinit;

    lp::LaunchpadInputRing ring;
    std::unique_ptr<MidiOutPort> lpOut;
    std::unique_ptr<MidiInPort> lpIn;
    std::unique_ptr<LpInCallback> lpInCallback;
    juce::SpinLock lpOutLock;
    std::atomic<bool> lpOutOpen { false }, lpInOpen { false };
    int scanCountdown = 60; // the first tick with the switch on scans at once
    int offTicks = 0;
};
} // namespace talvek
