#pragma once
// The message thread's share of the processor's work, run by its 60 Hz timer: the slot
// crossfade, the knob values the engine decided handed to the host, and the parameter values
// other threads left pending. Every parameter change that does not come from the host or the
// page reaches the host here, each inside its own change gesture.

#include <juce_audio_processors/juce_audio_processors.h>

#include "processor/CrossfadeMemory.h"
#include "processor/HostGestures.h"
#include "processor/ParamCache.h"

#include <array>
#include <atomic>

namespace talvek
{
struct Engine;

class Housekeeping
{
public:
    static constexpr int maxIndexedParams = 256;

    // What the stages reach: the engine under its lock, the crossfade controls and what they
    // last applied (a state load writes that too), the knob parameters by id and every
    // parameter by index (paramList may be filled after this).
    struct Services
    {
        juce::SpinLock& engineLock;
        Engine& engine;
        const ParamCache& cache;
        CrossfadeMemory& xfadeMemory;
        juce::AudioProcessorValueTreeState& parameters;
        const juce::Array<juce::RangedAudioParameter*>& paramList;
        HostGestures& gestures; // how a value reaches the host
    };
    explicit Housekeeping(const Services& services) noexcept;

    // The stages, in the timer's order. None of them reads a clock, so a headless host may run
    // them between blocks and get the same result every run.
    void crossfadeSlots();
    void publishKnobs();
    void applyPendingValues();

    // Any thread: a normalised value (0..1) for the parameter at index, set by the next tick; a
    // later value before that tick replaces it. An index outside the table is ignored.
    void setPending(int index, float normalised) noexcept;
    float pending(int index) const noexcept; // -1 = none

private:
    Services s;
    std::array<std::atomic<float>, maxIndexedParams> pendingValues; // normalised 0..1, -1 = none
};
} // namespace talvek
