// The live engine to and from its engine state object: copied under engineLock, converted
// outside it (state/EngineJson.h).
#include "processor/TalvekProcessor.h"

#include "state/EngineJson.h"

#include <memory>
#include <optional>

namespace
{
using Lock = juce::SpinLock::ScopedLockType;
} // namespace

juce::var TalvekProcessor::engineToVar(const talvek::Engine& copy) const
{
    return talvek::engineStateToVar(copy, internalBpm.load());
}

bool TalvekProcessor::engineFromVar(talvek::Engine& e, const juce::var& v) const
{
    return talvek::engineStateFromVar(e, v);
}

void TalvekProcessor::loadEngineState(const juce::var& v)
{
    // The engine is large: the scratch copy lives on the heap, and the lock is held only for the
    // two whole-record copies.
    auto scratch = std::make_unique<talvek::Engine>();
    {
        const Lock lock(engineLock);
        *scratch = engine;
    }
    scratch->pendingKind = talvek::pendingNone;
    scratch->active = -1;
    scratch->pendingSlot = -1;
    scratch->pendingKnobsValid = false;
    scratch->pendingKnobsPush = false;
    for (auto& s : scratch->slots)
        talvek::clearSlotRecord(s);

    std::optional<float> bpm;
    if (talvek::engineStateFromVar(*scratch, v))
        bpm = talvek::bpmFromVar(v["bpm"]);
    else
    {
        // A fresh seed, when the store has none, comes from the engine's own generator.
        const auto fromStore = talvek::engineFromUiStore(getUiStore(), [&scratch] { return scratch->newSeed(); });
        talvek::engineStateFromVar(*scratch, fromStore.engine);
        if (!fromStore.homeKnown)
        {
            const Lock lock(engineLock);
            scratch->homeKnobs = readKnobs();
        }
        bpm = fromStore.bpm;
    }
    if (bpm)
        internalBpm.exchange(*bpm);
    scratch->touchAll();

    const Lock lock(engineLock);
    engine = *scratch;
}
