#pragma once
// Small hand-made forms for the seed corpora: each carries one thing (a used slot, a short MIDI
// map, one drawn LFO, a few drum edits, the old UI-store keys) in a few hundred bytes, so that
// its mutants load and save in milliseconds where a real state takes most of a second. Names
// and key texts come from the tables the readers use, so every form reads as what it stands
// for.
#include "engine/Beat.h"
#include "engine/Lfo.h"
#include "engine/PatternDna.h"
#include "midi/MidiMap.h"
#include "state/JsonText.h"

#include <juce_core/juce_core.h>

#include <initializer_list>
#include <utility>

namespace talvek::fuzz
{
// n entries, entry i = f(i).
template <typename F>
juce::var list(int n, F f)
{
    juce::Array<juce::var> a;
    for (int i = 0; i < n; ++i)
        a.add(f(i));
    return a;
}

// Latents of a seed: 32 steps that keep the seed's own values but for one field of one step.
inline juce::var fewLatents(int step, double value)
{
    return list(numSteps, [=](int i) {
        return i == step ? talvek::jsonObject({ { fieldNames[0], value }, { fieldNames[3], 0.5 } }) : talvek::jsonObject({});
    });
}

inline juce::var smallKnobs(double density)
{
    return talvek::jsonObject({ { knobIds[kAlgo], algoNames[2] }, { knobIds[kScale], scaleNames[1] }, { knobIds[kDensity], density },
                    { knobIds[kSteps], 12 } });
}

inline juce::var smallSlot(int seed)
{
    return talvek::jsonObject({
        { "seed", seed },
        { "home", fewLatents(0, 0.75) },
        { "lat", fewLatents(5, 0.125) },
        { "homeKnobs", smallKnobs(0.5) },
        { "knobs", smallKnobs(0.625) },
        { "ovr", talvek::jsonObject({ { overrideRowNames[0], list(numSteps, [](int i) { return i % 3 - 1; }) } }) },
    });
}

// An engine state object with one used slot (of eight) and a short chain through it.
inline juce::var smallEngine()
{
    return talvek::jsonObject({
        { "seed", 7 },
        { "lock", true },
        { "bpm", 118.5 },
        { "lat", fewLatents(2, 0.875) },
        { "homeKnobs", smallKnobs(0.75) },
        { "ovr", talvek::jsonObject({ { overrideRowNames[3], list(numSteps, [](int i) { return i % 5; }) } }) },
        { "chain", list(4, [](int i) { return i == 2 ? 9 : 1; }) },
        { "slots", list(2, [](int i) { return i == 1 ? smallSlot(42) : juce::var(); }) },
    });
}

// Three learned controls: a knob, an action on a note and a slot on a relative controller.
inline juce::var smallMidiMap()
{
    return talvek::jsonObject({
        { keyString(74, kindAbsolute).toRawUTF8(), "k:cutoff" },
        { keyString(noteKeyBase + 36, kindAbsolute).toRawUTF8(), juce::String("a:") + actNames[1] },
        { keyString(128 + 20, kindCentred).toRawUTF8(), "s:2" },
    });
}

inline juce::var smallMidiSetup()
{
    return talvek::jsonObject({
        { "chans", list(2, [](int i) { return i == 0 ? 0 : 40; }) },
        { "slideCc", -5 },
        { "inputs", talvek::jsonObject({ { "A", 7 }, { "B", 9 }, { "C", 2 } }) },
    });
}

// One drawn LFO (in steps); the other keeps its default shape.
inline juce::var smallLfoDraw()
{
    return list(1, [](int) {
        return talvek::jsonObject({ { "pts", list(numLfoPoints, [](int i) { return (i % 4) * 0.25 - 0.5; }) }, { "steps", true } });
    });
}

inline juce::var smallRootSeq()
{
    return list(8, [](int i) { return i % 3 == 2 ? -1 : i * 2; });
}

// A drum state with a few lanes edited and one filled drum slot.
inline juce::var smallBeat()
{
    const int lanes = 5;
    const auto slot = talvek::jsonObject({
        { "filled", true },
        { "pattern", 2 },
        { "seeds", list(lanes, [](int i) { return 100 + i; }) },
        { "dens", list(lanes, [](int i) { return 0.25 * i; }) },
        { "len", list(lanes, [](int i) { return 16 - i; }) },
        { "lat", list(lanes * beatLaneSteps, [](int i) { return (i % 4) * 0.25; }) },
        { "edits", list(lanes * beatLaneSteps, [](int i) { return i % 7 == 0 ? 1 : -1; }) },
    });
    return talvek::jsonObject({
        { "seeds", list(3, [](int i) { return 11 * (i + 1); }) },
        { "edits", list(20, [](int i) { return i % 4 - 1; }) },
        { "len", list(3, [](int i) { return 16 >> i; }) },
        { "mute", 5 },
        { "drift", 1 },
        { "slots", list(2, [&slot](int i) { return i == 1 ? slot : juce::var(); }) },
    });
}

// The UI store of an old state without an engine object: the engine comes from these keys.
inline juce::var oldUiStore()
{
    return talvek::jsonObject({
        { "talv.acid2", "1" },
        { "talv.params", toJsonLine(talvek::jsonObject({ { "seed", 99 }, { "lock", false }, { "bpm", 101 } })) },
        { "talv.home", toJsonLine(talvek::jsonObject({ { "seed", 99 }, { "lat", fewLatents(1, 0.25) }, { "knobs", smallKnobs(0.2) } })) },
        { "talv.slots", toJsonLine(list(3, [](int i) { return i == 2 ? smallSlot(5) : juce::var(); })) },
    });
}
} // namespace talvek::fuzz
