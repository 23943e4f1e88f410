#pragma once
// One block of MIDI clock output: Start once when the clock begins, a tick every 1/24 quarter
// note, Stop once when it ends, and in clock-thru mode the incoming clock forwarded instead.
// Audio thread; the buffer is the caller's, sized ahead.

#include <juce_audio_basics/juce_audio_basics.h>

#include "processor/SequencerTypes.h"

#include <cmath>

namespace talvek
{
struct ClockBlock
{
    int numSamples = 0;
    double sampleRate = 44100.0;
    double bpm = 120.0;
    int mode = 0;         // clock mode: 2 clock out, 3 clock in + thru
    bool running = false; // the transport
};

// Fills buf for the block and hands it to send, which returns false when it did not go out
// (no port, or its lock busy). A Start or Stop counts as sent only when it went out, so one that
// could not be sent is sent with the next block that can.
template <typename Send>
void runClockOutput(ClockOutput& st, juce::MidiBuffer& buf, const juce::MidiBuffer& thru, const ClockBlock& b,
                    Send&& send)
{
    buf.clear();
    if (b.mode == 3)
        for (const auto meta : thru)
            if (meta.samplePosition >= 0 && meta.samplePosition < b.numSamples)
                buf.addEvent(meta.data, meta.numBytes, meta.samplePosition);
    const bool clockRuns = b.mode == 2 && b.running;
    if (clockRuns)
    {
        const double tick = b.sampleRate * 60.0 / b.bpm / 24.0;
        if (!st.running)
            buf.addEvent(juce::MidiMessage::midiStart(), 0);
        while (st.phase < double(b.numSamples))
        {
            buf.addEvent(juce::MidiMessage::midiClock(), int(st.phase));
            // The sum of ticks drifts by rounding: three ticks of 2666.67 samples would land on
            // 7999.99.. and go out a sample early. A tick that falls on a whole sample stays there.
            st.phase += tick;
            if (const double whole = std::round(st.phase); std::abs(st.phase - whole) < 1e-6)
                st.phase = whole;
        }
        st.phase -= double(b.numSamples);
    }
    else if (st.running)
        buf.addEvent(juce::MidiMessage::midiStop(), 0);

    if (!buf.isEmpty() && !send(buf))
        return;
    st.running = clockRuns;
}
} // namespace talvek
