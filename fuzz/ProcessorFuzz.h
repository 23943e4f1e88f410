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

// Before each load: the engine's seed generator carries over from one load to the next (a state
// without an engine object draws its seed from it), so it starts from the same value every
// time; an input then loads the same way whenever it runs, alone or after others.
inline void beforeLoad(TalvekProcessor& proc)
{
    const juce::SpinLock::ScopedLockType lock(proc.engineLock);
    proc.engine.rng = 20951;
}

// Before each input that acts on the instrument: a fresh engine, drum module and input list, so
// an input does the same whenever it runs, alone or after others.
inline void freshEngine(TalvekProcessor& proc)
{
    beforeLoad(proc);
    {
        const juce::SpinLock::ScopedLockType lock(proc.engineLock);
        proc.engine = talvek::Engine {};
        proc.engine.rng = 20951;
    }
    proc.beat.reset();
    proc.viewMemory = {}; // the view's kept history belongs to the last input's engine
    const juce::SpinLock::ScopedLockType lock(proc.portSettings.inFilterLock);
    proc.portSettings.inputNames.clear();
    proc.portSettings.inputMasks.clear();
}

// Gives the processor a data folder of this run's own in the temporary folder, once: what the
// page's switches write (the usage statistics file) goes beside the fuzzer's files, never into
// the user's folder.
inline void useOwnDataFolder(TalvekProcessor& proc, const char* target)
{
    static const bool done = [&proc, target] {
        proc.dataFolder = juce::File::getSpecialLocation(juce::File::tempDirectory)
                              .getChildFile(juce::String("talvek-") + target + "-fuzz-" + juce::String(juce::Time::currentTimeMillis()));
        return true;
    }();
    (void) done;
}
} // namespace talvek::fuzz
