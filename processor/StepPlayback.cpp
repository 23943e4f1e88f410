// One sixteenth of the running sequencer: deferred actions at launch points, the slot chain,
// drift, root sequence and morph at pattern starts, the LFOs, the drum step, and the notes of
// both acid lines, the chords, the pad and the sub bass into their voices and the note-out
// queue. Audio thread, engine lock held by block processing; nothing here allocates.
#include "processor/TalvekProcessor.h"

#include "engine/Maths.h"
#include "engine/MusicTables.h"
#include "engine/Pattern.h"
#include "engine/XorShift.h"

#include <algorithm>
#include <cmath>

namespace
{
using talvek::floorDiv;
using talvek::floorMod;

constexpr int morphValues[] = { 0, 1, 2, 4, 8 };  // morph loops by the "morph" choice
constexpr int chainValues[] = { 1, 2, 4, 8, 16 }; // loops per chained slot by "chainEvery"
constexpr int rsEvery[] = { 1, 2, 4, 8 };         // loops by "every" and "rootSeqEvery"
constexpr int rateDivs[] = { 1, 2, 4 };           // steps per chord step by "dubRate"

constexpr double twoPi = 6.283185307179586;

template <size_t N>
int fromTable(const int (&table)[N], talvek::ParamPtr p) noexcept
{
    const float v = talvek::load(p);
    const int i = std::isfinite(v) ? int(std::clamp(v, 0.0f, float(N - 1))) : 0;
    return table[i];
}

using talvek::isOn;
using talvek::paramValue;

// Knob values as integers; the bounds only keep the later arithmetic inside int.
int rounded(double v) noexcept
{
    return talvek::roundedInt(v, -1000000, 1000000, 0);
}

using talvek::clamp01;

// StepCondition of an acid or chord step; q is the 0-based index of the loop being played.
bool conditionPasses(int cond, juce::int64 loops, bool fillDown) noexcept
{
    const juce::int64 q = loops - 1;
    switch (cond)
    {
    case 1: return floorMod(q, 2) == 0; // "1:2"
    case 2: return floorMod(q, 2) == 1; // "2:2"
    case 3: return floorMod(q, 4) == 0; // "1:4"
    case 4: return fillDown;            // "fill"
    default: return true;
    }
}

// Semitones above the root of scale index i, which may leave the scale by whole octaves.
int scaleSemitones(const talvek::Pattern& p, int i) noexcept
{
    const int s = std::max(p.scaleCount, 1);
    return 12 * int(floorDiv(i, s)) + p.scale[floorMod(i, s)];
}

// The slow cutoff wobble of drift, one cycle per eight loops.
double driftWobble(double loopPos, double phase, double drift) noexcept
{
    return std::exp2(std::sin(twoPi * loopPos / 8.0 + phase) * drift * 1.2);
}

bool validNote(int n) noexcept
{
    return n >= 0 && n < 128;
}

struct Chord
{
    int notes[8] {};
    int count = 0;
};
} // namespace

