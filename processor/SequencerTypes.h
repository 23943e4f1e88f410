#pragma once
// Plain records of the sequencer half of block processing: the note-out queue that step
// playback and the drum sink fill and the MIDI output drains, the LFO timeline of one block, and
// the state of the controller and clock output. Fixed-size arrays only, no JUCE, no
// allocation: everything here lives on the audio thread.

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>

namespace talvek
{
// Step indices turn negative under a host pre-roll, so every division and modulo of one rounds
// toward minus infinity and gives a non-negative remainder.
constexpr int64_t floorDiv(int64_t a, int64_t b) noexcept
{
    const int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

constexpr int64_t floorMod(int64_t a, int64_t b) noexcept
{
    const int64_t r = a % b;
    return r < 0 ? r + (b < 0 ? -b : b) : r;
}

// One timed MIDI event of the program's own lines.
struct NoteOutEvent
{
    int64_t time = 0;    // absolute sample time, same clock as the block's sample position
    uint8_t channel = 1; // 1..16 (0 counts as 1, above 16 as 16)
    uint8_t number = 0;  // note or controller number
    uint8_t value = 0;   // velocity or controller value; 0 = note-off
    uint8_t isCC = 0;    // 0 note, 1 controller
};

// Fixed source channels of the program's lines.
enum SourceChannel : int
{
    chanAcid = 1,
    chanChords = 2,
    chanSub = 3,
    chanPad = 5,
    chanAcid2 = 6,
    chanDrums = 10
};

// Unsorted; writers append and a full queue drops the new event.
struct NoteOutQueue
{
    static constexpr int capacity = 512;
    std::array<NoteOutEvent, capacity> items {};
    int count = 0;

    bool push(const NoteOutEvent& e) noexcept
    {
        if (count >= capacity)
            return false;
        items[size_t(count++)] = e;
        return true;
    }
    bool note(int64_t time, int channel, int number, int velocity) noexcept
    {
        return push({ time, uint8_t(channel), uint8_t(number & 0x7F), uint8_t(velocity < 0 ? 0 : velocity), 0 });
    }
    bool controller(int64_t time, int channel, int number, int value) noexcept
    {
        return push({ time, uint8_t(channel), uint8_t(number & 0x7F), uint8_t(value & 0x7F), 1 });
    }
    // A retriggered note must end before it starts again: every queued note-off of the same
    // channel and note later than time moves back to time. Offs from a queued note-on later
    // still (a swung note of an earlier step) belong to that note and stay.
    void pullNoteOffs(int channel, int number, int64_t time) noexcept
    {
        auto sameKey = [&](const NoteOutEvent& e) {
            return e.isCC == 0 && e.channel == channel && e.number == number;
        };
        int64_t laterOn = INT64_MAX;
        for (int i = 0; i < count; ++i)
            if (const auto& e = items[size_t(i)]; sameKey(e) && e.value != 0 && e.time > time)
                laterOn = std::min(laterOn, e.time);
        for (int i = 0; i < count; ++i)
        {
            auto& e = items[size_t(i)];
            if (sameKey(e) && e.value == 0 && e.time > time && e.time <= laterOn)
                e.time = time;
        }
    }
    // Everything still to start is forgotten; whatever ends a note or a controller moves to
    // time. A note-on forgotten here takes one note-off of its channel and note with it, so no
    // note-off is left for a note that never started.
    void releaseAt(int64_t time) noexcept
    {
        std::array<uint16_t, 16 * 128> dropped {};
        auto key = [](const NoteOutEvent& e) { return size_t(((e.channel - 1) & 15) * 128 + (e.number & 0x7F)); };
        for (int i = 0; i < count; ++i)
            if (const auto& e = items[size_t(i)]; e.isCC == 0 && e.value != 0)
                ++dropped[key(e)];
        int kept = 0;
        for (int i = 0; i < count; ++i)
        {
            NoteOutEvent e = items[size_t(i)];
            if (e.value != 0)
                continue;
            if (e.isCC == 0 && dropped[key(e)] > 0)
            {
                --dropped[key(e)];
                continue;
            }
            e.time = time;
            items[size_t(kept++)] = e;
        }
        count = kept;
    }
    void clear() noexcept { count = 0; }
};

// One step of the current block as the controller output sees the LFOs.
struct LfoTimelineEntry
{
    int64_t time = 0;             // absolute sample time of the step
    double phase = 0.0;           // LFO position in loops at that step
    double samplesPerStep = 1.0;
    int32_t stepsPerBar = 0;      // pattern length; 0 = no LFO (stopped)
};

struct LfoTimeline
{
    static constexpr int capacity = 64;
    std::array<LfoTimelineEntry, capacity> items {};
    int count = 0;
    LfoTimelineEntry carried {}; // in force before the block's first step

    void push(const LfoTimelineEntry& e) noexcept
    {
        if (count < capacity)
            items[size_t(count++)] = e;
    }
    // The last entry at or before t, else the carried one.
    const LfoTimelineEntry& at(int64_t t) const noexcept
    {
        for (int i = count; i-- > 0;)
            if (items[size_t(i)].time <= t)
                return items[size_t(i)];
        return carried;
    }
    // End of the block: the last step is carried into the next one (nothing while stopped).
    void endBlock(bool running) noexcept
    {
        if (!running)
            carried = {};
        else if (count > 0)
            carried = items[size_t(count - 1)];
        count = 0;
    }
};

// Controller output: the last value sent per controller (channel x 65536 + number x 256 +
// value; -1 nothing) and the time of the next 100 Hz evaluation.
struct ControllerOutput
{
    std::array<int32_t, 6> sent { -1, -1, -1, -1, -1, -1 };
    int64_t nextTime = 0;
};

// MIDI clock output: phase of the next tick from the block start, and whether a Start went out
// without a Stop since.
struct ClockOutput
{
    double phase = 0.0;
    bool running = false;
};
} // namespace talvek
