// The 60 Hz housekeeping on the message thread: the work the audio thread and the page's
// handlers leave behind. Every parameter change that the engine or another thread decided
// reaches the host here, each inside its own change gesture. The stages read nothing but the
// processor's own state (no clock), so a headless host may run the timer between blocks and get
// the same result every run.

#include "processor/Housekeeping.h"

#include "engine/Engine.h"

#include <algorithm>
#include <cmath>

namespace talvek
{
namespace
{
using Lock = juce::SpinLock::ScopedLockType;

// The knobs a crossfade blends; the others come whole from the nearer slot.
bool blends(int knob) noexcept
{
    switch (knob)
    {
    case kDensity: case kColor: case kAccent: case kSlide:
    case kRange: case kGate: case kDubDensity: case kBassDensity:
        return true;
    default:
        return false;
    }
}
} // namespace

Housekeeping::Housekeeping(const Services& services) noexcept : s(services)
{
    for (auto& v : pendingValues)
        v.store(-1.0f);
}

void Housekeeping::setPending(int index, float normalised) noexcept
{
    if (index >= 0 && index < maxIndexedParams)
        pendingValues[size_t(index)] = normalised;
}

float Housekeeping::pending(int index) const noexcept
{
    return index >= 0 && index < maxIndexedParams ? pendingValues[size_t(index)].load() : -1.0f;
}

void Housekeeping::crossfadeSlots()
{
    const float x = load(s.cache.xfade);
    const juce::int32 a = crossfadeSlot(load(s.cache.xfA));
    const juce::int32 b = crossfadeSlot(load(s.cache.xfB));

    auto& memory = s.xfadeMemory;
    const bool moved = !(std::abs(x - memory.lastXfade) < 0.0005f); // a NaN difference counts as moved
    if (!moved && a == memory.lastXfadeA && b == memory.lastXfadeB)
        return;
    const float previous = memory.lastXfade.load();
    memory.lastXfade = x;
    memory.lastXfadeA = a;
    memory.lastXfadeB = b;
    // The first change after construction only records what a restored state left there.
    if (previous < 0.0f)
        return;
    // A host can send any float; a position that is no number blends nothing.
    if (!std::isfinite(x))
        return;

    const Lock lock(s.engineLock);
    auto valid = [this](juce::int32 slot) { return slot >= 0 && slot < numSlots && s.engine.slots[size_t(slot)].used; };
    if (!valid(a) || !valid(b))
        return;

    const Slot& slotA = s.engine.slots[size_t(a)];
    const Slot& slotB = s.engine.slots[size_t(b)];
    s.engine.morphing = false;
    const double t = std::clamp(double(x), 0.0, 1.0);
    for (size_t i = 0; i < size_t(numSteps); ++i)
        for (int f = 0; f < numFields; ++f)
            s.engine.lat[i][f] = slotA.lat[i][f] + (slotB.lat[i][f] - slotA.lat[i][f]) * t;

    const bool nearB = t >= 0.5;
    const Slot& near = nearB ? slotB : slotA;
    Knobs k = near.knobs;
    for (int j = 0; j < numKnobs; ++j)
        if (blends(j))
            k[j] = slotA.knobs[j] + (slotB.knobs[j] - slotA.knobs[j]) * t;
    s.engine.writePendingKnobs(k);

    s.engine.ovr = near.ovr;
    s.engine.seed = near.seed;
    s.engine.home = near.home;
    s.engine.homeKnobs = near.homeKnobs;
    s.engine.homeOvr = near.homeOvr;
    s.engine.active = nearB ? b : a;
}

void Housekeeping::publishKnobs()
{
    Knobs k;
    {
        const Lock lock(s.engineLock);
        if (!s.engine.pendingKnobsPush)
            return;
        k = s.engine.pendingKnobs;
        s.engine.pendingKnobsPush = false;
    }

    // The host is told without the lock: its listeners may call back into the processor.
    for (int i = 0; i < numKnobs; ++i)
    {
        auto* p = s.parameters.getParameter(knobIds[i]);
        if (p == nullptr)
            continue;
        const float v = p->convertTo0to1(float(k[i]));
        if (!std::isfinite(v) || std::abs(v - p->getValue()) < 0.000001f)
            continue;
        s.gestures.tell(*p, v);
    }

    const Lock lock(s.engineLock);
    // A set that arrived meanwhile keeps the engine's values in force until the next tick.
    if (!s.engine.pendingKnobsPush)
        s.engine.pendingKnobsValid = false;
}

void Housekeeping::applyPendingValues()
{
    for (int i = 0; i < s.paramList.size(); ++i)
    {
        const float v = pendingValues[size_t(i)].exchange(-1.0f);
        // Below 0 is "none"; a NaN is dropped rather than handed to the host.
        if (!(v >= 0.0f))
            continue;
        auto* p = s.paramList.getUnchecked(i);
        const float target = std::min(v, 1.0f);
        const float current = p->getValue();
        if (target == current)
            continue;
        s.gestures.tell(*p, target);
    }
}
} // namespace talvek