void TalvekProcessor::playStep(int step, juce::int64 time, double samplesPerStep, juce::int64 globalStep)
{
    // 1. Knobs, length, launch mode.
    talvek::Knobs knobs = readKnobs();
    const int len = std::clamp(rounded(knobs[talvek::kSteps]), 1, 32);
    const int s = int(floorMod(step, len));
    const int morphBars = fromTable(morphValues, cache.morph);
    const int mode = std::clamp(int(paramValue(cache.trigger)), 0, 3);

    // 2. Launch points inside the pattern: Bar, Beat or every step (Now); Loop has none.
    const bool launch = s != 0
                        && ((mode == 1 && floorMod(globalStep, 16) == 0) || (mode == 2 && floorMod(globalStep, 4) == 0)
                            || mode == 3);
    const bool rootWasPending = pendingRoot.load() >= 0;
    bool actionWasPending = false;

    if (s == 0)
    {
        // 3. Pattern start: chain, pending action, loop counters, drift.
        const bool chained = engine.chainStep(isOn(cache.chainOn), fromTable(chainValues, cache.chainEvery));
        const bool result = engine.applyPending(knobs, morphBars, chained);
        const juce::int64 previousLoops = engine.loops;
        ++engine.loops;
        if (!engine.lock)
        {
            ++engine.unlockedLoops;
            const double drift = paramValue(cache.drift);
            const int every = std::max(fromTable(rsEvery, cache.every), 1);
            if (drift > 0.0 && previousLoops > 0 && engine.loops % every == 0)
            {
                const int dubSteps = rounded(knobs[talvek::kDubSteps]);
                const int dubLen = std::min(dubSteps > 0 ? dubSteps : len, 32);
                engine.driftTick(knobs, isOn(cache.acid2On), drift, paramValue(cache.gravity), std::max(len, dubLen));
            }
        }
        if (result)
            releaseAcid(time);
    }
    else if (launch && engine.pendingKind != talvek::pendingNone)
    {
        // 4. A slot recall that glides waits for the pattern start.
        if (!(engine.pendingKind == talvek::pendingRecall && morphBars > 0))
        {
            actionWasPending = true;
            if (engine.applyPending(knobs, morphBars, false))
                releaseAcid(time);
        }
    }

    // 5. An armed preset's parameter values land once the preset itself has.
    if ((s == 0 || (launch && (actionWasPending || rootWasPending))) && armedPending.load()
        && engine.pendingKind != talvek::pendingPreset)
        landArmedValues();

    // 6. Root sequence.
    if (s == 0 && isOn(cache.rootSeqOn))
    {
        int entries[8] {};
        int count = 0;
        for (auto& r : rootSequence.rootSeq)
            if (const int v = r.load(); v >= 0)
                entries[count++] = v;
        if (count > 0)
        {
            const int old = rootSeqCounter++;
            if (floorMod(old, fromTable(rsEvery, cache.rootSeqEvery)) == 0)
            {
                rootSeqPos = int(floorMod(rootSeqPos + 1, count));
                talvek::Knobs k = readKnobs();
                k[talvek::kRoot] = entries[rootSeqPos];
                engine.writePendingKnobs(k);
            }
        }
    }

    // 7. A root key from the MIDI input waits for the pattern start or a launch point.
    if (s == 0 || launch)
    {
        const int r = pendingRoot.exchange(-1);
        if (r >= 0)
        {
            talvek::Knobs k = readKnobs();
            k[talvek::kRoot] = r;
            engine.writePendingKnobs(k);
        }
    }
    knobs = readKnobs();

    // 8. Morph, at the speed chosen when it began.
    const double stepFraction = double(s) / double(len);
    if (engine.morphing)
    {
        const double bars = double(std::max(engine.morphBars, 1));
        engine.morphStep((double(engine.loops - engine.morphStart - 1) + stepFraction) / bars);
        knobs = readKnobs();
    }

    // 9. LFOs: their clock is the pattern position in loops.
    std::array<talvek::LfoSet, 2> sets;
    LfoPoints points;
    lfoSets(sets, points);
    const double x = double(engine.loops - 1) + stepFraction;
    lfoPosition = x;
    const talvek::LfoOffsets lfo = talvek::lfoOffsets(sets[0], sets[1], x);
    for (size_t i = 0; i < lfoOffsets.size() && i < lfo.size(); ++i)
        lfoOffsets[i] = float(lfo[i]);
    lfoTimeline.push({ time, x, samplesPerStep, len });

    // 10, 11. The drums follow the global step, not the pattern length, Repeat or Half.
    beatSlotSync();
    beat.locked = engine.lock;
    const double swing = paramValue(cache.swing);
    const juce::int64 swingSamples = juce::int64(samplesPerStep * swing * 0.5);
    const bool oddGlobal = floorMod(globalStep, 2) == 1;
    publishedBeatStep = int(floorMod(globalStep, 16));
    publishedGlobalStep = globalStep;
    beatStep(time + (oddGlobal ? swingSamples : 0), samplesPerStep, globalStep);

    // 12. Played position and step length under Repeat and Half.
    int src = s;
    double d = samplesPerStep;
    if (!momentary[2])
        play.repeatStart = -1;
    else
    {
        if (play.repeatStart < 0)
        {
            play.repeatStart = s;
            play.repeatAnchor = s - s % 4;
        }
        src = (play.repeatAnchor + s % 4) % len;
    }
    if (!momentary[3])
        play.halfStart = -1;
    else
    {
        if (play.halfStart < 0)
            play.halfStart = s;
        const int k = int(floorMod(s - play.halfStart, len));
        src = (play.halfStart + k / 2) % len;
        if (k % 2 == 1)
        {
            publishedStep = src;
            return;
        }
        d = 2.0 * samplesPerStep;
    }

    // 13. The played pattern.
    const talvek::Pattern pattern = talvek::computePattern(engine.lat, perfKnobs(knobs), &engine.ovr);

    // 14. Chord position.
    const int div = fromTable(rateDivs, cache.dubRate);
    const int dubLen = std::max(pattern.dubLen, 1);
    bool chordStep = true;
    int di = 0;
    if (div == 1)
        di = pattern.dubLen == pattern.len ? src : int(floorMod(globalStep + src - s, dubLen));
    else
    {
        chordStep = floorMod(globalStep, div) == 0;
        di = int(floorMod(floorDiv(globalStep, div), dubLen));
    }
    di = std::clamp(di, 0, talvek::numSteps - 1);
    src = std::clamp(src, 0, talvek::numSteps - 1);
    publishedDubStep = di;

    // 15. Swing and jitter. The four draws are taken even without jitter, so switching it on
    // later does not depend on what played before.
    const juce::int64 t = time + (s % 2 == 1 ? swingSamples : 0);
    const double jitter = paramValue(cache.jitter) * 0.012 * sampleRate;
    juce::int64 voiceTime[4];
    for (auto& vt : voiceTime)
        vt = t + juce::int64(double(jitterState = talvek::xorshift32(jitterState)) / 4294967296.0 * jitter);
    const juce::int64 tA1 = voiceTime[0], tA2 = voiceTime[1], tC = voiceTime[2], tB = voiceTime[3];

    const double e = std::clamp(paramValue(cache.energy), -1.0, 1.0);
    const double up = std::max(e, 0.0), down = std::max(-e, 0.0);
    const bool breakDown = momentary[1], filterDown = momentary[5];
    const double drift = paramValue(cache.drift);
    const double loopPos = double(engine.loops) + double(src) / double(len);
    // Knobs loaded from files reach here unclamped; as times and pitches they must lie in range.
    const talvek::Knobs played = talvek::clampKnobs(knobs);
    const int root = rounded(played[talvek::kRoot]);
    const double gate = played[talvek::kGate];

    // 16-18. The two acid lines.
    struct LineVoice
    {
        talvek::ParamPtr onParam, cutoffParam;
        int lfoTarget, octKnob, channel;
        juce::int64 time;
        double wobblePhase;
        talvek::dsp::Acid303& voice;
        const talvek::AcidRow& row;
        bool conditions;
    };
    const LineVoice lines[2] = {
        { cache.acidOn, cache.cutoff, talvek::lfoCutoff, talvek::kAcidOct, talvek::chanAcid, tA1, 0.0, synth.acid,
          pattern.acid, true },
        { cache.acid2On, cache.acid2Cutoff, talvek::lfoAcid2Cutoff, talvek::kAcid2Oct, talvek::chanAcid2, tA2, 0.9,
          synth.acid2, pattern.acid2, false },
    };
    for (size_t li = 0; li < 2; ++li)
    {
        const LineVoice& ls = lines[li];
        talvek::HeldLine& line = play.lines[li];
        auto& slideOn = slideHeld[li];
        const talvek::AcidStep& st = ls.row[size_t(src)];
        const bool plays = isOn(ls.onParam) && !breakDown && st.on
                           && (!ls.conditions || conditionPasses(engine.ovr.cond[size_t(src)], engine.loops, momentary[0]));
        if (!plays)
        {
            if (line.tie)
            {
                if (validNote(line.heldNote))
                    noteOut.note(ls.time, ls.channel, line.heldNote, 0);
                ls.voice.noteOff(ls.time);
                line.heldNote = -1;
                line.tie = false;
                // The second line's slide controller ends with its note; the first keeps it on
                // until its next note or a release.
                if (li == 1)
                    if (const int cc = slideOn.exchange(-1); cc >= 0)
                        noteOut.controller(ls.time, ls.channel, cc, 0);
            }
            continue;
        }

        const int n = root + 12 * rounded(played[ls.octKnob]) + scaleSemitones(pattern, st.note) + 12 * st.oct + 36;
        double c = clamp01(paramValue(ls.cutoffParam) + lfo[size_t(ls.lfoTarget)]) + (filterDown ? 0.35 : 0.0) + 0.3 * up
                   - 0.3 * down;
        double hz = c < 0.0 ? 60.0 : 60.0 * std::exp2(7.5 * std::min(c, 1.0));
        hz = std::min(hz * driftWobble(loopPos, ls.wobblePhase, drift), 9000.0);
        talvek::dsp::AcidEvent on;
        on.time = ls.time;
        on.kind = 0;
        on.accent = st.acc ? 1 : 0;
        on.slide = line.tie ? 1 : 0;
        on.frequency = 440.0 * std::exp2(double(n - 69) / 12.0);
        on.cutoff = hz;
        ls.voice.pushEvent(on);
        const juce::int64 noteEnd = ls.time + juce::int64(gate * d);
        if (!st.slide)
            ls.voice.noteOff(noteEnd);

        const int velocity = st.acc ? 120 : 80;
        auto noteOn = [&] {
            if (!validNote(n))
                return;
            noteOut.pullNoteOffs(ls.channel, n, ls.time);
            noteOut.note(ls.time, ls.channel, n, velocity);
        };
        if (line.tie)
        {
            if (line.heldNote != n)
            {
                // The new note starts 4 ms before the old one ends, so a receiving synth glides.
                noteOn();
                if (validNote(line.heldNote))
                    noteOut.note(ls.time + juce::int64(0.004 * sampleRate), ls.channel, line.heldNote, 0);
            }
        }
        else
        {
            if (const int cc = slideOn.exchange(-1); cc >= 0)
                noteOut.controller(ls.time, ls.channel, cc, 0);
            noteOn();
        }

        if (st.slide)
        {
            const int setting = portSettings.slideCc;
            const int current = slideOn.load();
            if (setting >= 0 && setting != current)
            {
                if (current >= 0)
                    noteOut.controller(ls.time, ls.channel, current, 0);
                noteOut.controller(ls.time, ls.channel, setting, 127);
                slideOn = setting;
            }
            line.heldNote = n;
            line.tie = true;
        }
        else
        {
            if (validNote(n))
                noteOut.note(noteEnd, ls.channel, n, 0);
            line.heldNote = -1;
            line.tie = false;
        }
    }

    if (chordStep)
    {
        const double dd = d * double(div);
        const bool dubOn = isOn(cache.dubOn);
        const talvek::DubStep& ds = pattern.dub[size_t(di)];
        const int shape = std::clamp(rounded(played[talvek::kChord]), 0, talvek::numChords - 1);
        auto chordOf = [&](bool withSpread) {
            Chord ch;
            const int r = int(floorMod(scaleSemitones(pattern, ds.move), 12));
            const int base = root + 12 * rounded(played[talvek::kDubOct]) + (withSpread ? 12 * ds.spreadOct : 0) + r
                             + (r < 7 ? 12 : 0) + 36;
            ch.count = std::min(talvek::chordLen[size_t(shape)], 5);
            for (int k = 0; k < ch.count; ++k)
                ch.notes[k] = base + talvek::chords[size_t(shape)][size_t(k)];
            return ch;
        };
        const double c = clamp01(paramValue(cache.dubCutoff) + lfo[talvek::lfoDubCutoff]) + (filterDown ? 0.35 : 0.0)
                         + 0.3 * up - 0.15 * down;

        // 19. Stab.
        if (dubOn && ds.on && conditionPasses(engine.ovr.condDub[size_t(di)], engine.loops, momentary[0]))
        {
            const Chord ch = chordOf(true);
            const double length = std::min(paramValue(cache.dubDecay) + 0.45 * down, 1.0) * 1.4 + 0.08;
            double hz = c < 0.0 ? 60.0 : 60.0 * std::exp2(7.5 * c);
            hz = std::min(hz * driftWobble(loopPos, 1.7, drift), 12000.0);
            synth.dub.trigger(tC, ch.notes, ch.count, hz, length);
            const auto held = juce::int64(std::clamp(length * sampleRate, 0.9 * dd, 4.0 * dd));
            for (int k = 0; k < ch.count; ++k)
            {
                if (!validNote(ch.notes[k]))
                    continue;
                noteOut.pullNoteOffs(talvek::chanChords, ch.notes[k], tC);
                noteOut.note(tC, talvek::chanChords, ch.notes[k], 96);
                noteOut.note(tC + held, talvek::chanChords, ch.notes[k], 0);
            }
        }

        // Pad.
        auto& pad = synth.pad;
        const bool padSounds = dubOn && std::min(paramValue(cache.padLevel) + 0.3 * down, 1.0) > 0.001;
        if (padSounds)
        {
            const Chord ch = chordOf(false);
            const double hz = c < 0.0 ? 48.0 : 0.8 * 60.0 * std::exp2(7.5 * c);
            if (!pad.holds(ch.notes, ch.count))
                pad.setChord(tC, ch.notes, ch.count, hz);
            bool same = ch.count == play.padNoteCount;
            for (int k = 0; same && k < ch.count; ++k)
                same = ch.notes[k] == play.padNotes[size_t(k)];
            if (!same)
            {
                for (int k = 0; k < play.padNoteCount; ++k)
                    if (validNote(play.padNotes[size_t(k)]))
                        noteOut.note(tC, talvek::chanPad, play.padNotes[size_t(k)], 0);
                play.padNoteCount = ch.count;
                for (int k = 0; k < ch.count; ++k)
                {
                    play.padNotes[size_t(k)] = ch.notes[k];
                    if (!validNote(ch.notes[k]))
                        continue;
                    noteOut.pullNoteOffs(talvek::chanPad, ch.notes[k], tC + 1);
                    noteOut.note(tC + 1, talvek::chanPad, ch.notes[k], 80);
                }
            }
        }
        else
        {
            // Released once: a second release would restart a fade already under way.
            bool unreleased = false;
            for (const auto& slot : pad.slots)
                unreleased = unreleased || (!slot.isSilent() && slot.release < 0);
            if (play.padNoteCount > 0 || unreleased)
            {
                if (unreleased)
                    pad.releaseAll(tC);
                for (int k = 0; k < play.padNoteCount; ++k)
                    if (validNote(play.padNotes[size_t(k)]))
                        noteOut.note(tC, talvek::chanPad, play.padNotes[size_t(k)], 0);
                play.padNoteCount = 0;
            }
        }

        // 20. Sub bass.
        const talvek::BassStep& bs = pattern.bass[size_t(di)];
        if (isOn(cache.bassOn) && !breakDown && bs.on)
        {
            const int r = int(floorMod(scaleSemitones(pattern, bs.degree), 12));
            const int note = root + 12 * bs.alt + (r >= 7 ? r - 12 : r) + 24;
            const bool pedal = rounded(played[talvek::kBassStyle]) < 1;
            const double bassDecay = paramValue(cache.bassDecay);
            const double length = pedal ? dd * double(bs.len) * 0.92 : dd * (bassDecay * 1.6 + 0.35);
            const double decay = pedal ? 0.0 : 0.25 * bassDecay + 0.03;
            const double filter = pedal ? 0.12 : 0.6 * decay + 0.01;
            synth.subNote(tB, juce::int64(length), 440.0 * std::exp2(double(note - 69) / 12.0), decay, filter);
            if (validNote(note))
            {
                noteOut.pullNoteOffs(talvek::chanSub, note, tB);
                noteOut.note(tB, talvek::chanSub, note, 100);
                noteOut.note(tB + juce::int64(length), talvek::chanSub, note, 0);
            }
        }
    }

    // 21.
    publishedStep = src;
}

