/*
 * Keeps a ring of eight earlier states and runs the one deferred action. applyPending first pushes
 * the state it is about to replace, then finishes a running morph, and only then changes the
 * pattern, so this order decides what undo brings back. Undo itself pushes nothing, so a popped
 * state cannot be stepped forward to again. undoHead is the next write position, and undoCount
 * limits how far back entries may be read.
 */
#include "engine/Engine.h"

#include <algorithm>

namespace talvek
{
namespace
{
// The second addition is for negative input, where % keeps the sign: -1 stays -1, then becomes 7.
int32_t ringWrap(int32_t i) noexcept { return ((i % undoCapacity) + undoCapacity) % undoCapacity; }

void restoreEntry(Engine& e, const UndoEntry& u) noexcept
{
    e.seed = u.seed;
    e.lat = u.lat;
    e.home = u.home;
    e.homeKnobs = u.homeKnobs;
    e.ovr = u.ovr;
    e.homeOvr = u.homeOvr;
    e.active = u.activeSlot;
    if (u.hasKnobs)
        e.writePendingKnobs(u.knobs);
    e.touchAll();
}
} // namespace

int32_t Engine::undoIndex(int32_t n) const noexcept
{
    // 15 is -1 plus two turns of the ring: with undoHead 3, n 0 gives 18 and so index 2, the
    // newest entry, and n 2 gives index 0.
    return ringWrap(undoHead - n + 15);
}

void Engine::pushUndo(const Knobs& knobs, bool hasKnobs, int32_t what) noexcept
{
    const int32_t head = ringWrap(undoHead);
    undoRing[size_t(head)] = UndoEntry { seed, lat, home, homeKnobs, knobs, ovr, homeOvr,
                                     active, hasKnobs, what };
    undoHead = ringWrap(head + 1);
    // Once the ring is full the count stays at 8 and each push overwrites the oldest entry.
    undoCount = std::clamp(undoCount + 1, 0, undoCapacity);
}

bool Engine::undo() noexcept
{
    if (undoCount <= 0)
        return false;
    // Adding 7 is one step back in a ring of 8: 0 becomes 7, the entry pushed last.
    undoHead = ringWrap(undoHead + 7);
    undoCount = std::min(undoCount, undoCapacity) - 1;
    restoreEntry(*this, undoRing[size_t(undoHead)]);
    return true;
}

void Engine::starSnap(int32_t n, const Knobs& knobs) noexcept
{
    if (n < 0 || n >= std::min(undoCount, undoCapacity))
        return;
    const auto free = std::find_if(slots.begin(), slots.end(), [](const Slot& s) { return !s.used; });
    if (free == slots.end())
        return;
    // An entry with hasKnobs false would not restore its knobs on undo either, so the slot gets
    // the caller's values instead.
    const UndoEntry& u = undoRing[size_t(undoIndex(n))];
    *free = Slot { true, u.seed, u.home, u.lat, u.homeKnobs, u.hasKnobs ? u.knobs : knobs,
                   u.homeOvr, u.ovr };
}

bool Engine::applyPending(const Knobs& knobs, int32_t morphLoops, bool noUndo) noexcept
{
    const int32_t kind = pendingKind;
    // An unknown kind (only a damaged record holds one) is dropped like "nothing pending".
    if (kind <= pendingNone || kind >= numPendingKinds)
    {
        pendingKind = pendingNone;
        pendingSlot = -1;
        return false;
    }
    const Knobs given = knobs; // finishing a morph rewrites pendingKnobs, which knobs may be

    if (!noUndo && kind != pendingUndo)
    {
        const int32_t what = kind == pendingRegen  ? pendingLayer
                             : kind == pendingHome ? int32_t(whatHome)
                             : kind == pendingRecall ? int32_t(whatSlot)
                                                     : int32_t(whatPreset);
        // Only a regeneration is pushed without hasKnobs, so undoing it keeps knob moves made
        // since.
        pushUndo(given, kind != pendingRegen, what);
    }

    // A morph left running would write over lat at its next step and lose the change made below.
    if (morphing)
        morphStep(1.0);

    bool result = false;
    switch (kind)
    {
    case pendingRegen:
        if (pendingLayer != layerAll)
            regenLayer(pendingLayer, pendingSeed);
        else
            freshPattern(pendingSeed, given);
        result = true;
        break;

    case pendingHome:
        goHome();
        result = true;
        break;

    case pendingRecall:
    {
        // The slot may have been cleared (pendingSlot -1) after the recall was armed: then it is
        // a recall of an unused slot.
        const bool used = pendingSlot >= 0 && pendingSlot < numSlots && slots[size_t(pendingSlot)].used;
        if (morphLoops < 1)
        {
            if (used)
                recallSlot(pendingSlot);
            result = true;
        }
        else if (used)
        {
            // Home and seed switch at once; lat, the knobs and finally the overrides glide.
            const Slot& s = slots[size_t(pendingSlot)];
            morphFrom = lat;
            morphTo = s.lat;
            morphFromKnobs = given;
            morphToKnobs = s.knobs;
            morphOvr = s.ovr;
            seed = s.seed;
            home = s.home;
            homeKnobs = s.homeKnobs;
            homeOvr = s.homeOvr;
            morphBars = morphLoops;
            morphStart = loops;
            morphing = true;
            active = pendingSlot;
            touchAll();
        }
        break;
    }

    case pendingPreset:
        loadPreset(presetSeed, presetKnobs);
        result = true;
        break;

    case pendingUndo:
    {
        // At most the ring's size can be popped, so a large step count costs no more.
        const int32_t n = std::clamp(undoSteps, 1, undoCapacity);
        // Popping one by one matters for the knobs: an entry without them leaves those set by a
        // newer one. Three steps over two entries pop both and still return true.
        for (int32_t i = 0; i < n; ++i)
            if (undo())
                result = true;
        undoSteps = 1;
        break;
    }

    default:
        break;
    }

    pendingKind = pendingNone;
    pendingSlot = -1;
    return result;
}
} // namespace talvek
