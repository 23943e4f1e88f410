#pragma once
// One processor per fuzzing process, made once with JUCE initialised (libFuzzer calls the
// target millions of times; constructing a processor each time would dominate).

#include <juce_events/juce_events.h>

#include "processor/TalvekProcessor.h"

#include <memory>

namespace talvek::fuzz
{
inline TalvekProcessor& fuzzProcessor()
{
    static const juce::ScopedJuceInitialiser_GUI juce;
    static const auto proc = [] {
        auto p = std::make_unique<TalvekProcessor>();
        p->enableAllBuses();
        p->setRateAndBufferSizeDetails(48000.0, 512);
        p->prepareToPlay(48000.0, 512);
        return p;
    }();
    return *proc;
}

// Before each input: the engine's seed generator carries over from one load to the next (a
// state without an engine object draws its seed from it), so it starts from the same value
// every time; an input then loads the same way whenever it runs, alone or after others. And
// the flag that a load raises on the way out is lowered, so the caller sees whether the input
// was applied or refused.
inline void beforeLoad(TalvekProcessor& proc)
{
    {
        const juce::SpinLock::ScopedLockType lock(proc.engineLock);
        proc.engine.rng = 20951;
    }
    proc.lpRefreshRequest.store(false);
}

// Whether the last load was applied: every applied state chunk and project raises the
// Launchpad refresh flag as its last step, and a refusal leaves it alone.
inline bool loaded(TalvekProcessor& proc)
{
    return proc.lpRefreshRequest.load();
}
} // namespace talvek::fuzz
