// The 60 Hz housekeeping on the message thread: the work the audio thread and the page's
// handlers leave behind. Every parameter change that the engine or another thread decided
// reaches the host here, each inside its own change gesture. The stages read nothing but the
// processor's own state (no clock), so a headless host may call timerCallback between blocks and
// get the same result every run.

#include "processor/TalvekProcessor.h"

#include <algorithm>
#include <cmath>

namespace
{
using Lock = juce::SpinLock::ScopedLockType;

// The knobs a crossfade blends; the others come whole from the nearer slot.
bool blends(int knob) noexcept
{
    switch (knob)
    {
    case talvek::kDensity: case talvek::kColor: case talvek::kAccent: case talvek::kSlide:
    case talvek::kRange: case talvek::kGate: case talvek::kDubDensity: case talvek::kBassDensity:
        return true;
    default:
        return false;
    }
}

void tellHost(juce::RangedAudioParameter& p, float normalised)
{
    p.beginChangeGesture();
    p.setValueNotifyingHost(normalised);
    p.endChangeGesture();
}
} // namespace

void TalvekProcessor::timerCallback()
{
    // The update check's result arrives with the online services.
    crossfadeSlots();
    publishKnobs();
    applyPendingValues();
    // Stages 5 to 7 (MIDI-learn commit, Launchpad ports, hardware MIDI ports) arrive with the
    // MIDI subsystem and run here, after the pending values.
}

void TalvekProcessor::crossfadeSlots()
{
    const float x = talvek::load(cache.xfade);
    const juce::int32 a = talvek::crossfadeSlot(talvek::load(cache.xfA));
    const juce::int32 b = talvek::crossfadeSlot(talvek::load(cache.xfB));

    const bool moved = !(std::abs(x - xfadeMemory.lastXfade) < 0.0005f); // a NaN difference counts as moved
    if (!moved && a == xfadeMemory.lastXfadeA && b == xfadeMemory.lastXfadeB)
        return;
    const float previous = xfadeMemory.lastXfade.load();
    xfadeMemory.lastXfade = x;
    xfadeMemory.lastXfadeA = a;
    xfadeMemory.lastXfadeB = b;
    // The first change after construction only records what a restored state left there.
    if (previous < 0.0f)
        return;
    // A host can send any float; a position that is no number blends nothing.
    if (!std::isfinite(x))
        return;

    const Lock lock(engineLock);
    auto valid = [this](juce::int32 s) { return s >= 0 && s < talvek::numSlots && engine.slots[size_t(s)].used; };
    if (!valid(a) || !valid(b))
        return;

    const talvek::Slot& slotA = engine.slots[size_t(a)];
    const talvek::Slot& slotB = engine.slots[size_t(b)];
    engine.morphing = false;
    const double t = std::clamp(double(x), 0.0, 1.0);
    for (size_t i = 0; i < size_t(talvek::numSteps); ++i)
        for (int f = 0; f < talvek::numFields; ++f)
            engine.lat[i][f] = slotA.lat[i][f] + (slotB.lat[i][f] - slotA.lat[i][f]) * t;

    const bool nearB = t >= 0.5;
    const talvek::Slot& near = nearB ? slotB : slotA;
    talvek::Knobs k = near.knobs;
    for (int j = 0; j < talvek::numKnobs; ++j)
        if (blends(j))
            k[j] = slotA.knobs[j] + (slotB.knobs[j] - slotA.knobs[j]) * t;
    engine.writePendingKnobs(k);

    engine.ovr = near.ovr;
    engine.seed = near.seed;
    engine.home = near.home;
    engine.homeKnobs = near.homeKnobs;
    engine.homeOvr = near.homeOvr;
    engine.active = nearB ? b : a;
}

void TalvekProcessor::publishKnobs()
{
    talvek::Knobs k;
    {
        const Lock lock(engineLock);
        if (!engine.pendingKnobsPush)
            return;
        k = engine.pendingKnobs;
        engine.pendingKnobsPush = false;
    }

    // The host is told without the lock: its listeners may call back into the processor.
    for (int i = 0; i < talvek::numKnobs; ++i)
    {
        auto* p = parameters.getParameter(talvek::knobIds[i]);
        if (p == nullptr)
            continue;
        const float v = p->convertTo0to1(float(k[i]));
        if (!std::isfinite(v) || std::abs(v - p->getValue()) < 0.000001f)
            continue;
        tellHost(*p, v);
    }

    const Lock lock(engineLock);
    // A set that arrived meanwhile keeps the engine's values in force until the next tick.
    if (!engine.pendingKnobsPush)
        engine.pendingKnobsValid = false;
}

void TalvekProcessor::applyPendingValues()
{
    for (int i = 0; i < paramList.size(); ++i)
    {
        const float v = pendingValues[size_t(i)].exchange(-1.0f);
        // Below 0 is "none"; a NaN is dropped rather than handed to the host.
        if (!(v >= 0.0f))
            continue;
        auto* p = paramList.getUnchecked(i);
        const float target = std::min(v, 1.0f);
        const float current = p->getValue();
        if (target == current)
            continue;
        tellHost(*p, target);
    }
}
