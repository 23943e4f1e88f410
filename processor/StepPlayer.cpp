// The course of one step: what changes the pattern (launch points, the pattern start, the root
// sequence, armed values, the morph), the LFOs, the drums, the played position, and then the
// notes of every line (processor/StepPlayerLines.cpp, processor/StepPlayerChords.cpp).
#include "processor/StepPlayer.h"

#include "engine/Pattern.h"
#include "engine/XorShift.h"
#include "processor/StepPlayerRules.h"

#include <algorithm>
#include <cmath>

namespace talvek
{
using namespace steprules;

void StepPlayer::playStep(StepKnobs& owner, const StepSettings& settings, int step, int64_t time,
                          double samplesPerStep, int64_t globalStep)
{
    Step st = beginStep(owner, settings, step, time, samplesPerStep, globalStep);
    if (st.s == 0)
        startPattern(st);
    else if (st.launch && parts.engine.pendingKind != pendingNone)
        launchInsidePattern(st);
    landArmedValues(st);
    advanceRootSequence(st);
    takePendingRoot(st);
    advanceMorph(st);
    runLfos(st);
    playDrums(st);
    if (!placeRepeatAndHalf(st))
    {
        parts.published.step = st.src;
        return;
    }

    const Pattern pattern = computePattern(parts.engine.lat, owner.perfKnobs(st.knobs), &parts.engine.ovr);
    const Notes n = noteValues(st, pattern);
    playAcidLine(0, n);
    playAcidLine(1, n);
    if (n.chordStep)
    {
        // Stab and pad share the cutoff knob: the Filter pad lifts it, energy lifts it less than
        // it lowers it.
        const double c = clamp01(settings.dubCutoff + st.lfo[lfoDubCutoff]) + (n.filterDown ? 0.35 : 0.0)
                         + 0.3 * n.up - 0.15 * n.down;
        playStab(n, c);
        playPad(n, c);
        playSub(n);
    }
    parts.published.step = n.src;
}

StepPlayer::Step StepPlayer::beginStep(StepKnobs& owner, const StepSettings& set, int step, int64_t time,
                                       double samplesPerStep, int64_t globalStep)
{
    Step st { owner, set };
    st.time = time;
    st.globalStep = globalStep;
    st.samplesPerStep = samplesPerStep;
    st.knobs = owner.readKnobs();
    st.len = patternLength(st.knobs[kSteps]);
    st.s = int(floorMod(step, st.len));
    st.morphBars = fromTable(morphValues, set.morph);
    // Inside the pattern a change may land on every bar, every beat or every step (Now); in
    // Loop mode only at the pattern start.
    const int mode = std::clamp(int(set.trigger), 0, 3);
    st.launch = st.s != 0
                && ((mode == 1 && floorMod(globalStep, 16) == 0) || (mode == 2 && floorMod(globalStep, 4) == 0)
                    || mode == 3);
    st.rootWasPending = parts.pendingRoot.load() >= 0;
    return st;
}

// The pattern start: the chain arms its next slot, whatever is pending lands, the loop counts
// advance, and an unlocked pattern drifts.
void StepPlayer::startPattern(Step& st)
{
    Engine& engine = parts.engine;
    const bool chained = engine.chainStep(st.set.chainOn, fromTable(chainValues, st.set.chainEvery));
    // A chain recall keeps no undo entry: the chain would fill the history in a few loops.
    const bool result = engine.applyPending(st.knobs, st.morphBars, chained);
    const int64_t previousLoops = engine.loops;
    ++engine.loops;
    if (!engine.lock)
    {
        ++engine.unlockedLoops;
        const double drift = st.set.drift;
        const int every = std::max(fromTable(rsEvery, st.set.every), 1);
        if (drift > 0.0 && previousLoops > 0 && engine.loops % every == 0)
        {
            const int dubSteps = rounded(st.knobs[kDubSteps]);
            const int dubLen = std::min(dubSteps > 0 ? dubSteps : st.len, 32);
            engine.driftTick(st.knobs, st.set.acid2On, drift, st.set.gravity, std::max(st.len, dubLen));
        }
    }
    if (result)
        releaseAcid(st.time);
}

// A launch point inside the pattern with an action pending. A slot recall that glides waits
// for the pattern start, so the glide runs over whole loops.
void StepPlayer::launchInsidePattern(Step& st)
{
    Engine& engine = parts.engine;
    if (engine.pendingKind == pendingRecall && st.morphBars > 0)
        return;
    st.actionWasPending = true;
    if (engine.applyPending(st.knobs, st.morphBars, false))
        releaseAcid(st.time);
}

// An armed preset's parameter values land once the preset itself has, with the pattern start or
// with the action or root change that lands at this launch point.
void StepPlayer::landArmedValues(Step& st)
{
    const bool landing = st.s == 0 || (st.launch && (st.actionWasPending || st.rootWasPending));
    if (landing && parts.armedPending.load() && parts.engine.pendingKind != pendingPreset)
        st.owner.landArmedValues();
}

// At pattern starts the root sequence moves to its next filled entry every rootSeqEvery loops.
void StepPlayer::advanceRootSequence(Step& st)
{
    if (st.s != 0 || !st.set.rootSeqOn)
        return;
    int entries[8] {};
    int count = 0;
    for (const auto& r : parts.rootSeq)
        if (const int v = r.load(); v >= 0)
            entries[count++] = v;
    if (count == 0)
        return;
    const int old = rootSeqCounter++;
    if (floorMod(old, fromTable(rsEvery, st.set.rootSeqEvery)) != 0)
        return;
    rootSeqPos = int(floorMod(rootSeqPos + 1, count));
    Knobs k = st.owner.readKnobs();
    k[kRoot] = entries[rootSeqPos];
    parts.engine.writePendingKnobs(k);
}

// A root key from the MIDI input waits for the pattern start or a launch point.
void StepPlayer::takePendingRoot(Step& st)
{
    if (st.s == 0 || st.launch)
    {
        const int r = parts.pendingRoot.exchange(-1);
        if (r >= 0)
        {
            Knobs k = st.owner.readKnobs();
            k[kRoot] = r;
            parts.engine.writePendingKnobs(k);
        }
    }
    st.knobs = st.owner.readKnobs();
}

// A glide moves on by step, at the speed chosen when it began.
void StepPlayer::advanceMorph(Step& st)
{
    Engine& engine = parts.engine;
    if (!engine.morphing)
        return;
    const double stepFraction = double(st.s) / double(st.len);
    const double bars = double(std::max(engine.morphBars, 1));
    engine.morphStep((double(engine.loops - engine.morphStart - 1) + stepFraction) / bars);
    st.knobs = st.owner.readKnobs();
}

// The LFOs' clock is the pattern position in loops. The controller output reads the timeline to
// follow them between steps.
void StepPlayer::runLfos(Step& st)
{
    std::array<LfoSet, 2> sets;
    StepKnobs::LfoPoints points;
    st.owner.lfoSets(sets, points);
    const double x = double(parts.engine.loops - 1) + double(st.s) / double(st.len);
    parts.published.lfoPosition = x;
    st.lfo = lfoOffsets(sets[0], sets[1], x);
    auto& published = parts.published.lfoOffsets;
    for (size_t i = 0; i < published.size() && i < st.lfo.size(); ++i)
        published[i] = float(st.lfo[i]);
    parts.lfoTimeline.push({ st.time, x, st.samplesPerStep, st.len });
}

// The drums follow the global step, not the pattern length, Repeat or Half. Their notes go to
// the note-out queue; a retriggered hit ends its previous note first.
void StepPlayer::playDrums(Step& st)
{
    st.owner.beatSlotSync();
    parts.beat.locked = parts.engine.lock;
    st.swingSamples = int64_t(st.samplesPerStep * st.set.swing * 0.5);
    const bool oddGlobal = floorMod(st.globalStep, 2) == 1;
    parts.published.beatStep = int(floorMod(st.globalStep, 16));
    parts.published.globalStep = st.globalStep;

    struct Sink final : mod::NoteSink
    {
        NoteOutQueue& queue;
        explicit Sink(NoteOutQueue& q) : queue(q) {}
        void note(int64_t t, int channel, int number, int velocity) override
        {
            if (number < 0 || number >= 128)
                return;
            if (velocity > 0)
                queue.pullNoteOffs(channel, number, t);
            queue.note(t, channel, number, std::min(velocity, 127));
        }
    } sink(parts.noteOut);

    mod::BeatStepInput in;
    in.fillDown = st.set.pads[0];
    in.breakDown = st.set.pads[1];
    in.energy = std::clamp(st.set.energy, -1.0, 1.0);
    parts.beat.step(st.time + (oddGlobal ? st.swingSamples : 0), st.samplesPerStep, st.globalStep, in, sink);
}

// Repeat loops the four steps around where it was pressed; Half plays each step for two,
// at twice the length. Returns false on the silent second half.
bool StepPlayer::placeRepeatAndHalf(Step& st)
{
    const int s = st.s, len = st.len;
    st.src = s;
    st.d = st.samplesPerStep;
    if (!st.set.pads[2])
        repeatStart = -1;
    else
    {
        if (repeatStart < 0)
        {
            repeatStart = s;
            repeatAnchor = s - s % 4;
        }
        st.src = (repeatAnchor + s % 4) % len;
    }
    if (!st.set.pads[3])
        halfStart = -1;
    else
    {
        if (halfStart < 0)
            halfStart = s;
        const int k = int(floorMod(s - halfStart, len));
        st.src = (halfStart + k / 2) % len;
        if (k % 2 == 1)
            return false;
        st.d = 2.0 * st.samplesPerStep;
    }
    return true;
}

// Where the chords are, when every voice starts, and the knob values every note reads.
StepPlayer::Notes StepPlayer::noteValues(Step& st, const Pattern& pattern)
{
    Notes n { pattern, st.set };
    n.lfo = st.lfo;

    // Chords at 1/8 or 1/4 play every second or fourth global step and count their own index.
    const int div = fromTable(rateDivs, st.set.dubRate);
    const int dubLen = std::max(pattern.dubLen, 1);
    int di = 0;
    if (div == 1)
        di = pattern.dubLen == pattern.len ? st.src : int(floorMod(st.globalStep + st.src - st.s, dubLen));
    else
    {
        n.chordStep = floorMod(st.globalStep, div) == 0;
        di = int(floorMod(floorDiv(st.globalStep, div), dubLen));
    }
    n.di = std::clamp(di, 0, numSteps - 1);
    n.src = std::clamp(st.src, 0, numSteps - 1);
    n.d = st.d;
    n.dd = st.d * double(div);
    parts.published.dubStep = n.di;

    // Swing delays the odd steps. The four jitter draws are taken even without jitter, so
    // switching it on later does not depend on what played before.
    const int64_t t = st.time + (st.s % 2 == 1 ? st.swingSamples : 0);
    const double spread = st.set.jitter * 0.012 * st.set.sampleRate;
    int64_t voiceTime[4];
    for (auto& vt : voiceTime)
        vt = t + int64_t(double(jitter = xorshift32(jitter)) / 4294967296.0 * spread);
    n.tA1 = voiceTime[0];
    n.tA2 = voiceTime[1];
    n.tC = voiceTime[2];
    n.tB = voiceTime[3];

    const double e = std::clamp(st.set.energy, -1.0, 1.0);
    n.up = std::max(e, 0.0);
    n.down = std::max(-e, 0.0);
    n.fillDown = st.set.pads[0];
    n.breakDown = st.set.pads[1];
    n.filterDown = st.set.pads[5];
    n.drift = st.set.drift;
    n.loopPos = double(parts.engine.loops) + double(n.src) / double(st.len);
    // Knobs loaded from files reach here unclamped; as times and pitches they must lie in range.
    n.played = clampKnobs(st.knobs);
    n.root = rounded(n.played[kRoot]);
    n.gate = n.played[kGate];
    return n;
}

// StepCondition of an acid or chord step, against the 0-based index of the loop being played.
bool StepPlayer::conditionPasses(int cond, bool fillDown) const noexcept
{
    const int64_t q = parts.engine.loops - 1;
    switch (cond)
    {
    case 1: return floorMod(q, 2) == 0; // "1:2"
    case 2: return floorMod(q, 2) == 1; // "2:2"
    case 3: return floorMod(q, 4) == 0; // "1:4"
    case 4: return fillDown;            // "fill"
    default: return true;
    }
}

// A note-on that retriggers a sounding note ends it first.
void StepPlayer::sendNoteOn(int64_t time, int channel, int note, int velocity)
{
    parts.noteOut.pullNoteOffs(channel, note, time);
    parts.noteOut.note(time, channel, note, velocity);
}

void StepPlayer::restartRootSequence() noexcept
{
    rootSeqPos = -1;
    rootSeqCounter = 0;
}
} // namespace talvek
