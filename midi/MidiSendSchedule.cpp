/*
 * Empties the ring on each pump(): immediate messages go straight to deliver, timed ones are
 * copied into a map sorted by due time, from which deliverDue() takes the earliest until one lies
 * after nowMs.
 */
#include "midi/MidiSendSchedule.h"

namespace talvek
{
MidiSendSchedule::MidiSendSchedule(MidiSendRing& r, Deliver d) : ring(r), deliver(std::move(d)) {}

void MidiSendSchedule::deliverDue(double nowMs)
{
    while (!waiting.empty() && waiting.begin()->first.first <= nowMs)
    {
        auto node = waiting.extract(waiting.begin());
        waitingBytes -= node.mapped().size();
        deliver(node.mapped().data(), int(node.mapped().size()));
    }
}

double MidiSendSchedule::pump(double nowMs)
{
    while (const auto* m = ring.front())
    {
        if (m->timed)
        {
            // Leaving before pop() keeps the message in the ring for a later pump(): with 8190
            // bytes waiting, 3 more would make 8193.
            if (waitingBytes + std::size_t(m->size) > MidiSendRing::capacity)
                break;
            waiting.emplace(std::pair { m->dueMs, sent++ }, std::vector<juce::uint8>(m->data, m->data + m->size));
            waitingBytes += std::size_t(m->size);
        }
        else
        {
            // What was due before this message was sent goes first.
            deliverDue(nowMs);
            deliver(m->data, m->size);
        }
        ring.pop();
    }
    deliverDue(nowMs);
    return waiting.empty() ? never : waiting.begin()->first.first;
}

void MidiSendSchedule::flush()
{
    for (;;)
    {
        // At infinity every held message is due. A pass can stop at the byte limit, hence the
        // loop.
        pump(never);
        if (ring.front() == nullptr && waiting.empty())
            return;
    }
}
void MidiSendSchedule::discard()
{
    while (ring.front() != nullptr)
        ring.pop();
    waiting.clear();
    waitingBytes = 0;
}
} // namespace talvek
