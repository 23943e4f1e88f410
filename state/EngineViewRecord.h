#pragma once
// Everything the engine view is built from, as plain values in fixed-size arrays. The processor
// fills the engine half under its engine lock without allocating (a copy, nothing more) and the
// rest from atomics afterwards; the view builder (state/EngineView.h) turns a record into the
// page's object. A test can fill a record of its own.

#include "engine/BeatTypes.h"
#include "engine/Engine.h"
#include "engine/Lfo.h"
#include "engine/PatternDna.h"

#include <array>
#include <cstdint>

namespace talvek
{
// One undo record as the history shows it: its pattern inputs, with the knobs it is drawn with
// already chosen (its own when it kept them, else the knobs of the moment).
struct ViewHistoryEntry
{
    uint32_t seed = 0;
    Latents lat {};
    Overrides ovr {};
    Knobs knobs = defaultKnobs;
    int32_t what = whatRegen;
};

// The engine's side, copied in one hold of the engine lock.
struct ViewEngineCopy
{
    Knobs knobs = defaultKnobs; // as the knob reader gives them
    Knobs perf = defaultKnobs;  // the played knobs: the performance macros over knobs
    bool withAcid2 = false;     // the second acid line counts in the distance
    uint32_t seed = 0;
    bool lock = false;
    Latents lat {}, home {};
    Overrides ovr {}, homeOvr {};
    int32_t active = -1, pendingSlot = -1, chainPos = -1;
    int32_t undoCount = 0, undoHead = 0;
    // The history: its key (undoCount × 64 + undoHead), and the first undoCount records newest
    // first, copied only when the key differs from the one the last view was built with (the
    // builder then keeps its list).
    int32_t historyKey = 0;
    std::array<ViewHistoryEntry, undoCapacity> history {};
    // Morph progress inputs.
    bool morphing = false;
    int64_t loops = 0, morphStart = 0;
    int32_t morphBars = 1;
    int32_t step = -1; // the played acid step, read with the rest so the morph is consistent
    // The pending action.
    int32_t pendingKind = pendingNone, pendingLayer = layerAll, pendingRoot = -1;
    std::array<bool, numSlots> slots {};
    std::array<int8_t, chainCapacity> chain {};
    int32_t chainLen = 0;
    std::array<int32_t, numSteps> gen {};
    int32_t rootSeqPos = -1;
};

// The drum machine as the view shows it, read without the engine lock.
struct ViewBeat
{
    std::array<std::array<int32_t, beatLaneSteps>, numBeatLanes> grid {}; // 0..100
    std::array<std::array<int32_t, beatLaneSteps>, numBeatLanes> edits {};
    int32_t step = -1;
    std::array<int32_t, numBeatLanes> len {}; // 1..16
    std::array<int32_t, numBeatLanes> pos {};
    std::array<int32_t, numBeatCells> cond {}, rat {};
    int32_t mute = 0, hold = 0, drift = 0, moved = 0;
    bool throwHeld = false;
};

struct EngineViewRecord
{
    bool statsOn = true;
    ViewEngineCopy engine;
    uint32_t sentNotes = 0;  // the port sent-notes counter as it is now
    uint32_t nowMs = 0;      // the millisecond counter (it wraps)
    std::array<float, numLfoTargets> lfo {};
    double lfoPosition = 0.0; // in loops
    std::array<int32_t, 8> rootSeq { -1, -1, -1, -1, -1, -1, -1, -1 };
    bool playing = false, armed = false;
    int32_t step = -1, dubStep = -1;
    ViewBeat beat;
    double bpm = 126.0;
    bool standalone = false;
    bool clockRunning = false;
};
} // namespace talvek
