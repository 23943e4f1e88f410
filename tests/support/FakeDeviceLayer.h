#pragma once
// A stand-in for the machine's MIDI devices: devices by name, plugged in and pulled out at will
// (also while an output still holds messages), an open that fails once when asked, input played
// from a thread of its own, and every message sent kept with its kind, due time and bytes, in the
// order of sending, with the opens and closes between them. A device may answer the switch into
// programmer mode with the layout report, as a real Launchpad does.
//
// Threads as the system's layer: listing, opening and destroying on the message thread (counted
// when not: wrongThreadCalls()), sends wait-free from any one thread per port, input callbacks on
// the stand-in's input thread. The clock is set by the test (setNowMs), never read from the
// machine. The stand-in must outlive every port opened through it.

#include "midi/DeviceLayer.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace talvek::test
{
class FakeDeviceLayer final : public DeviceLayer
{
public:
    struct Device
    {
        Device(juce::String n, juce::String i = {}, bool o = true, bool input = false, bool e = false, bool f = false)
            : name(std::move(n)), id(std::move(i)), out(o), in(input), echo(e), failOpen(f)
        {
        }
        juce::String name;
        juce::String id; // empty: a fresh "fake-N"
        bool out = true, in = false;
        bool echo = false;     // answers programmer mode with the layout report
        bool failOpen = false; // the next open of it fails
    };

    struct Entry
    {
        enum Kind
        {
            now,   // an immediate send
            timed, // a timed send: dueMs
            open,
            close
        };
        Kind kind = now;
        juce::String device;  // its name
        bool output = true;   // open and close: which direction
        double dueMs = 0.0;
        int position = 0;     // sends: the message's sample position in its buffer
        std::vector<juce::uint8> bytes;
    };

    FakeDeviceLayer();
    ~FakeDeviceLayer() override;

    // Returns the device's identifier.
    juce::String add(Device d);
    // Pulls the first device of that name out: its open ports stop being alive and take no more
    // messages. False when none is there.
    bool remove(const juce::String& name);
    void failNextOpen(const juce::String& name);
    void setNowMs(double ms) noexcept { clock.store(ms, std::memory_order_relaxed); }

    // Plays bytes into the device's input on the input thread and returns once the callback has
    // run; false (nothing delivered) when that input is not open and started.
    bool play(const juce::String& name, const std::vector<juce::uint8>& bytes);

    // Everything sent, opened and closed since the last call (message thread). Taking sends
    // from the ports is also when an echoing device answers.
    std::vector<Entry> takeLog();

    int wrongThreadCalls() const noexcept { return offThread.load(); }
    int openPorts() const;

    std::vector<MidiPortInfo> outputs() override;
    std::vector<MidiPortInfo> inputs() override;
    std::unique_ptr<MidiOutPort> openOutput(const juce::String& identifier) override;
    std::unique_ptr<MidiInPort> openInput(const juce::String& identifier, juce::MidiInputCallback& callback) override;
    double nowMs() const noexcept override { return clock.load(std::memory_order_relaxed); }

    static const std::vector<juce::uint8>& programmerMode();
    static const std::vector<juce::uint8>& layoutReport();

    struct Plugged;
    struct OutState;
    struct InState;

private:
    void checkThread() noexcept;
    void drain(OutState& out, std::vector<Entry>& into);
    void inputThread();

    mutable std::mutex lock; // devices, ports, log
    std::vector<std::shared_ptr<Plugged>> devices;
    std::vector<std::shared_ptr<OutState>> outPorts;
    std::vector<std::shared_ptr<InState>> inPorts;
    std::vector<Entry> log;
    int added = 0;
    std::atomic<double> clock { 0.0 };
    std::atomic<int> offThread { 0 };

    struct Job
    {
        std::shared_ptr<InState> port;
        juce::MidiMessage message;
        bool done = false, delivered = false;
    };
    std::mutex jobLock;
    std::condition_variable jobReady, jobDone;
    std::deque<Job*> jobs;
    bool quitting = false;
    std::thread input;

    friend class FakeOutPort;
    friend class FakeInPort;
};
} // namespace talvek::test
