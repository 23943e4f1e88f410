#pragma once
// What the Launchpad's LEDs show, taken once per frame from the instrument: the played pattern,
// the engine's pending action and slots, the transport, the parameters the buttons stand for and
// the drum lane in view. The processor fills it (with the engine lock held for the engine's
// part); the LED rules read nothing else, so they are plain code a test can feed directly.
// Parameters are the pending value while one waits for the host, else the current one, so a
// change shows before the host has it. Fields carry the names of the members they come from.

#include "engine/Engine.h"
#include "engine/Pattern.h"

#include <array>
#include <cstdint>

namespace talvek::lp
{
struct LaunchpadShown
{
    // The engine: the pattern as it plays (computePattern of the current latents and overrides
    // with the performance knobs), the knob reader's values and the engine's own state.
    Pattern pattern {};
    Overrides ovr {}; // the step conditions (cond, condDub)
    Knobs knobs = defaultKnobs;
    bool lock = false;
    int32_t active = -1;
    int32_t pendingSlot = -1;
    int32_t pendingKind = pendingNone;
    int32_t pendingLayer = layerAll;
    std::array<bool, numSlots> slotUsed {};
    bool atHome = true; // latents, knobs and overrides all equal home

    // Transport.
    bool running = false;
    bool publishedRunning = false;
    int32_t publishedStep = -1, publishedDubStep = -1;
    int64_t publishedBeatStep = 0; // the drum step counter
    bool playRequest = false;

    // Root input and the root sequence.
    int32_t pendingRoot = -1;
    std::array<int32_t, 8> rootSeq { -1, -1, -1, -1, -1, -1, -1, -1 };

    // Parameters that are not knobs, as plain values.
    int32_t trigger = 0;
    double xfade = 0.0;
    int32_t xfA = 0, xfB = 0; // 0 none, else slot 1..8
    bool rootSeqOn = false, chainOn = false;
    bool acidOn = true, dubOn = true, bassOn = true, acid2On = false;
    // The fader pages' parameters, normalised; a parameter the layout lacks reads 0.
    std::array<std::array<float, 8>, 3> faders {};

    // Performance.
    bool acid2Enabled = false;
    std::array<bool, 6> momentary {}; // the pads in force: Fill, Break, Repeat, Half, Echo, Filter
    bool throwAcidHeld = false, throwDubHeld = false;

    // The drum lane in the beat-lane view (the input state's selected lane): its length, each
    // step's strength (0 silent, 0.45 ghost, 1 hit, as the drum step rule gives it), and every
    // lane's mute and hold bits.
    int32_t beatLength = 16;
    std::array<double, 16> beatStrength {};
    int32_t mute = 0, hold = 0;
};

// The engine's part of the snapshot from an engine record (caller holds the engine lock); the
// pattern is left to the caller, who computes it once per frame.
void captureEngine(LaunchpadShown& shown, const Engine& engine, const Knobs& knobs) noexcept;
} // namespace talvek::lp
