#pragma once
// The sending thread's side of a MidiSendRing: immediate messages go out as they are taken from
// the ring, timed ones wait here until their time. Messages due at the same time go in the order
// they were sent; one whose time has passed goes at once. Runs on one thread (the consumer).

#include "midi/MidiSendRing.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <utility>
#include <vector>

namespace talvek
{
class MidiSendSchedule
{
public:
    using Deliver = std::function<void(const juce::uint8* data, int size)>;

    MidiSendSchedule(MidiSendRing& ring, Deliver deliver);

    // Takes what waits in the ring and delivers what is due at nowMs. Returns when the next
    // waiting message is due (infinity when none waits).
    double pump(double nowMs);
    // Delivers everything, the timed messages in their order, whatever their time.
    void flush();
    // Delivers nothing: what waits here and in the ring is thrown away.
    void discard();

    static constexpr double never = std::numeric_limits<double>::infinity();

private:
    void deliverDue(double nowMs);

    MidiSendRing& ring;
    Deliver deliver;
    // Keyed by (due time, order of sending): equal times keep the order they were sent in.
    std::map<std::pair<double, std::uint64_t>, std::vector<juce::uint8>> waiting;
    std::uint64_t sent = 0;
    // Timed messages held here are bounded like the ring: while this much waits, the ring is not
    // read and fills, so a sender that runs far ahead is refused rather than grow this.
    std::size_t waitingBytes = 0;
};
} // namespace talvek
