// The two acid lines of a step: each step's note into its voice's queue and as MIDI, ties and
// glides carried from one step to the next, and the release of both lines.
#include "processor/StepPlayer.h"

#include "engine/Pattern.h"
#include "processor/StepPlayerRules.h"
#include "sound/Acid303.h"
#include "sound/Dsp.h"

#include <utility>

namespace talvek
{
using namespace steprules;

namespace
{
// What tells the two lines apart. Only the first line has step conditions.
struct LineVoice
{
    bool on;
    double cutoff;
    int lfoTarget, octKnob, channel;
    int64_t time;
    double wobblePhase; // sets the lines' drift wobbles apart
    const AcidRow& row;
    bool conditions;
};

LineVoice lineVoice(size_t line, const StepSettings& set, const Pattern& pattern, int64_t tA1, int64_t tA2)
{
    if (line == 0)
        return { set.acidOn, set.cutoff, lfoCutoff, kAcidOct, chanAcid, tA1, 0.0, pattern.acid, true };
    return { set.acid2On, set.acid2Cutoff, lfoAcid2Cutoff, kAcid2Oct, chanAcid2, tA2, 0.9, pattern.acid2, false };
}
} // namespace

dsp::Acid303& StepPlayer::acidVoice(size_t line) noexcept
{
    return line == 0 ? parts.synth.acid : parts.synth.acid2;
}

void StepPlayer::playAcidLine(size_t line, const Notes& n)
{
    const LineVoice lv = lineVoice(line, n.set, n.pattern, n.tA1, n.tA2);
    HeldLine& held = lines[line];
    const AcidStep& st = lv.row[size_t(n.src)];
    const bool plays = lv.on && !n.breakDown && st.on
                       && (!lv.conditions || conditionPasses(parts.engine.ovr.cond[size_t(n.src)], n.fillDown));
    if (!plays)
    {
        if (held.tie)
            endTiedNote(line, lv.time, lv.channel);
        return;
    }

    const int note = n.root + 12 * rounded(n.played[lv.octKnob]) + scaleSemitones(n.pattern, st.note) + 12 * st.oct + 36;
    // The Filter pad opens the filter; energy opens or closes it.
    const double c = clamp01(lv.cutoff + n.lfo[size_t(lv.lfoTarget)]) + (n.filterDown ? 0.35 : 0.0) + 0.3 * n.up
                     - 0.3 * n.down;
    dsp::AcidEvent on;
    on.time = lv.time;
    on.kind = 0;
    on.accent = st.acc ? 1 : 0;
    on.slide = held.tie ? 1 : 0;
    on.frequency = dsp::noteToHz(double(note));
    on.cutoff = dsp::acidCutoffHz(c, driftWobble(n.loopPos, lv.wobblePhase, n.drift));
    dsp::Acid303& voice = acidVoice(line);
    voice.pushEvent(on);
    const int64_t noteEnd = lv.time + int64_t(n.gate * n.d);
    if (!st.slide)
        voice.noteOff(noteEnd);

    sendAcidNoteOn(held, lv.time, lv.channel, note, st.acc ? 120 : 80, n.set.sampleRate);
    if (st.slide)
        holdAcidNote(held, lv.time, lv.channel, note, n.set.slideCc);
    else
    {
        if (validNote(note))
            parts.noteOut.note(noteEnd, lv.channel, note, 0);
        held.heldNote = -1;
        held.tie = false;
    }
}

// A tied step sends no new note when the pitch stays, so the MIDI note spans both steps; a new
// pitch starts 4 ms before the old one ends, so a receiving synth glides.
void StepPlayer::sendAcidNoteOn(HeldLine& held, int64_t time, int channel, int note, int velocity, double sampleRate)
{
    if (held.tie)
    {
        if (held.heldNote == note)
            return;
        if (validNote(note))
            sendNoteOn(time, channel, note, velocity);
        if (validNote(held.heldNote))
            parts.noteOut.note(time + int64_t(0.004 * sampleRate), channel, held.heldNote, 0);
        return;
    }
    if (const int cc = std::exchange(held.slideCcOn, -1); cc >= 0)
        parts.noteOut.controller(time, channel, cc, 0);
    if (validNote(note))
        sendNoteOn(time, channel, note, velocity);
}

// A sliding step holds its note into the next one and turns the glide controller on.
void StepPlayer::holdAcidNote(HeldLine& held, int64_t time, int channel, int note, int32_t slideCc)
{
    const int current = held.slideCcOn;
    if (slideCc >= 0 && slideCc != current)
    {
        if (current >= 0)
            parts.noteOut.controller(time, channel, current, 0);
        parts.noteOut.controller(time, channel, slideCc, 127);
        held.slideCcOn = slideCc;
    }
    held.heldNote = note;
    held.tie = true;
}

// A line that stops after a slide ends its held note. The second line's glide controller ends
// with it; the first keeps it on until its next note or a release.
void StepPlayer::endTiedNote(size_t line, int64_t time, int channel)
{
    HeldLine& held = lines[line];
    if (validNote(held.heldNote))
        parts.noteOut.note(time, channel, held.heldNote, 0);
    acidVoice(line).noteOff(time);
    held.heldNote = -1;
    held.tie = false;
    if (line == 1)
        if (const int cc = std::exchange(held.slideCcOn, -1); cc >= 0)
            parts.noteOut.controller(time, channel, cc, 0);
}

void StepPlayer::releaseAcid(int64_t time)
{
    const int channels[2] = { chanAcid, chanAcid2 };
    for (size_t line = 0; line < 2; ++line)
    {
        HeldLine& held = lines[line];
        if (const int cc = std::exchange(held.slideCcOn, -1); cc >= 0)
            parts.noteOut.controller(time, channels[line], cc, 0);
        if (validNote(held.heldNote))
            parts.noteOut.note(time, channels[line], held.heldNote, 0);
        acidVoice(line).noteOff(time);
        held.heldNote = -1;
        held.tie = false;
    }
}
} // namespace talvek
