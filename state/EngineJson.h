#pragma once
// The engine's persistent state as JSON-like values and back: the engine state object and the
// latent array, knobs object, overrides object and slot object it is built from. Pure
// conversions of their arguments; the callers copy the engine under its lock.
//
// Readers never fail on content: a value of the wrong type counts as absent, missing keys take
// their defaults, and a non-finite number counts as absent (JSON cannot write one back).

#include <juce_core/juce_core.h>

#include "engine/Engine.h"

#include <functional>
#include <optional>

namespace talvek
{
juce::var latentsToVar(const Latents& lat);
juce::var knobsToVar(const Knobs& k);
juce::var ovrToVar(const Overrides& o);
// Null for an unused slot.
juce::var slotToVar(const Slot& s);

// Overwrites lat from an array of exactly 32 latent objects (absent fields keep their value,
// values are brought into [0, latentMax]); false, with lat untouched, for anything else.
bool latentsFromVar(Latents& lat, const juce::var& v);
// Knobs read over base: "algo", "scale" and "chord" by name (exact case) or number.
Knobs knobsFromVar(const juce::var& v, Knobs base);
// Rows of exactly 32 entries; others stay zero. Gate and accent rows keep the sign, the
// condition rows are limited to 0..4.
Overrides ovrFromVar(const juce::var& v);
// Clears the slot, then fills it; true when the slot is now used (both latent arrays valid).
bool slotFromVar(Slot& s, const juce::var& v);
// The cleared slot a reader starts from: unused, zero latents and overrides, default knobs.
void clearSlotRecord(Slot& s) noexcept;

// The engine state object: seed, lock, bpm (the processor's internal tempo), home, lat,
// homeKnobs, ovr, homeOvr, chain and the eight slots.
juce::var engineStateToVar(const Engine& e, float bpm);
// Fills the persistent fields of e; false, with e untouched, when v is not an object. Slots
// beyond the "slots" array are left as they are. "bpm" is the caller's.
bool engineStateFromVar(Engine& e, const juce::var& v);

// A tempo that a state carries: only a number (integer or real, not a string or bool), finite,
// narrowed to single precision (limited to its range); no tempo range is applied.
std::optional<float> bpmFromVar(const juce::var& bpm);

// What an old state without an engine object gives, from the page's own keys in the UI store.
struct UiStoreEngine
{
    juce::var engine;          // an engine state object for engineStateFromVar
    bool homeKnown = false;    // "talv.home" was an object (else home knobs are the caller's)
    std::optional<float> bpm;  // from "talv.params"
};
// "seed" from "talv.params", or when it has none freshSeed(); home latents and knobs from
// "talv.home" when its seed is that seed; the slots from "talv.slots".
UiStoreEngine engineFromUiStore(const juce::var& store, const std::function<uint32_t()>& freshSeed);
} // namespace talvek
