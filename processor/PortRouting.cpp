// The port stages of block processing: clock and notes to the hardware ports. Audio thread; the
// buffers are sized by prepare and every add checks its room, so no block allocates.
#include "processor/PortRouting.h"

#include "processor/VoiceChannelMap.h"

namespace
{
using talvek::HardwarePorts;

// Bytes a MIDI buffer spends on one event besides its data (position and size), rounded up.
constexpr size_t eventOverhead = 8;

bool fits(const juce::MidiBuffer& b, size_t room, int numBytes) noexcept
{
    return size_t(b.data.size()) + eventOverhead + size_t(numBytes) <= room;
}

// A message that ends something: a note-off (or a note-on of velocity 0), or a controller set to
// 0, which is how a slide and an all-notes-off end. Losing one leaves a device sounding.
bool endsSomething(const juce::uint8* d, int n) noexcept
{
    if (n < 3)
        return false;
    const int kind = d[0] & 0xF0;
    return kind == 0x80 || ((kind == 0x90 || kind == 0xB0) && d[2] == 0);
}

bool isNoteOn(const juce::uint8* d, int n) noexcept
{
    return n >= 3 && (d[0] & 0xF0) == 0x90 && d[2] > 0;
}

talvek::MidiOutPort* portAt(HardwarePorts& p, int bufferIndex) noexcept
{
    return bufferIndex == 0 ? p.mainPort.get() : p.extraPorts[size_t(bufferIndex - 1)].get();
}

// The port buffer a voice's place sends to, or -1 (no notes on any port).
int bufferOf(int32_t place) noexcept
{
    if (place == talvek::voiceOnMainPort)
        return 0;
    if (place >= 0 && place < talvek::numExtraPorts)
        return int(place) + 1;
    return -1;
}

// The buffer index of an event and its bytes as they leave, by the given voice places.
int placeEvent(const juce::uint8* d, int n, const std::array<int32_t, talvek::numVoicePorts>& places,
               const talvek::VoiceChannels& voiceChannels, juce::uint8* out) noexcept
{
    std::copy(d, d + n, out);
    const int voice = talvek::voiceOfMessage(d, n);
    if (voice < 0)
        return 0; // the drums, the pad notes and the controllers: the main port, unchanged
    out[0] = talvek::onVoiceChannel(d[0], voiceChannels[size_t(voice)]);
    return bufferOf(places[size_t(voice)]);
}
} // namespace

