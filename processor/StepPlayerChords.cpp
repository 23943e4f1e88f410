// The harmonic lines of a chord step: the stab, the pad that sustains the chord under it, and
// the sub bass; and the release of everything.
#include "processor/StepPlayer.h"

#include "engine/MusicTables.h"
#include "engine/Pattern.h"
#include "processor/StepPlayerRules.h"
#include "sound/Dsp.h"
#include "sound/Dub.h"
#include "sound/Pad.h"

#include <algorithm>

namespace talvek
{
using namespace steprules;

// The chord of this chord step in the chosen shape. Roots below the fifth go up an octave, so
// every chord sits in about the same register; the pad leaves out the stabs' octave spread.
StepPlayer::Chord StepPlayer::chordOf(const Notes& n, bool withSpread) const
{
    const DubStep& ds = n.pattern.dub[size_t(n.di)];
    const int shape = std::clamp(rounded(n.played[kChord]), 0, numChords - 1);
    Chord ch;
    const int r = int(floorMod(scaleSemitones(n.pattern, ds.move), 12));
    const int base = n.root + 12 * rounded(n.played[kDubOct]) + (withSpread ? 12 * ds.spreadOct : 0) + r
                     + (r < 7 ? 12 : 0) + 36;
    ch.count = std::min(chordLen[size_t(shape)], 5);
    for (int k = 0; k < ch.count; ++k)
        ch.notes[k] = base + chords[size_t(shape)][size_t(k)];
    return ch;
}

// A stab rings for its decay (longer as energy falls); its MIDI notes last that long, but at
// least most of a chord step and at most four.
void StepPlayer::playStab(const Notes& n, double c)
{
    const DubStep& ds = n.pattern.dub[size_t(n.di)];
    if (!(n.set.dubOn && ds.on && conditionPasses(parts.engine.ovr.condDub[size_t(n.di)], n.fillDown)))
        return;
    const Chord ch = chordOf(n, true);
    const double length = std::min(n.set.dubDecay + 0.45 * n.down, 1.0) * 1.4 + 0.08;
    const double hz = dsp::chordCutoffHz(c, driftWobble(n.loopPos, 1.7, n.drift));
    parts.synth.dub.trigger(n.tC, ch.notes, ch.count, hz, length);
    const auto held = int64_t(std::clamp(length * n.set.sampleRate, 0.9 * n.dd, 4.0 * n.dd));
    for (int k = 0; k < ch.count; ++k)
    {
        if (!validNote(ch.notes[k]))
            continue;
        sendNoteOn(n.tC, chanChords, ch.notes[k], 96);
        parts.noteOut.note(n.tC + held, chanChords, ch.notes[k], 0);
    }
}

// The pad holds the current chord while the chords play and its level (raised as energy falls)
// is up, whether or not a stab sounds; a new chord crossfades in. Otherwise it is let go once.
void StepPlayer::playPad(const Notes& n, double c)
{
    auto& pad = parts.synth.pad;
    const bool padSounds = n.set.dubOn && std::min(n.set.padLevel + 0.3 * n.down, 1.0) > 0.001;
    if (!padSounds)
    {
        // Released once: a second release would restart a fade already under way.
        bool unreleased = false;
        for (const auto& slot : pad.slots)
            unreleased = unreleased || (!slot.isSilent() && slot.release < 0);
        if (padNoteCount > 0 || unreleased)
        {
            if (unreleased)
                pad.releaseAll(n.tC);
            sendPadOffs(n.tC);
        }
        return;
    }

    const Chord ch = chordOf(n, false);
    if (!pad.holds(ch.notes, ch.count))
        pad.setChord(n.tC, ch.notes, ch.count, dsp::padCutoffHz(c));
    bool same = ch.count == padNoteCount;
    for (int k = 0; same && k < ch.count; ++k)
        same = ch.notes[k] == padNotes[size_t(k)];
    if (same)
        return;
    // The new chord's notes start a sample after the old ones end.
    sendPadOffs(n.tC);
    padNoteCount = ch.count;
    for (int k = 0; k < ch.count; ++k)
    {
        padNotes[size_t(k)] = ch.notes[k];
        if (validNote(ch.notes[k]))
            sendNoteOn(n.tC + 1, chanPad, ch.notes[k], 80);
    }
}

// The sub bass: Pedal holds each note for its length in chord steps; the other styles pluck a
// note whose length and decay follow the bass decay knob.
void StepPlayer::playSub(const Notes& n)
{
    const BassStep& bs = n.pattern.bass[size_t(n.di)];
    if (!(n.set.bassOn && !n.breakDown && bs.on))
        return;
    const int r = int(floorMod(scaleSemitones(n.pattern, bs.degree), 12));
    const int note = n.root + 12 * bs.alt + (r >= 7 ? r - 12 : r) + 24;
    const bool pedal = rounded(n.played[kBassStyle]) < 1;
    const double bassDecay = n.set.bassDecay;
    const double length = pedal ? n.dd * double(bs.len) * 0.92 : n.dd * (bassDecay * 1.6 + 0.35);
    const double decay = pedal ? 0.0 : 0.25 * bassDecay + 0.03;
    const double filter = pedal ? 0.12 : 0.6 * decay + 0.01;
    parts.synth.subNote(n.tB, int64_t(length), dsp::noteToHz(double(note)), decay, filter);
    if (validNote(note))
    {
        sendNoteOn(n.tB, chanSub, note, 100);
        parts.noteOut.note(n.tB + int64_t(length), chanSub, note, 0);
    }
}

void StepPlayer::sendPadOffs(int64_t time)
{
    for (int k = 0; k < padNoteCount; ++k)
        if (validNote(padNotes[size_t(k)]))
            parts.noteOut.note(time, chanPad, padNotes[size_t(k)], 0);
    padNoteCount = 0;
}

void StepPlayer::releaseAll(int64_t time)
{
    parts.synth.releaseVoices(time); // both acid queues emptied, the pad released
    parts.beat.triggers.clear();
    // The held notes' note-offs are queued before the queue is released, so a held note whose
    // note-on had not gone out yet loses its note-off with it.
    releaseAcid(time);
    sendPadOffs(time);
    parts.noteOut.releaseAt(time);
}
} // namespace talvek
