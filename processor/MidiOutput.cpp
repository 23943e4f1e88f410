// The block's MIDI output, after step scheduling: MIDI clock, the note-out queue turned into
// MIDI, the host output with the voice channel mapping, and the six performance controllers at
// 100 Hz. Audio thread; the MIDI buffers are sized by prepare.
#include "processor/MidiOutput.h"

#include "processor/ClockOut.h"
#include "processor/VoiceChannelMap.h"

#include "engine/Maths.h"

#include <algorithm>
#include <cmath>

namespace
{
int channelIndex(int channel) noexcept
{
    return std::clamp(channel, 1, 16) - 1;
}

// The copy of m that leaves on the user's voice channels: source channels 1, 2, 3 and 6 map to
// the four voice channels; every other message is unchanged. Each output gets its own copy, so
// no message is ever mapped twice.
juce::MidiMessage voiceMapped(const juce::MidiMessage& m, const talvek::VoiceChannels& voiceChannels)
{
    juce::MidiMessage copy(m);
    if (copy.getRawDataSize() < 1 || copy.getRawData()[0] >= 0xF0)
        return copy;
    if (const int voice = talvek::voiceOfChannel(copy.getChannel()); voice >= 0)
        copy.setChannel(std::clamp(int(voiceChannels[size_t(voice)]), 1, 16));
    return copy;
}

bool passesToHost(const juce::uint8* data, int numBytes, talvek::HostNotes mode) noexcept
{
    if (mode == talvek::HostNotes::all)
        return true;
    if (mode == talvek::HostNotes::none || numBytes < 3)
        return false;
    const int status = data[0] & 0xF0;
    return status == 0x80 || (status == 0x90 && data[2] == 0);
}
} // namespace