namespace talvek
{
bool sendClockToMainPort(HardwarePorts& ports, const juce::MidiBuffer& clock, double startMs,
                         double sampleRate) noexcept
{
    const juce::SpinLock::ScopedTryLockType lock(ports.portLock);
    if (!lock.isLocked() || ports.mainPort == nullptr)
        return false;
    return ports.mainPort->sendTimed(clock, startMs, sampleRate);
}

void PortRouter::prepare(HardwarePorts& ports, size_t bufferBytes)
{
    // A port buffer takes a whole note buffer, the controllers and a panic on top of what a busy
    // block carried; the carry never holds more than a note buffer's worth.
    carryRoom = bufferBytes;
    const juce::SpinLock::ScopedLockType lock(ports.portLock);
    for (auto& b : ports.portBuffers)
    {
        b.clear();
        b.ensureSize(2 * bufferBytes + 4096);
    }
    for (auto& b : ports.carryBuffers)
    {
        b.clear();
        b.ensureSize(bufferBytes + 64);
    }
}

void PortRouter::route(const PortOutput& out, const juce::MidiBuffer& notes, const juce::MidiBuffer& controllers,
                       int numSamples, double sampleRate, const VoiceChannels& voiceChannels) noexcept
{
    if (out.ports == nullptr || (!out.portNotes && !portsActive))
        return; // a panic request stays raised until notes go to the ports again
    auto& p = *out.ports;
    const juce::SpinLock::ScopedTryLockType lock(p.portLock);
    if (!lock.isLocked())
    {
        // The manager is swapping ports. The notes that started are dropped, but their ends wait
        // for the next block; notes switched off get an all-notes-off then anyway.
        if (out.portNotes)
            keepForNextBlock(p, notes, voiceChannels);
        return;
    }

    for (auto& b : p.portBuffers)
        b.clear();
    const bool requested = out.panicRequest != nullptr && out.panicRequest->exchange(false);
    const bool panic = requested || panicOwed || !out.portNotes;
    panicOwed = false;
    // The all-notes-off goes first: a buffer keeps insertion order at one position, so a note at
    // position 0 added before it would be cut at once.
    if (panic)
        addPanic(p);
    if (out.portNotes)
    {
        for (int k = 0; k < numPortBuffers; ++k)
            for (const auto meta : p.carryBuffers[size_t(k)])
                p.portBuffers[size_t(k)].addEvent(meta.data, meta.numBytes, 0);
        routeNotes(out, notes, voiceChannels);
        if (!out.hostOutputTaken)
            for (const auto meta : controllers)
                if (meta.samplePosition >= 0 && meta.samplePosition < numSamples
                    && fits(p.portBuffers[0], 2 * carryRoom + 4096, meta.numBytes))
                    p.portBuffers[0].addEvent(meta.data, meta.numBytes, meta.samplePosition);
        routedIndex = p.voicePortIndex;
    }
    portsActive = out.portNotes;
    for (auto& b : p.carryBuffers)
        b.clear();
    send(out, sampleRate);
}

void PortRouter::keepForNextBlock(HardwarePorts& p, const juce::MidiBuffer& notes,
                                  const VoiceChannels& voiceChannels) noexcept
{
    for (const auto meta : notes)
    {
        if (!endsSomething(meta.data, meta.numBytes) || meta.numBytes > 3)
            continue;
        juce::uint8 bytes[3];
        const int k = placeEvent(meta.data, meta.numBytes, routedIndex, voiceChannels, bytes);
        if (k >= 0 && !addKept(p.carryBuffers[size_t(k)], bytes, meta.numBytes))
            return;
    }
}

bool PortRouter::addKept(juce::MidiBuffer& into, const juce::uint8* data, int numBytes) noexcept
{
    if (!fits(into, carryRoom, numBytes))
    {
        panicOwed = true; // the lock was busy for long: end everything instead
        return false;
    }
    into.addEvent(data, numBytes, 0);
    return true;
}

void PortRouter::addPanic(HardwarePorts& p) noexcept
{
    // The main port, and each extra port a voice plays on now or played on in the last block
    // that routed (a routing change asks for this panic after moving the voice away).
    std::array<bool, numPortBuffers> used {};
    used[0] = true;
    for (size_t v = 0; v < size_t(numVoicePorts); ++v)
        for (const int32_t place : { p.voicePortIndex[v], routedIndex[v] })
            if (const int k = bufferOf(place); k > 0)
                used[size_t(k)] = true;
    for (int k = 0; k < numPortBuffers; ++k)
    {
        if (!used[size_t(k)] || portAt(p, k) == nullptr)
            continue;
        for (int ch = 0; ch < 16; ++ch)
        {
            const juce::uint8 allNotesOff[3] = { juce::uint8(0xB0 + ch), 123, 0 };
            p.portBuffers[size_t(k)].addEvent(allNotesOff, 3, 0);
        }
    }
}

void PortRouter::routeNotes(const PortOutput& out, const juce::MidiBuffer& notes,
                            const VoiceChannels& voiceChannels) noexcept
{
    auto& p = *out.ports;
    const size_t room = 2 * carryRoom + 4096;
    int sent = 0;
    for (const auto meta : notes)
    {
        if (meta.numBytes > 3)
            continue; // the note buffer holds only notes and controllers
        juce::uint8 bytes[3];
        const int k = placeEvent(meta.data, meta.numBytes, p.voicePortIndex, voiceChannels, bytes);
        if (k < 0 || !fits(p.portBuffers[size_t(k)], room, meta.numBytes))
            continue;
        p.portBuffers[size_t(k)].addEvent(bytes, meta.numBytes, meta.samplePosition);
        if (isNoteOn(bytes, meta.numBytes) && portAt(p, k) != nullptr)
            ++sent;
    }
    if (sent > 0 && out.sentNotes != nullptr)
        out.sentNotes->fetch_add(sent, std::memory_order_relaxed);
}

void PortRouter::send(const PortOutput& out, double sampleRate) noexcept
{
    auto& p = *out.ports;
    for (int k = 0; k < numPortBuffers; ++k)
    {
        const auto& b = p.portBuffers[size_t(k)];
        auto* port = portAt(p, k);
        if (b.isEmpty() || port == nullptr || port->sendTimed(b, out.startMs, sampleRate))
            continue;
        // The port's queue is full: what ends a note tries again with the next block.
        for (const auto meta : b)
            if (endsSomething(meta.data, meta.numBytes) && !addKept(p.carryBuffers[size_t(k)], meta.data, meta.numBytes))
                break;
    }
}
} // namespace talvek
