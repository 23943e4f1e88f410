#pragma once
// The eight-lane drum machine that runs beside the pattern generator. Each lane has its own DNA:
// a 32-bit seed whose mulberry32 draws give one threshold per step, so a lane's density adds
// extra hits in a fixed order. On top sit seven factory grids, per-step hand edits, play
// conditions and ratchets, per-lane lengths (polymeter), mutes, momentary holds and a per-lane
// drift that slowly moves the thresholds.
//
// Threads: the live fields (mute .. rat) are sequentially consistent atomics, written by the
// message thread (page actions) and the audio thread (Launchpad, slot loading) without the engine
// lock, one element at a time. Everything below them (settings, generator state, lock copy,
// trigger list) and step() belong to the audio thread. Nothing here allocates or locks.

#include "engine/BeatTypes.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace talvek::mod
{
// Where the drum machine sends its MIDI notes; velocity 0 is a note-off.
class NoteSink
{
public:
    virtual ~NoteSink() = default;
    virtual void note(int64_t time, int channel, int note, int velocity) = 0;
};

constexpr int numBeatPresets = 7;
constexpr int beatChannel = 10;

// Factory grids by preset (Four, Rolling, Half, Broken, Dub, Hypno, Psy) and lane: 16 characters,
// 'x' hit, 'g' ghost, '.' nothing.
extern const char* const beatPresets[numBeatPresets][numBeatLanes];
extern const char* const beatPresetNames[numBeatPresets];
// Weight of a density-driven extra hit by lane and step.
extern const double beatWeights[numBeatLanes][beatLaneSteps];
// Velocity of an extra hit by lane; -1: 1.0 or 0.45 by its weight.
extern const double beatExtraVel[numBeatLanes];

constexpr double beatGhost = 0.45;

// What a cell shows and plays at most: the edit (0 off, 1 hit, 2 ghost) when there is one, else
// the factory grid, else a weighted extra hit when density × weight exceeds the threshold.
double beatGridValue(int lane, int step, int edit, double threshold, int pattern, double density) noexcept;

// Performance state the drum step takes from its caller each step.
struct BeatStepInput
{
    bool fillDown = false;  // Fill pad held
    bool breakDown = false; // Break pad held: no hits this step
    double energy = 0.0;    // -1..1; above 0.3 adds off-beat hats, above 0.5 a pickup kick
};

class Beat
{
public:
    // General MIDI drum notes by BeatLane, sent on channel 10.
    static constexpr int notes[numBeatLanes] = { 36, 42, 46, 37, 38, 45, 51, 70 };

    static constexpr uint32_t defaultSeed(int lane) noexcept
    {
        return 0x9E3779B9u * uint32_t(lane + 1);
    }
    // Threshold of a step before any drift: the (step + 1)-th mulberry32 draw from the seed.
    static float homeThreshold(uint32_t seed, int step) noexcept;

    Beat() noexcept;
    Beat(const Beat&) = delete;
    Beat& operator=(const Beat&) = delete;

    // Everything back to the state of a new module (live fields, settings, step state).
    void reset() noexcept;

    // Lane 0..7: its 16 steps lose edits, conditions and ratchets; lane < 0: all lanes.
    void clearEdits(int lane) noexcept;
    // Lane 0..7: new seed, and its thresholds return to the seed's home values.
    void setSeed(int lane, uint32_t seed) noexcept;

    // Grid value from the live edit and threshold with the given preset and density (for
    // readers off the audio thread, which take them from the parameters).
    double gridValue(int lane, int step, int pattern, double density) const noexcept;
    // Same with the preset and density of the current settings (audio thread).
    double gridValue(int lane, int step) const noexcept;

    // One sixteenth: drift at bar starts, then every lane's hit with conditions and ratchets.
    // time is the absolute sample of the step, globalStep counts sixteenths since the start.
    void step(int64_t time, double samplesPerStep, int64_t globalStep, const BeatStepInput& in,
              NoteSink& sink) noexcept;

    // The lane data of a slot record (seeds, lengths, thresholds, edits, conditions, ratchets),
    // clamped to the ranges the module uses. Pattern, densities and the filled flag are the
    // caller's, who takes them from the parameters.
    void saveLanes(BeatSlot& slot) const noexcept;
    void loadLanes(const BeatSlot& slot) noexcept;

    // xorshift32 (13, 17, 5) for conditions and drift; returns the new state.
    uint32_t nextRandom() noexcept;

    // Live state.
    std::atomic<int32_t> mute { 0 };  // bit k: lane k muted
    std::atomic<int32_t> hold { 0 };  // bit k: lane k held silent for the moment
    std::atomic<int32_t> drift { 0 }; // bit k: lane k drifts
    std::atomic<int32_t> moved { 0 }; // drift events so far; the view redraws when it changes
    std::array<std::atomic<int32_t>, numBeatLanes> len;   // steps 1..16
    std::array<std::atomic<uint32_t>, numBeatLanes> seeds;
    using Cells = std::array<std::array<std::atomic<int32_t>, beatLaneSteps>, numBeatLanes>;
    Cells edits; // -1 none, 0 off, 1 hit, 2 ghost
    std::array<std::array<std::atomic<float>, beatLaneSteps>, numBeatLanes> lat; // thresholds [0, 1)
    Cells cond;  // BeatCondition
    Cells rat;   // ratchet count 1..4

    // Audio thread.
    BeatSettings settings;
    uint32_t rngState = initialRandom;
    bool locked = false; // copy of the engine's lock flag: a locked pattern does not drift
    BeatTriggers triggers;

    static constexpr uint32_t initialRandom = 0x6C8E9CF5u;

private:
    double nextUnit() noexcept; // next xorshift draw in [0, 1)
    void driftLanes() noexcept;
};
} // namespace talvek::mod
