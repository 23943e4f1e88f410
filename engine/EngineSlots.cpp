/*
 * Moves the playing state between the engine and its slots, and decides when the chain advances.
 * Saving and recalling act at once, while chainStep only records the next slot as the pending
 * recall, which applyPending carries out later. Slot numbers out of range change nothing.
 */
#include "engine/Engine.h"

#include <algorithm>

namespace talvek
{
namespace
{
bool validSlot(int32_t slot) noexcept { return slot >= 0 && slot < numSlots; }
} // namespace

bool Engine::saveSlot(int32_t slot, const Knobs& knobs) noexcept
{
    if (!validSlot(slot))
        return false;
    // Filled by position in Slot's member order, home before lat, the reverse of UndoEntry; a swap
    // would still compile because both are Latents.
    slots[size_t(slot)] = Slot { true, seed, home, lat, homeKnobs, knobs, homeOvr, ovr };
    active = slot;
    return true;
}

bool Engine::recallSlot(int32_t slot) noexcept
{
    if (!validSlot(slot) || !slots[size_t(slot)].used)
        return false;
    const Slot& s = slots[size_t(slot)];
    seed = s.seed;
    home = s.home;
    lat = s.lat;
    homeKnobs = s.homeKnobs;
    ovr = s.ovr;
    homeOvr = s.homeOvr;
    writePendingKnobs(s.knobs);
    touchAll();
    active = slot;
    if (pendingSlot == slot)
        pendingSlot = -1;
    return true;
}

void Engine::clearSlot(int32_t slot) noexcept
{
    if (!validSlot(slot))
        return;
    // Only the flag is dropped; the old contents stay until the slot is filled again.
    slots[size_t(slot)].used = false;
    if (active == slot)
        active = -1;
    if (pendingSlot == slot)
        pendingSlot = -1;
}

bool Engine::chainStep(bool chainOn, int32_t loopsPerEntry) noexcept
{
    if (!chainOn)
    {
        chainPos = -1;
        chainBars = 0;
        return false;
    }
    bool armed = false;
    const int len = std::clamp(int(chainLen), 0, chainCapacity);
    // chainBars includes the loop about to start: with loopsPerEntry 2, arming an entry leaves it
    // at 1, the next call makes it 2, and the third call moves on.
    if (pendingKind == pendingNone && len > 0 && (chainPos < 0 || chainBars >= loopsPerEntry))
    {
        // Cyclic search from the entry after the current one; entries naming an unused or
        // impossible slot are skipped.
        const int start = chainPos < 0 ? 0 : (chainPos + 1) % len;
        for (int k = 0; k < len; ++k)
        {
            const int entry = (start + k) % len;
            const int slot = chain[size_t(entry)];
            if (validSlot(slot) && slots[size_t(slot)].used)
            {
                chainPos = entry;
                pendingKind = pendingRecall;
                pendingSlot = slot;
                armed = true;
                break;
            }
        }
        chainBars = 0;
    }
    ++chainBars;
    return armed;
}
} // namespace talvek
