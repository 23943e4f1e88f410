// The block's MIDI output, after step scheduling: MIDI clock, the note-out queue turned into
// MIDI, the host output with the voice channel mapping, and the six performance controllers at
// 100 Hz. Audio thread; the MIDI buffers are sized by prepareMidi.
#include "processor/ClockOut.h"
#include "processor/TalvekProcessor.h"

#include "engine/Maths.h"
#include "engine/PerfMacros.h"

#include <algorithm>
#include <cmath>

namespace
{
using talvek::paramValue;

int channelIndex(int channel) noexcept
{
    return std::clamp(channel, 1, 16) - 1;
}

// The copy of m that leaves on the user's voice channels: source channels 1, 2, 3 and 6 map to
// the four voice channels; every other message is unchanged. Each output gets its own copy, so
// no message is ever mapped twice.
juce::MidiMessage voiceMapped(const juce::MidiMessage& m, const std::array<juce::int32, 4>& voiceChannels)
{
    juce::MidiMessage copy(m);
    if (copy.getRawDataSize() < 1 || copy.getRawData()[0] >= 0xF0)
        return copy;
    int voice = -1;
    switch (copy.getChannel())
    {
    case 1: voice = 0; break;
    case 2: voice = 1; break;
    case 3: voice = 2; break;
    case 6: voice = 3; break;
    default: break;
    }
    if (voice >= 0)
        copy.setChannel(std::clamp(int(voiceChannels[size_t(voice)]), 1, 16));
    return copy;
}
} // namespace

void TalvekProcessor::writeMidiOutput(juce::MidiBuffer& out, int numSamples, double bpm, int clockMode)
{
    // MIDI clock output (standalone). The clock port and its lock arrive with the hardware
    // ports; until then nothing goes out, so no Start or Stop is counted as sent.
    if (isStandalone && (clockMode >= 2 || clockOut.running))
    {
        const talvek::ClockBlock block { numSamples, sampleRate, bpm, clockMode, running };
        talvek::runClockOutput(clockOut, clockBuffer, thruBuffer, block,
                               [](const juce::MidiBuffer&) { return false; });
    }

    // Note-out queue.
    noteQueueToBuffer(numSamples);

    // Host output. The Launchpad LEDs may take it over once the Launchpad exists.
    const bool hostOutputTaken = false;
    for (const auto meta : noteBuffer)
        out.addEvent(voiceMapped(meta.getMessage(), portSettings.voiceChannels), meta.samplePosition);

    // Controllers; then the block's LFO steps are done with, whether or not any were sent.
    controllerOutput(numSamples, talvek::load(cache.ccParams[0]) >= 0.5f && !hostOutputTaken);
    lfoTimeline.endBlock(running);
    for (const auto meta : ccBuffer)
        if (meta.samplePosition >= 0 && meta.samplePosition < numSamples)
            out.addEvent(meta.data, meta.numBytes, meta.samplePosition);

    // Hardware port routing, the panic and the sends to the ports follow here once the
    // hardware ports exist (standalone mode, "portNotes" on).
}

void TalvekProcessor::processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    buffer.clear();
    midi.clear();
    const int n = buffer.getNumSamples();
    if (n <= 0 || bypassReleased)
        return;

    // While bypassed the processor is not run, so a note that is sounding now would never get
    // its note-off: end everything once, in the first bypassed block.
    const juce::SpinLock::ScopedLockType lock(engineLock);
    bypassReleased = true;
    releaseAll(samplePos);
    noteQueueToBuffer(n);
    noteOut.count = 0;
    for (int i = 0; i < int(notesSounding.size()); ++i)
    {
        if (!notesSounding[size_t(i)])
            continue;
        const juce::uint8 off[3] = { juce::uint8(0x80 + i / 128), juce::uint8(i % 128), 0 };
        noteBuffer.addEvent(off, 3, n - 1);
        notesSounding[size_t(i)] = false;
    }
    for (const auto meta : noteBuffer)
        midi.addEvent(voiceMapped(meta.getMessage(), portSettings.voiceChannels), meta.samplePosition);
}