namespace talvek
{
void MidiOutput::prepare(int blockSize, HardwarePorts* ports)
{
    // Room for a busy block of short messages (3 bytes and a header each) without growing.
    const size_t bytes = size_t(std::max(blockSize, 512)) * 16 + 8192;
    for (auto* b : { &noteBuffer, &ccBuffer, &clockBuffer, &thruBuffer })
    {
        b->clear();
        b->ensureSize(bytes);
    }
    if (ports != nullptr)
        portRouter.prepare(*ports, bytes);
}

void MidiOutput::writeBlock(juce::MidiBuffer& out, const MidiBlock& block, const VoiceChannels& voiceChannels,
                            const ControllerFrame* cc, const LfoTimeline& timeline)
{
    const int numSamples = block.numSamples;
    // MIDI clock output (standalone), to the main port. A block without it (the port lock busy,
    // no main port) still moves the clock on, so the ticks stay on their grid.
    if (block.standalone && (block.clockMode >= 2 || clockOut.running))
    {
        const ClockBlock clock { numSamples, block.sampleRate, block.bpm, block.clockMode, block.running };
        runClockOutput(clockOut, clockBuffer, thruBuffer, clock, [&block](const juce::MidiBuffer& b) {
            return block.ports != nullptr && block.ports->ports != nullptr
                   && sendClockToMainPort(*block.ports->ports, b, block.ports->startMs, block.sampleRate);
        });
    }

    noteQueueToBuffer(block.samplePos, numSamples);
    for (const auto meta : noteBuffer)
        if (passesToHost(meta.data, meta.numBytes, block.hostNotes))
            out.addEvent(voiceMapped(meta.getMessage(), voiceChannels), meta.samplePosition);

    controllerOutput(block, cc, timeline);
    for (const auto meta : ccBuffer)
        if (meta.samplePosition >= 0 && meta.samplePosition < numSamples)
            out.addEvent(meta.data, meta.numBytes, meta.samplePosition);

    if (block.standalone && block.ports != nullptr)
        portRouter.route(*block.ports, noteBuffer, ccBuffer, numSamples, block.sampleRate, voiceChannels);
}

void MidiOutput::endAllNotes(juce::MidiBuffer& out, int64_t samplePos, int numSamples,
                             const VoiceChannels& voiceChannels)
{
    noteQueueToBuffer(samplePos, numSamples);
    noteOut.count = 0;
    for (int i = 0; i < int(notesSounding.size()); ++i)
    {
        if (!notesSounding[size_t(i)])
            continue;
        const juce::uint8 off[3] = { juce::uint8(0x80 + i / 128), juce::uint8(i % 128), 0 };
        noteBuffer.addEvent(off, 3, numSamples - 1);
        notesSounding[size_t(i)] = false;
    }
    for (const auto meta : noteBuffer)
        out.addEvent(voiceMapped(meta.getMessage(), voiceChannels), meta.samplePosition);
}

bool MidiOutput::isSounding(int channel, int note) const noexcept
{
    if (channel < 1 || channel > 16 || note < 0 || note > 127)
        return false;
    return notesSounding[size_t((channel - 1) * 128 + note)];
}

void MidiOutput::noteQueueToBuffer(int64_t samplePos, int numSamples)
{
    noteBuffer.clear();
    const int64_t blockEnd = samplePos + numSamples;
    auto position = [&](juce::int64 time) {
        return int(std::clamp<juce::int64>(time - samplePos, 0, numSamples - 1)); // late events first
    };
    // Note-offs first, then note-ons, then controllers at any one position: a MIDI buffer keeps
    // insertion order there, so a retriggered note ends before it starts again.
    auto rank = [](const NoteOutEvent& e) { return e.value == 0 ? 0 : (e.isCC == 0 ? 1 : 2); };
    std::array<juce::int16, NoteOutQueue::capacity> due;
    int numDue = 0;
    for (int i = 0; i < noteOut.count; ++i)
    {
        const auto& e = noteOut.items[size_t(i)];
        if (e.time >= blockEnd)
            continue;
        // Stable insertion by (position, rank): the queue's order is kept within each.
        const int pos = position(e.time), r = rank(e);
        int j = numDue++;
        for (; j > 0; --j)
        {
            const auto& prev = noteOut.items[size_t(due[size_t(j - 1)])];
            const int pp = position(prev.time), pr = rank(prev);
            if (pp < pos || (pp == pos && pr <= r))
                break;
            due[size_t(j)] = due[size_t(j - 1)];
        }
        due[size_t(j)] = juce::int16(i);
    }

    // What goes out keeps every note's on and off paired, whatever the queue holds: a note-off
    // for a note that is not sounding is dropped, a note-on for one that is ends it first.
    for (int k = 0; k < numDue; ++k)
    {
        const auto& e = noteOut.items[size_t(due[size_t(k)])];
        const int ch = channelIndex(e.channel);
        const int pos = position(e.time);
        const auto number = juce::uint8(e.number & 0x7F);
        if (e.isCC != 0)
        {
            const juce::uint8 bytes[3] = { juce::uint8(0xB0 + ch), number, juce::uint8(e.value & 0x7F) };
            noteBuffer.addEvent(bytes, 3, pos);
            continue;
        }
        bool& sounding = notesSounding[size_t(ch * 128 + number)];
        const juce::uint8 off[3] = { juce::uint8(0x80 + ch), number, 0 };
        if (e.value == 0)
        {
            if (sounding)
                noteBuffer.addEvent(off, 3, pos);
            sounding = false;
            continue;
        }
        if (sounding)
            noteBuffer.addEvent(off, 3, pos);
        const juce::uint8 on[3] = { juce::uint8(0x90 + ch), number, juce::uint8(std::min<int>(e.value, 127)) };
        noteBuffer.addEvent(on, 3, pos);
        sounding = true;
    }

    int kept = 0;
    for (int i = 0; i < noteOut.count; ++i)
        if (noteOut.items[size_t(i)].time >= blockEnd)
            noteOut.items[size_t(kept++)] = noteOut.items[size_t(i)];
    noteOut.count = kept;
}

void MidiOutput::controllerOutput(const MidiBlock& block, const ControllerFrame* cc, const LfoTimeline& timeline)
{
    ccBuffer.clear();
    const int64_t samplePos = block.samplePos;
    const int64_t blockEnd = samplePos + block.numSamples;
    if (cc == nullptr)
    {
        ccOut.sent.fill(-1);
        ccOut.nextTime = blockEnd;
        return;
    }
    const int64_t interval = std::max<int64_t>(int64_t(std::ceil(block.sampleRate / 100.0)), 1);
    int64_t t = std::max<int64_t>(samplePos, ccOut.nextTime);
    if (t >= blockEnd)
        return;

    const auto& sets = cc->lfos;
    const int channel = cc->channel;
    Knobs k = cc->knobs;
    if (cc->sway > 0.0)
    {
        // The same slow wobble the played pattern gets.
        const double sway = cc->sway, u = cc->unlockedLoops;
        constexpr double twoPi = 6.283185307179586;
        k[kDensity] = std::clamp(k[kDensity] + sway * 0.18 * std::sin(twoPi * u / 24.0), 0.0, 1.0);
        k[kColor] = std::clamp(k[kColor] + sway * 0.25 * std::sin(twoPi * u / 40.0 + 1.3), 0.0, 1.0);
    }

    for (; t < blockEnd; t += interval)
    {
        const auto& entry = timeline.at(t);
        const bool lfoActive = entry.stepsPerBar >= 1 && block.running;
        double phase = 0.0;
        if (lfoActive)
            phase = entry.phase
                    + std::min(double(t - entry.time) / std::max(entry.samplesPerStep, 1e-9), 1.0)
                          / double(entry.stepsPerBar);
        LfoOffsets offs {};
        double raw[2] = { 0.0, 0.0 };
        if (lfoActive)
        {
            offs = lfoOffsets(sets[0], sets[1], phase);
            for (int j = 0; j < 2; ++j)
                raw[j] = lfoValue(sets[size_t(j)], phase, j) * sets[size_t(j)].depth;
        }

        auto unit = [](double v) { return int(std::lround(clamp01(v) * 127.0)); };
        auto lfoCc = [](double v) { return int(std::clamp<long>(std::lround(v * 63.5 + 64.0), 0, 127)); };
        const int values[6] = {
            lfoCc(raw[0]),
            lfoCc(raw[1]),
            unit(k[kDensity]),
            unit(k[kColor]),
            unit(cc->cutoff + offs[lfoCutoff]),
            unit(cc->reso + offs[lfoReso]),
        };
        for (size_t c = 0; c < 6; ++c)
        {
            const int number = cc->numbers[c];
            const int code = channel * 65536 + number * 256 + values[c];
            if (code == ccOut.sent[c])
                continue;
            ccOut.sent[c] = code;
            ccBuffer.addEvent(juce::MidiMessage::controllerEvent(channel, number, values[c]), int(t - samplePos));
        }
    }
    ccOut.nextTime = t;
}
} // namespace talvek
