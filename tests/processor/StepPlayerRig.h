#pragma once
// The step player on its own: an engine, the voices, the drum module and the note-out queue,
// knobs and LFO settings of the test's own, and a clock that plays one global step every
// samplesPerStep samples as the internal clock does. What the queue emits is collected as
// events with their absolute times, as the MIDI output would send them.

#include "engine/Engine.h"
#include "engine/Maths.h"
#include "engine/Pattern.h"
#include "processor/StepPlayer.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace talvek::test
{
// Knobs, armed values and LFOs as the processor would give them: the engine's pending knobs
// while valid, otherwise the test's own record; no performance macros.
struct RigOwner final : StepKnobs
{
    explicit RigOwner(Engine& e) : engine(e) {}

    Knobs readKnobs() const override { return engine.pendingKnobsValid ? engine.pendingKnobs : knobs; }
    Knobs perfKnobs(Knobs k) const override { return k; }
    void landArmedValues() override { ++landings; }
    void beatSlotSync() override {}
    void lfoSets(std::array<LfoSet, 2>& sets, LfoPoints& points) const override
    {
        points = drawn;
        sets = lfo;
        for (size_t n = 0; n < 2; ++n)
            sets[n].drawn = points[n].data();
    }

    Engine& engine;
    Knobs knobs = defaultKnobs;
    std::array<LfoSet, 2> lfo {}; // depth 0: both off
    LfoPoints drawn {};
    int landings = 0;
};

// One event as it leaves the note-out queue.
struct OutEvent
{
    int64_t time = 0;
    int channel = 0, number = 0, value = 0;
    bool cc = false;

    bool isNoteOn() const { return !cc && value > 0; }
    bool isNoteOff() const { return !cc && value == 0; }
};

class StepRig
{
public:
    static constexpr double rate = 48000.0;

    StepRig()
    {
        for (auto& r : rootSeq)
            r = -1;
        synth.prepare(rate);
        // The instrument's defaults, with slide, chords, sub and drift off, so each step plays
        // one plain acid note.
        set.every = 1.0;
        set.gravity = 0.35;
        set.chainEvery = 2.0;
        set.rootSeqEvery = 2.0;
        set.acidOn = true;
        set.cutoff = 0.35;
        set.acid2Cutoff = 0.45;
        set.dubCutoff = 0.45;
        set.dubDecay = 0.35;
        set.bassDecay = 0.35;
        set.sampleRate = rate;
        owner.knobs[kSlide] = 0.0;
        engine.rng = 777;
        fixPattern(31, true);
    }

    // A fixed pattern, with every acid step switched on by hand when asked.
    void fixPattern(uint32_t seed, bool everyAcidStep)
    {
        engine.regen(seed, owner.readKnobs());
        if (everyAcidStep)
            engine.ovr.acid.fill(1);
    }

    // The pattern as the player computes it from what is set now.
    Pattern pattern() const { return computePattern(engine.lat, owner.readKnobs(), &engine.ovr); }

    // Plays every global step up to and including k, each at k x samplesPerStep, counting the
    // position in the pattern as the internal clock does.
    void playTo(int64_t k)
    {
        while (next <= k)
        {
            const int len = std::clamp(roundedInt(owner.readKnobs()[kSteps], 1, 32, 1), 1, 32);
            if (position >= len)
                position = 0;
            const int64_t time = int64_t(double(next) * samplesPerStep);
            player.playStep(owner, set, position, time, samplesPerStep, next);
            position = (position + 1) % len;
            ++next;
            emitBefore(int64_t(double(next) * samplesPerStep));
        }
    }

    // Everything still queued, as if time ran on.
    void flush() { emitBefore(INT64_MAX); }

    std::vector<OutEvent> ons(int channel) const
    {
        std::vector<OutEvent> r;
        for (const auto& e : out)
            if (e.isNoteOn() && e.channel == channel)
                r.push_back(e);
        return r;
    }
    std::vector<int64_t> onTimes(int channel) const
    {
        std::vector<int64_t> r;
        for (const auto& e : ons(channel))
            r.push_back(e.time);
        return r;
    }

    Engine engine;
    dsp::Synth synth;
    mod::Beat beat;
    NoteOutQueue noteOut;
    LfoTimeline timeline;
    std::atomic<int32_t> pendingRoot { -1 };
    std::atomic<bool> armedPending { false };
    std::array<std::atomic<int32_t>, 8> rootSeq;
    std::atomic<int32_t> publishedStep { -1 }, publishedDubStep { -1 }, publishedBeatStep { 0 };
    std::atomic<int64_t> publishedGlobalStep { 0 };
    std::atomic<double> lfoPosition { 0.0 };
    std::array<std::atomic<float>, numLfoTargets> lfoOffsets {};
    StepPlayer player { { engine, synth, beat, noteOut, timeline, pendingRoot, armedPending, rootSeq,
                          { publishedStep, publishedDubStep, publishedBeatStep, publishedGlobalStep, lfoPosition,
                            lfoOffsets } } };
    RigOwner owner { engine };
    StepSettings set;
    double samplesPerStep = 6000.0; // 120 BPM at 48 kHz
    std::vector<OutEvent> out;

    // What the MIDI output takes from the queue in a block ending at `end`.
    void emitBefore(int64_t end)
    {
        int kept = 0;
        for (int i = 0; i < noteOut.count; ++i)
        {
            const NoteOutEvent& e = noteOut.items[size_t(i)];
            if (e.time < end)
                out.push_back({ e.time, e.channel, e.number, e.value, e.isCC != 0 });
            else
                noteOut.items[size_t(kept++)] = e;
        }
        noteOut.count = kept;
        timeline.count = 0;
    }

private:
    int64_t next = 0;
    int position = 0;
};
} // namespace talvek::test