void TalvekProcessor::beatStep(juce::int64 time, double samplesPerStep, juce::int64 globalStep)
{
    // The drum machine's notes go to the note-out queue; a retriggered hit ends its previous
    // note first.
    struct Sink final : talvek::mod::NoteSink
    {
        talvek::NoteOutQueue& queue;
        explicit Sink(talvek::NoteOutQueue& q) : queue(q) {}
        void note(int64_t t, int channel, int number, int velocity) override
        {
            if (number < 0 || number >= 128)
                return;
            if (velocity > 0)
                queue.pullNoteOffs(channel, number, t);
            queue.note(t, channel, number, std::min(velocity, 127));
        }
    } sink(noteOut);

    talvek::mod::BeatStepInput in;
    in.fillDown = momentary[0];
    in.breakDown = momentary[1];
    in.energy = std::clamp(paramValue(cache.energy), -1.0, 1.0);
    beat.step(time, samplesPerStep, globalStep, in, sink);
}

void TalvekProcessor::releaseAcid(juce::int64 time)
{
    const int channels[2] = { talvek::chanAcid, talvek::chanAcid2 };
    talvek::dsp::Acid303* voices[2] = { &synth.acid, &synth.acid2 };
    for (size_t li = 0; li < 2; ++li)
    {
        auto& line = play.lines[li];
        if (const int cc = slideHeld[li].exchange(-1); cc >= 0)
            noteOut.controller(time, channels[li], cc, 0);
        if (validNote(line.heldNote))
            noteOut.note(time, channels[li], line.heldNote, 0);
        voices[li]->noteOff(time);
        line.heldNote = -1;
        line.tie = false;
    }
}

void TalvekProcessor::releaseAll(juce::int64 time)
{
    synth.releaseVoices(time); // both acid queues emptied, the pad released
    beat.triggers.clear();
    // The held notes' note-offs are queued before the queue is released, so a held note whose
    // note-on had not gone out yet loses its note-off with it.
    releaseAcid(time);
    for (int k = 0; k < play.padNoteCount; ++k)
        if (validNote(play.padNotes[size_t(k)]))
            noteOut.note(time, talvek::chanPad, play.padNotes[size_t(k)], 0);
    play.padNoteCount = 0;
    noteOut.releaseAt(time);
}
