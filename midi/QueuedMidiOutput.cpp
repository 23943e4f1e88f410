#include "midi/QueuedMidiOutput.h"

#include <chrono>

namespace talvek
{
namespace
{
// The ring is looked at this often: the audio thread cannot wake the sending thread without a
// system call, so the thread polls. A timed message due sooner is waited for exactly.
constexpr double pollMs = 1.0;
} // namespace

QueuedMidiOutput::QueuedMidiOutput(MidiPortInfo i, MidiSendSchedule::Deliver deliver, Clock c)
    : MidiOutPort(std::move(i)), schedule(ring, std::move(deliver)), clock(std::move(c)), thread([this] { run(); })
{
}

QueuedMidiOutput::~QueuedMidiOutput()
{
    stopSending();
}

void QueuedMidiOutput::stopSending()
{
    if (!thread.joinable())
        return;
    stopping.store(true, std::memory_order_release);
    thread.join();
}

void QueuedMidiOutput::dropPending()
{
    if (!thread.joinable())
        return;
    const juce::uint32 ticket = dropsAsked.fetch_add(1, std::memory_order_acq_rel) + 1;
    while (dropsDone.load(std::memory_order_acquire) != ticket)
        std::this_thread::yield();
}

void QueuedMidiOutput::run()
{
    juce::Thread::setCurrentThreadName("TALVEK MIDI out");
    while (!stopping.load(std::memory_order_acquire))
    {
        // Everything the asker sent before asking is in the ring by now.
        if (const auto asked = dropsAsked.load(std::memory_order_acquire); asked != dropsDone.load(std::memory_order_relaxed))
        {
            schedule.discard();
            dropsDone.store(asked, std::memory_order_release);
        }
        const double now = clock();
        const double next = schedule.pump(now);
        const double waitMs = juce::jlimit(0.0, pollMs, next - now);
        std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(waitMs > 0.0 ? waitMs : 0.05));
    }
    // The device's send runs on this thread alone, the last messages included.
    schedule.flush();
}
} // namespace talvek
