#pragma once
// MIDI learn between three hands: the page arms a target (message thread), the audio thread
// captures the first controller or note that arrives for it, and the processor's timer writes
// the binding into the map. The words they share change only by exchange and
// compare-and-exchange, so a capture on the audio thread and a timeout on the timer can never
// both complete one learn: each must first take learnTarget from the armed target to -1.
//
// Outside a learn the same pass decides what a bound message does; the processor carries it
// out (midi/LearnHandshake.cpp has the rules, processor/LearnInput.cpp the glue).

#include "midi/LearnValues.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace talvek
{
// One controller or note as the learn pass sees it.
struct LearnMessage
{
    int key = 0;          // map key
    int value = 0;        // controller value, or the velocity (0 for a note-off)
    bool isController = false;
    bool noteOn = false;  // a note with velocity above 0
};

// What the message asks the processor to do.
struct LearnOutcome
{
    enum What
    {
        nothing,
        unmapped,  // no binding and no learn: a note-on here is root input
        holdThrow, // a throw target: held := pressed (only on a press or a release)
        apply      // applyMapped(target, kind, isController, value, pressed)
    };
    What what = nothing;
    int target = -1;
    int kind = kindAbsolute;
    bool pressed = false; // a note-on, or a controller crossing 64 upwards
};

class LearnHandshake
{
public:
    using MapEntries = std::array<std::atomic<int32_t>, mapKeys>;

    LearnHandshake() noexcept { lastControllerValue.fill(0); }

    // Message thread: arms a target code (-1 disarms). A result or candidate of an earlier learn
    // is dropped, so it cannot complete this one.
    void arm(int target) noexcept;

    // Audio thread: press detection, then the learn capture or the bound action. nowMs is the
    // processor's millisecond clock, taken when the message starts a candidate.
    LearnOutcome take(const LearnMessage& m, const MapEntries& midiMap, uint32_t nowMs) noexcept;

    // Message thread, each timer tick: a candidate that waited candidateWaitMs without its second
    // value is learned as absolute. True when that completed the learn.
    bool expire(uint32_t nowMs) noexcept;
    // Message thread: the completed learn's result word, taken (-1 none).
    int32_t takeResult() noexcept { return learnResult.exchange(-1); }

    // The shared words: the armed target (-1 idle), the result for the timer (-1 none), the
    // controller waiting for its second value (-1 none) and when it came.
    std::atomic<int32_t> learnTarget { -1 }, learnResult { -1 }, learnCandidate { -1 };
    std::atomic<uint32_t> learnCandidateTime { 0 };

private:
    // Takes learnTarget from t to -1 and posts the result: false when the learn was already
    // complete or the target changed meanwhile.
    bool commit(int t, int kind, int key) noexcept;
    LearnOutcome learnController(int t, const LearnMessage& m, bool pressed, uint32_t nowMs) noexcept;

    std::array<uint8_t, mapKeys> lastControllerValue {}; // audio thread only
};
} // namespace talvek
