/*
 * Copies the engine's part of one LED frame field by field, leaving the snapshot's transport,
 * parameter and performance fields untouched.
 */
#include "midi/LaunchpadShown.h"

namespace talvek::lp
{
void captureEngine(LaunchpadShown& shown, const Engine& e, const Knobs& knobs) noexcept
{
    shown.ovr = e.ovr;
    shown.knobs = knobs;
    shown.lock = e.lock;
    shown.active = e.active;
    shown.pendingSlot = e.pendingSlot;
    shown.pendingKind = e.pendingKind;
    shown.pendingLayer = e.pendingLayer;
    for (int i = 0; i < numSlots; ++i)
        shown.slotUsed[std::size_t(i)] = e.slots[std::size_t(i)].used;
    // Compares the knobs passed in, so moving one clears this even while latents and overrides
    // still match home.
    shown.atHome = e.lat == e.home && knobs == e.homeKnobs && e.ovr == e.homeOvr;
}
} // namespace talvek::lp