void TalvekProcessor::noteQueueToBuffer(int numSamples)
{
    noteBuffer.clear();
    const juce::int64 blockEnd = samplePos + numSamples;
    auto position = [&](juce::int64 time) {
        return int(std::clamp<juce::int64>(time - samplePos, 0, numSamples - 1)); // late events first
    };
    // Note-offs first, then note-ons, then controllers at any one position: a MIDI buffer keeps
    // insertion order there, so a retriggered note ends before it starts again.
    auto rank = [](const talvek::NoteOutEvent& e) { return e.value == 0 ? 0 : (e.isCC == 0 ? 1 : 2); };
    std::array<juce::int16, talvek::NoteOutQueue::capacity> due;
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

void TalvekProcessor::controllerOutput(int numSamples, bool active)
{
    ccBuffer.clear();
    const juce::int64 blockEnd = samplePos + numSamples;
    if (!active)
    {
        ccOut.sent.fill(-1);
        ccOut.nextTime = blockEnd;
        return;
    }
    const juce::int64 interval = std::max<juce::int64>(juce::int64(std::ceil(sampleRate / 100.0)), 1);
    juce::int64 t = std::max<juce::int64>(samplePos, ccOut.nextTime);
    if (t >= blockEnd)
        return;

    std::array<talvek::LfoSet, 2> sets;
    LfoPoints points;
    lfoSets(sets, points);
    const auto& p = cache.ccParams;
    const int rawCh = int(paramValue(p[1]));
    const int channel = rawCh < 0 ? 1 : (rawCh < 15 ? rawCh + 1 : 16);
    int numbers[6];
    for (int k = 0; k < 6; ++k)
        numbers[k] = std::clamp(int(paramValue(p[size_t(2 + k)])), 0, 127);

    for (; t < blockEnd; t += interval)
    {
        const auto& entry = lfoTimeline.at(t);
        const bool lfoActive = entry.stepsPerBar >= 1 && running;
        double phase = 0.0;
        if (lfoActive)
            phase = entry.phase
                    + std::min(double(t - entry.time) / std::max(entry.samplesPerStep, 1e-9), 1.0)
                          / double(entry.stepsPerBar);
        talvek::LfoOffsets offs {};
        double raw[2] = { 0.0, 0.0 };
        if (lfoActive)
        {
            offs = talvek::lfoOffsets(sets[0], sets[1], phase);
            for (int k = 0; k < 2; ++k)
                raw[k] = talvek::lfoValue(sets[size_t(k)], phase, k) * sets[size_t(k)].depth;
        }

        talvek::Knobs k = readKnobs();
        const double sway = paramValue(cache.sway);
        if (sway > 0.0)
        {
            // The same slow wobble the played pattern gets.
            const double u = double(engine.unlockedLoops);
            constexpr double twoPi = 6.283185307179586;
            k[talvek::kDensity] = std::clamp(k[talvek::kDensity] + sway * 0.18 * std::sin(twoPi * u / 24.0), 0.0, 1.0);
            k[talvek::kColor] = std::clamp(k[talvek::kColor] + sway * 0.25 * std::sin(twoPi * u / 40.0 + 1.3), 0.0, 1.0);
        }
        auto unit = [](double v) { return int(std::lround(talvek::clamp01(v) * 127.0)); };
        auto lfoCc = [](double v) { return int(std::clamp<long>(std::lround(v * 63.5 + 64.0), 0, 127)); };
        const int values[6] = {
            lfoCc(raw[0]),
            lfoCc(raw[1]),
            unit(k[talvek::kDensity]),
            unit(k[talvek::kColor]),
            unit(paramValue(cache.cutoff) + offs[talvek::lfoCutoff]),
            unit(paramValue(cache.reso) + offs[talvek::lfoReso]),
        };
        for (size_t c = 0; c < 6; ++c)
        {
            const int code = channel * 65536 + numbers[c] * 256 + values[c];
            if (code == ccOut.sent[c])
                continue;
            ccOut.sent[c] = code;
            ccBuffer.addEvent(juce::MidiMessage::controllerEvent(channel, numbers[c], values[c]), int(t - samplePos));
        }
    }
    ccOut.nextTime = t;
}
