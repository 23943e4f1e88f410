/*
 * Turns the MIDI a Launchpad sends into commands added to out, with the surface's own state kept
 * in st. handle() sorts each message by status: controllers go to button(), pad presses to
 * padOn(), and pad releases to the mute row of beatPad(). Buttons leave shift, the held modifiers,
 * the page and the beat view in st, and those decide what a later pad press means. A pad that uses
 * a held modifier marks it used, so that the button's release does not also count as a tap.
 * releaseHeld() ends open holds without waiting for their releases.
 */
#include "midi/LaunchpadInput.h"

#include "engine/Maths.h"
#include "midi/LaunchpadProtocol.h"

#include <cmath>

namespace talvek::lp
{
namespace
{
using Kind = Command::Kind;

constexpr int slotSave = 1, slotToggle = 3; // the processor's slot modes
constexpr int algoMotif = 4;
constexpr int maxSteps = 32;

// Engine actions the buttons run.
enum : int32_t
{
    actRegen = 1, actMutate = 2, actLock = 3, actHome = 4, actSetHome = 5, actRegenRhythm = 6,
    actRegenNotes = 7, actRegenDubRhythm = 11, actRegenDubChords = 12, actBack = 13, actRegenAcid2 = 15
};

Command make(Kind k, int32_t a = 0, int32_t b = 0, int32_t c = 0) noexcept
{
    Command cmd;
    cmd.kind = k;
    cmd.a = a;
    cmd.b = b;
    cmd.c = c;
    return cmd;
}

// Maps a plain value to 0..1 over the parameter's range: 16 in 1..32 gives 15 / 31, about 0.48. A
// range without width gives 0 instead of a division by zero.
double normalised(const ParamRead& r, double plain) noexcept
{
    const double span = r.maxValue - r.minValue;
    return span > 0.0 ? clamp01((plain - r.minValue) / span) : 0.0;
}

// A parameter that does not exist produces no command, so callers need not check for it.
void setPlain(Param p, const ParamRead& r, double plain, Commands& out) noexcept
{
    if (!r.exists)
        return;
    Command cmd = make(Kind::setParam);
    cmd.param = p;
    cmd.value = normalised(r, plain);
    out.add(cmd);
}

void setPlain(Param p, double plain, const LaunchpadReads& reads, Commands& out) noexcept
{
    setPlain(p, reads.param(p), plain, out);
}

// The value's place counted from minValue: in a range of -1..3, which has five values, a plain 0
// has index 1.
int plainIndex(const ParamRead& r) noexcept
{
    const int count = int(std::lround(r.maxValue - r.minValue)) + 1;
    return roundedInt(r.plain - r.minValue, 0, count - 1, 0);
}

// A switch flips from what it shows now, the pending value included.
void toggle(Param p, const LaunchpadReads& reads, Commands& out) noexcept
{
    const ParamRead r = reads.param(p);
    setPlain(p, r, r.plain >= 0.5 ? 0.0 : 1.0, out);
}

// A choice or integer parameter one value on or back, wrapping around its values.
void step(Param p, int by, const LaunchpadReads& reads, Commands& out) noexcept
{
    const ParamRead r = reads.param(p);
    const int count = int(std::lround(r.maxValue - r.minValue)) + 1;
    // The remainder of a negative number is negative in C++, so count is added before the second
    // one: index 0 stepped by -1 among 5 values gives -1, then 4.
    const int next = ((plainIndex(r) + by) % count + count) % count;
    setPlain(p, r, r.minValue + next, out);
}

// An integer parameter moved by `by`, held inside lo..hi.
void nudge(Param p, int by, int lo, int hi, const LaunchpadReads& reads, Commands& out) noexcept
{
    const ParamRead r = reads.param(p);
    const int now = roundedInt(r.plain, lo, hi, lo);
    // At a limit the command still goes out, carrying the unchanged value.
    setPlain(p, r, std::clamp(now + by, lo, hi), out);
}

void action(int32_t a, Commands& out) noexcept
{
    out.add(make(Kind::action, a));
}
} // namespace

double faderPadValue(int row, bool bipolar) noexcept
{
    // Rows 1..8 spread evenly, from 0 at the bottom to 1 at the top.
    if (!bipolar)
        return double(row - 1) / 7.0;
    // Eight rows have no middle one, so row 4 is made exactly 0.5: below it a row is worth 1/6,
    // above it 1/8, which puts row 5 at 0.625 and row 8 at 1.
    return row <= 4 ? double(row - 1) / 6.0 : 0.5 + double(row - 4) / 8.0;
}

void LaunchpadInput::handle(const uint8_t* data, int size, const LaunchpadReads& reads, Commands& out) noexcept
{
    if (size < 1)
        return;
    // A layout report asks for the device to be set up again; other system exclusive messages are
    // dropped.
    if (data[0] == 0xF0)
    {
        if (isLayoutReport(data, size))
            out.add(make(Kind::reinit));
        return;
    }
    if (size < 3 || data[1] > 0x7F || data[2] > 0x7F)
        return;
    const int status = data[0], number = data[1], value = data[2];
    // The whole status byte is compared, so controllers on channels other than the first are
    // ignored, and so are notes below.
    if (status == 0xB0)
    {
        button(number, value > 0, reads, out);
        return;
    }
    if (status != 0x80 && status != 0x90)
        return;
    // Columns become array indices further down, so numbers that are no pad must stop here.
    if (!isPad(number))
        return;
    const int row = number / 10, column = number % 10;
    // A note-on with velocity 0 is a release in MIDI and takes the note-off path.
    if (status == 0x90 && value > 0)
    {
        padOn(row, column, value, reads, out);
        return;
    }
    // A note-off only ends a held mute pad; on any page, so that a page change during the hold
    // cannot leave the lane held silent.
    if (row == 5 && st.mutePressTime[std::size_t(column - 1)] >= 0)
        beatPad(5, column, false, reads, out);
}

void LaunchpadInput::button(int number, bool pressed, const LaunchpadReads& reads, Commands& out) noexcept
{
    const bool shift = st.shiftHeld;
    auto modifier = [&](Modifier& m) {
        // Taken before the state is overwritten. A repeated press during a hold also yields true
        // here, which is why the callers test !pressed as well.
        const bool wasUnused = m.held && !m.used;
        m.held = pressed;
        m.used = false;
        return wasUnused; // true on a release that ends a hold no pad used
    };

    switch (number)
    {
        case 1:
            if (pressed)
                out.add(make(Kind::dice));
            break;
        case 2:
            if (pressed)
            {
                if (shift)
                    step(Param::cell, 1, reads, out);
                else
                    setPlain(Param::algo, algoMotif, reads, out);
            }
            break;
        case 3:
            if (pressed)
                step(shift ? Param::dubFeel : Param::feel, 1, reads, out);
            break;
        case 4:
            if (pressed)
                step(Param::trigger, 1, reads, out);
            break;
        case 5:
        case 6:
        {
            // A tap moves the crossfade fully to this button's side; a hold during which a slot
            // pad was assigned leaves it alone.
            Modifier& m = number == 5 ? st.xfAButton : st.xfBButton;
            if (modifier(m) && !pressed)
                setPlain(Param::xfade, number == 5 ? 0.0 : 1.0, reads, out);
            break;
        }
        case 7:
        {
            // Has to be read before modifier() clears used. Releasing after keys were entered
            // turns the sequence on, even if it was on already, while a plain tap flips it.
            const bool entered = !pressed && st.rootSeqButton.held && st.rootSeqButton.used;
            const bool tapped = modifier(st.rootSeqButton);
            st.rootPadCount = 0;
            if (entered)
                setPlain(Param::rootSeqOn, 1.0, reads, out);
            else if (tapped && !pressed)
                toggle(Param::rootSeqOn, reads, out);
            break;
        }
        case 8:
            if (pressed)
                step(Param::dubOct, shift ? -1 : 1, reads, out);
            break;
        case 10:
            // A tap saves into the first empty slot, and does nothing when there is none; a hold
            // that edited a step's condition saves nothing.
            if (modifier(st.conditionButton) && !pressed)
            {
                const int slot = reads.firstEmptySlot();
                if (slot >= 0)
                    out.add(make(Kind::slot, slot, slotSave));
            }
            break;
        case 19:
            if (modifier(st.chainButton) && !pressed)
                toggle(Param::chainOn, reads, out);
            break;
        case 20:
            if (pressed)
                out.add(make(Kind::togglePlayRequest));
            break;
        case 29: if (pressed) action(actRegenDubRhythm, out); break;
        case 30: if (pressed) action(actRegenDubChords, out); break;
        case 39:
            // Shift selects the second acid voice only while that voice is enabled; otherwise the
            // button regenerates the notes as it does without shift.
            if (pressed)
                action(shift && reads.acid2Enabled() ? actRegenAcid2 : actRegenNotes, out);
            break;
        case 40:
            if (pressed)
            {
                // Changing the view also closes an open fader page, which would otherwise keep
                // taking the pads and hide the new view.
                st.beatView = !st.beatView;
                st.lpPage = 0;
                st.pageLatch = false;
            }
            break;
        case 49: if (pressed) action(actRegenRhythm, out); break;
        case 50: pageButton(1, pressed, reads); break;
        case 59: if (pressed) action(actMutate, out); break;
        case 60: pageButton(0, pressed, reads); break;
        case 69: if (pressed) action(actLock, out); break;
        case 70:
            if (pressed)
            {
                if (shift)
                    stepRoot(-1, reads, out);
                else
                    nudge(Param::acidOct, -1, -1, 3, reads, out);
            }
            break;
        case 79: if (pressed) action(shift ? actSetHome : actHome, out); break;
        case 80:
            if (pressed)
            {
                if (shift)
                    stepRoot(1, reads, out);
                else
                    nudge(Param::acidOct, 1, -1, 3, reads, out);
            }
            break;
        case 89: if (pressed) action(shift ? actBack : actRegen, out); break;
        case 90: st.shiftHeld = pressed; break;
        // The result stays in 1..32, so shift at 3 steps gives 1, not -1.
        case 91: if (pressed) nudge(Param::steps, shift ? -4 : -1, 1, maxSteps, reads, out); break;
        case 92: if (pressed) nudge(Param::steps, shift ? 4 : 1, 1, maxSteps, reads, out); break;
        case 93: toggleButton(0, Param::acidOn, pressed, true, reads, out); break;
        case 94: toggleButton(1, Param::dubOn, pressed, true, reads, out); break;
        case 95: toggleButton(2, Param::bassOn, pressed, true, reads, out); break;
        case 96: toggleButton(3, Param::acid2On, pressed, reads.acid2Enabled(), reads, out); break;
        case 101: case 102: case 103: case 104: case 105: case 106:
            // Remembered so that releaseHeld() can send the matching end; buttons 101..106 become
            // 0..5.
            st.momentaryHeld[std::size_t(number - 101)] = pressed;
            out.add(make(Kind::momentary, number - 101, pressed ? 1 : 0));
            break;
        case 107:
            st.throwAcidHere = pressed;
            out.add(make(Kind::throwAcid, pressed ? 1 : 0));
            break;
        case 108:
            st.throwDubHere = pressed;
            out.add(make(Kind::throwDub, pressed ? 1 : 0));
            break;
        default: break;
    }
}

// Buttons 60 (page 1) and 50 (page 2; page 3 with shift while the second acid voice is enabled).
// A tap latches the page until the same button is tapped again; a hold shows it only while held.
void LaunchpadInput::pageButton(int which, bool pressed, const LaunchpadReads& reads) noexcept
{
    int64_t& pressTime = st.pagePressTime[std::size_t(which)];
    const int64_t now = reads.samplePos();
    if (pressed)
    {
        const int page = st.shiftHeld && reads.acid2Enabled() ? 3 : which + 1;
        // Comparing the page as well lets a press for another page switch straight to it instead
        // of closing the one shown.
        if (!st.pageLatch || st.lpPage != page)
        {
            st.lpPage = uint8_t(page);
            st.pageLatch = true;
            pressTime = now;
        }
        else
        {
            // The latch is already off when this press is released, so the release leaves the page
            // closed.
            st.lpPage = 0;
            st.pageLatch = false;
            pressTime = -1;
        }
        return;
    }
    // After a short tap the latch survives the release, and the page stays until a later press.
    if (st.pageLatch && heldLong(pressTime, now, reads.sampleRate()))
    {
        st.lpPage = 0;
        st.pageLatch = false;
    }
    pressTime = -1;
}

// Voice switches: a tap toggles, a hold of more than 300 ms toggles back on release.
void LaunchpadInput::toggleButton(int which, Param p, bool pressed, bool allowed, const LaunchpadReads& reads,
                                  Commands& out) noexcept
{
    int64_t& pressTime = st.togglePressTime[std::size_t(which)];
    if (pressed)
    {
        // A refused press toggles nothing and stores no press time, so its release has no hold of
        // its own to measure.
        if (!allowed)
            return;
        // Acts on the press, so the voice changes without waiting to learn whether this is a tap
        // or a hold.
        toggle(p, reads, out);
        pressTime = reads.samplePos();
        return;
    }
    if (heldLong(pressTime, reads.samplePos(), reads.sampleRate()))
        toggle(p, reads, out);
    pressTime = -1;
}

void LaunchpadInput::stepRoot(int by, const LaunchpadReads& reads, Commands& out) const noexcept
{
    // Starting from the root still waiting lets several presses within one bar add up: a pending
    // 11 stepped by 1 becomes 0, and stepped again 1.
    int current = reads.pendingRoot();
    if (current < 0)
        current = roundedInt(reads.knobs()[kRoot], 0, 1 << 20, 0) % 12;
    setRoot(((current + by) % 12 + 12) % 12, reads, out);
}

// While the transport runs a root waits for the next bar; stopped, it is set at once.
void LaunchpadInput::setRoot(int semitone, const LaunchpadReads& reads, Commands& out) const noexcept
{
    if (reads.running())
        out.add(make(Kind::pendingRoot, semitone));
    else
        setPlain(Param::root, semitone, reads, out);
}

void LaunchpadInput::padOn(int row, int column, int velocity, const LaunchpadReads& reads, Commands& out) noexcept
{
    // An open page takes the whole grid, so this test precedes every other meaning of a pad.
    if (st.lpPage != 0)
    {
        faderPad(row, column, reads, out);
        return;
    }
    if (row >= 5)
    {
        if (st.beatView)
            beatPad(row, column, true, reads, out);
        else
            gridPad(row, column, velocity, reads, out);
        return;
    }
    // Tested before the keyboard rows, since this pad lies in one of them and would otherwise be
    // looked up as a key.
    if (row == 3 && column == 8)
    {
        step(Param::scale, st.shiftHeld ? -1 : 1, reads, out);
        return;
    }
    if (row == 3 || row == 4)
    {
        const int semitone = (row == 3 ? lpWhiteKeys : lpBlackKeys)[std::size_t(column - 1)];
        // A negative entry marks a pad with no key behind it.
        if (semitone >= 0)
            keyboardPad(semitone, reads, out);
        return;
    }
    if (row == 2)
    {
        // Columns 1..4 choose algorithms 0..3 and columns 5..8 choose chords 0..3.
        if (column <= 4)
            setPlain(Param::algo, column - 1, reads, out); // Pulse, Walk, Arp, Call
        else
            setPlain(Param::chord, column - 5, reads, out); // 7th, 9th, sus, triad
        return;
    }
    slotPad(column, out);
}

// Rows 8..5 are the 32 steps, eight to a row from the top.
void LaunchpadInput::gridPad(int row, int column, int velocity, const LaunchpadReads& reads, Commands& out) noexcept
{
    // Row 8 column 1 is step 0, row 6 column 3 is (8 - 6) * 8 + 2 = 18, and row 5 column 8 is step
    // 31.
    const int stepIndex = (8 - row) * 8 + column - 1;
    const bool chordLine = st.shiftHeld;
    const Knobs k = reads.knobs();
    int length = roundedInt(k[kSteps], 1, maxSteps, 16);
    if (chordLine)
    {
        // The chord line has a length of its own only from 1 up; 0 makes it follow the main
        // length. With 12, pads for steps 12..31 do nothing.
        const int dubSteps = roundedInt(k[kDubSteps], 0, maxSteps, 0);
        if (dubSteps >= 1)
            length = dubSteps;
    }
    if (stepIndex >= length)
        return;
    if (st.conditionButton.held)
    {
        // Marking the hold as used keeps the button's release from saving a slot.
        st.conditionButton.used = true;
        out.add(make(Kind::gridCondition, stepIndex, chordLine ? 1 : 0));
        return;
    }
    // A hard hit also accents the step; otherwise the accent stays as generated.
    out.add(make(Kind::gridToggle, stepIndex, chordLine ? 1 : 0, velocity >= 110 ? 1 : -1));
}

void LaunchpadInput::keyboardPad(int semitone, const LaunchpadReads& reads, Commands& out) noexcept
{
    Modifier& seq = st.rootSeqButton;
    // Without the sequence button a key simply sets the root; with it, keys are collected as
    // sequence entries.
    if (!seq.held)
    {
        setRoot(semitone, reads, out);
        return;
    }
    // The first key of a hold starts the root sequence afresh.
    if (!seq.used)
    {
        seq.used = true;
        st.rootPadCount = 0;
        out.add(make(Kind::clearRootSeq));
    }
    // Entries are numbered 0..7 in the order pressed, and a ninth key in the same hold is dropped.
    if (st.rootPadCount < 8)
        out.add(make(Kind::rootSeqEntry, st.rootPadCount++, semitone));
}

void LaunchpadInput::slotPad(int column, Commands& out) noexcept
{
    Command cmd = make(Kind::setParam);
    cmd.value = double(column) / 8.0; // xfA and xfB count slots 1..8, 0 for none
    // If several modifiers are held at once the first match wins: side A, then side B, then the
    // chain. The others stay unused, so their releases still act as taps.
    if (st.xfAButton.held)
    {
        st.xfAButton.used = true;
        cmd.param = Param::xfA;
        out.add(cmd);
    }
    else if (st.xfBButton.held)
    {
        st.xfBButton.used = true;
        cmd.param = Param::xfB;
        out.add(cmd);
    }
    else if (st.chainButton.held)
    {
        // The first slot of a hold clears the old chain and later ones extend the new one, so the
        // clear must go out before the append.
        if (!st.chainButton.used)
        {
            st.chainButton.used = true;
            out.add(make(Kind::clearChain));
        }
        out.add(make(Kind::appendChain, column - 1));
    }
    else
        out.add(make(Kind::slot, column - 1, st.shiftHeld ? slotSave : slotToggle));
}

void LaunchpadInput::faderPad(int row, int column, const LaunchpadReads& reads, Commands& out) const noexcept
{
    // A column with no active fader on this page ignores the press.
    if (!faderActive(st.lpPage, column, reads.acid2Enabled()))
        return;
    // The command counts pages and faders from 0, while st.lpPage and column count from 1.
    Command cmd = make(Kind::setFader, st.lpPage - 1, column - 1);
    cmd.value = faderPadValue(row, isEnergyFader(st.lpPage, column));
    out.add(cmd);
}

void LaunchpadInput::beatPad(int row, int column, bool pressed, const LaunchpadReads& reads, Commands& out) noexcept
{
    const int lane = column - 1;
    if (row == 5)
    {
        // Held: silent while held. Tapped (300 ms or less): the mute flips.
        int64_t& pressTime = st.mutePressTime[std::size_t(lane)];
        // Holds are measured in samples: at 48000 Hz the 300 ms limit is 14400 samples.
        const int64_t now = reads.samplePos();
        if (pressed)
        {
            pressTime = now;
            out.add(make(Kind::beatHold, lane, 1));
        }
        else if (pressTime >= 0)
        {
            // The hold ends for taps and long presses alike, before a tap's mute flip is sent.
            out.add(make(Kind::beatHold, lane, 0));
            if (!heldLong(pressTime, now, reads.sampleRate()))
                out.add(make(Kind::beatMuteToggle, lane));
            pressTime = -1;
        }
        return;
    }
    if (!pressed)
        return;
    if (row == 6)
    {
        // Row 6 picks the lane that rows 8 and 7 then show and edit.
        st.beatLane = lane;
        return;
    }
    // Row 8 holds steps 0..7 and row 7 steps 8..15, so row 7 column 1 is step 8.
    const int stepIndex = row == 8 ? column - 1 : column + 7;
    const int length = std::clamp(reads.beatLaneLength(st.beatLane), 1, 16);
    if (stepIndex >= length)
        return;
    // The cell flips; an edit that only restores what the lane plays anyway is dropped.
    const BeatCell cell = reads.beatCell(st.beatLane, stepIndex);
    const bool on = !cell.sounds;
    // Silencing a cell that sounds by default sends 0. Pressing it again wants it on, which equals
    // the default, so -1 goes out to remove the edit instead of storing a 1.
    out.add(make(Kind::beatEdit, st.beatLane, stepIndex, on == cell.soundsByDefault ? -1 : (on ? 1 : 0)));
}

// Sends the end of each hold still open and then forgets it, so a second call adds nothing. The
// latched page, the beat view and the chosen lane are kept.
void LaunchpadInput::releaseHeld(Commands& out) noexcept
{
    for (int lane = 0; lane < 8; ++lane)
        if (st.mutePressTime[std::size_t(lane)] >= 0)
        {
            // No mute flip is sent, however short the hold was, and a late release of the pad is
            // then ignored.
            st.mutePressTime[std::size_t(lane)] = -1;
            out.add(make(Kind::beatHold, lane, 0));
        }
    for (int n = 0; n < 6; ++n)
        if (st.momentaryHeld[std::size_t(n)])
            out.add(make(Kind::momentary, n, 0));
    st.momentaryHeld = {};
    if (st.throwAcidHere)
        out.add(make(Kind::throwAcid, 0));
    if (st.throwDubHere)
        out.add(make(Kind::throwDub, 0));
    st.throwAcidHere = st.throwDubHere = false;
    // Cleared without their tap actions; a release that arrives later finds the button not held
    // and does nothing.
    for (Modifier* m : { &st.xfAButton, &st.xfBButton, &st.rootSeqButton, &st.conditionButton, &st.chainButton })
        *m = {};
    st.rootPadCount = 0;
    st.togglePressTime.fill(-1);
    st.pagePressTime.fill(-1);
    st.shiftHeld = false;
}

// Adds no commands, so open holds need releaseHeld(); the selected beat lane stays as it is.
void LaunchpadInput::resetView() noexcept
{
    st.shiftHeld = false;
    st.lpPage = 0;
    st.pageLatch = false;
    st.beatView = false;
}
} // namespace talvek::lp
