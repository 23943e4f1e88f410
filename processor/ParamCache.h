#pragma once
// Cached pointers to the parameters' denormalised values (a choice as its index, a switch as 0
// or 1). Readers load the pointed-to atomic each time they need it; nothing listens for changes.

#include <juce_audio_processors/juce_audio_processors.h>

#include "engine/PatternDna.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace talvek
{
using ParamPtr = std::atomic<float>*;

struct ParamCache
{
    ParamPtr knobParams[numKnobs] {};

    // Row 1, after the knobs.
    ParamPtr swing {}, drift {}, every {}, gravity {}, acidOn {}, dubOn {}, dubDecay {};
    // Row 2.
    ParamPtr cutoff {}, reso {}, envmod {}, decay {}, drive {}, acidLevel {}, wave {}, dubCutoff {},
        dubLevel {}, dly {}, fb {}, tone {}, acidSend {}, dubSend {}, verb {}, volume {}, filt {}, warm {},
        ens {}, midiPlay {};
    // Row 3.
    ParamPtr launchpad {}, bassLevel {}, rootIn {};
    // Row 4.
    ParamPtr chainOn {}, chainEvery {}, morph {}, trigger {}, portNotes {}, jitter {}, xfade {}, xfA {},
        xfB {}, dubRate {}, rootSeqOn {}, rootSeqEvery {}, energy {}, lineIn {}, lineLevel {}, lineMode {},
        lineSend {}, sway {}, sound {}, clockMode {}, clockOffset {};
    // Row 5.
    ParamPtr bassOn {}, bassMode {}, bassTone {}, bassDecay {}, beatBoom {}, beatKey {}, dubReso {},
        dubEnv {}, dubAttack {}, dlyLow {}, dlyAge {}, dlyPing {}, dlyFreeze {}, bassWave {}, verbSize {},
        verbDark {}, noise {}, beatHatSend {}, beatClick {};
    // Row 6.
    ParamPtr percLevel {}, acid2On {}, acid2Cutoff {}, acid2Reso {}, acid2Env {}, acid2Decay {},
        acid2Level {}, padLevel {}, beatOn {}, beatPattern {}, beatTune {}, beatDecay {}, beatLevel {},
        beatDuck {}, beatSend {};
    // Row 7: lane densities in lane order.
    ParamPtr laneDensityParams[8] {};
    // Row 8: lane levels in lane order (none for the kick), then the tom and ride tone settings.
    ParamPtr laneLevelParams[8] {};
    ParamPtr beatTomTune {}, beatTomDecay {}, beatZapTone {};
    // The drum-voice settings read per block.
    ParamPtr beatSnareTune {}, beatSnareDecay {}, beatRimTune {}, beatRumble {}, beatFillEvery {};

    ParamPtr lfoParams[2][4] {}; // Shape, Rate, Dest, Depth
    ParamPtr ccParams[8] {};     // ccOut, ccCh, ccLfo1, ccLfo2, ccDensity, ccColor, ccCutoff, ccReso

    // Fills every entry that a row of the parameter table names, from the tree; an id the tree
    // does not hold leaves a null pointer, and so does the kick lane's level, which has none.
    void fill(juce::AudioProcessorValueTreeState& tree);
};

// Loads a cached value, or the fallback for a missing parameter.
inline float load(ParamPtr p, float fallback = 0.0f) noexcept
{
    return p != nullptr ? p->load(std::memory_order_relaxed) : fallback;
}

// A parameter's raw value; a missing parameter, or a non-finite value from a host, gives the
// fallback.
inline double paramValue(ParamPtr p, double fallback = 0.0) noexcept
{
    const double v = p != nullptr ? double(p->load(std::memory_order_relaxed)) : fallback;
    return std::isfinite(v) ? v : fallback;
}

// A switch parameter's state (a missing one is off).
inline bool isOn(ParamPtr p) noexcept
{
    return paramValue(p) >= 0.5;
}

// Slot index of an "xfA"/"xfB" value: nearest integer (ties to even) minus one, so 0 means none.
inline juce::int32 crossfadeSlot(float value) noexcept
{
    if (!std::isfinite(value))
        return -1;
    return juce::int32(std::nearbyint(std::clamp(value, -1.0f, 64.0f))) - 1;
}
} // namespace talvek
