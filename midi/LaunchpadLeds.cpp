/*
 * Turns a snapshot of what the instrument shows, plus the surface's own input state, into one
 * colour value per pad and button. The values are cleared first, so whatever no later step writes
 * stays dark. Page 0 draws either the step grid or the beat-lane view, then the keyboard, selector
 * and slot rows; the other pages draw fader columns instead. The buttons are drawn last, on every
 * page. Nothing here keeps state between calls, and within one pad the later assignments win, so
 * the order of the tests sets the priority of what is shown.
 */
#include "midi/LaunchpadLeds.h"

#include "engine/Maths.h"

#include <cmath>

namespace talvek::lp
{
namespace
{
int knobInt(const Knobs& k, int index, int lo, int hi) noexcept
{
    return roundedInt(k[index], lo, hi, lo);
}

// The 32-step grid of the acid line, or of the chord line while shift is held.
void gridLeds(const LaunchpadShown& s, const LaunchpadInputState& in, LedValues& v) noexcept
{
    const bool chordLine = in.shiftHeld;
    const Pattern& p = s.pattern;
    const int length = chordLine ? p.dubLen : p.len;
    const auto& conditions = chordLine ? s.ovr.condDub : s.ovr.cond;
    const int playing = chordLine ? s.publishedDubStep : s.publishedStep;
    for (int j = 0; j < numSteps; ++j)
    {
        // Steps at or beyond the line's length keep 0 and stay dark; a silent step within it gets
        // 1, which keeps the length readable.
        uint16_t value = 0;
        if (j < length)
        {
            bool plays = false;
            if (chordLine)
            {
                plays = p.dub[std::size_t(j)].on;
                value = plays ? 29 : 1;
            }
            else
            {
                const AcidStep& a = p.acid[std::size_t(j)];
                plays = a.on;
                // Accent and slide give four colours: 9 accent, 10 plain, 13 accent with slide, 14
                // slide alone. A silent acid step shows 30 where the chord line plays. The two
                // lines may differ in length, so j is checked against dubLen as well: with len 32
                // and dubLen 16, step 20 never shows a chord.
                if (plays)
                    value = a.acc ? (a.slide ? 13 : 9) : (a.slide ? 14 : 10);
                else
                    value = j < p.dubLen && p.dub[std::size_t(j)].on ? 30 : 1;
            }
            // A step with a condition flashes; a silent one only while the condition button is
            // held, so that one can see where conditions sit.
            if (conditions[std::size_t(j)] != 0)
            {
                if (plays)
                    value = over(1, value);
                else
                    value = in.conditionButton.held ? over(2, 1) : 1;
            }
            // Comes last so that the playhead covers the note colour and any condition flash.
            if (s.running && j == playing)
                value = 3;
        }
        v[std::size_t(stepPad(j))] = value;
    }
}

// Draws one drum lane's steps, then a row of lane selectors and a row showing which lanes are
// muted or held.
void beatLaneLeds(const LaunchpadShown& s, const LaunchpadInputState& in, LedValues& v) noexcept
{
    const int lane = std::clamp(in.beatLane, 0, 7);
    // At least 1, because the playhead below is taken modulo n.
    const int n = std::clamp(s.beatLength, 1, 16);
    // The second modulo brings a negative step into range: step -1 with n = 16 gives -1, then 15.
    // While stopped, now is -1 and matches no step.
    const int now = s.publishedRunning ? int(((s.publishedBeatStep % n) + n) % n) : -1;
    const int colour = lpBeatCol[std::size_t(lane)];
    for (int j = 0; j < 16; ++j)
    {
        uint16_t value = 0;
        if (j < n)
        {
            // Full strength takes the lane's colour, a weaker hit the value one above it, and a
            // silent step 1.
            const double strength = s.beatStrength[std::size_t(j)];
            if (j == now)
                value = 3;
            else
                value = uint16_t(strength >= 0.99 ? colour : strength > 0.0 ? colour + 1 : 1);
        }
        v[std::size_t(stepPad(j))] = value;
    }
    for (int k = 0; k < 8; ++k)
    {
        const int c = lpBeatCol[std::size_t(k)];
        v[std::size_t(61 + k)] = uint16_t(k == lane ? c : c + 1);
        v[std::size_t(51 + k)] = ((s.mute | s.hold) >> k) & 1 ? 5 : 2;
    }
}

// The keyboard rows: the root lit, a waiting root flashing; while the root-sequence button is
// held, the keys of the sequence.
void keyboardLeds(const LaunchpadShown& s, const LaunchpadInputState& in, LedValues& v) noexcept
{
    // The lower bound of 0 keeps the remainder usable as a semitone; a root of 14 lights semitone
    // 2, pad 32.
    const int root = knobInt(s.knobs, kRoot, 0, 1 << 20) % 12;
    for (int row = 3; row <= 4; ++row)
        for (int c = 1; c <= 7; ++c)
        {
            const int semitone = (row == 3 ? lpWhiteKeys : lpBlackKeys)[std::size_t(c - 1)];
            // Gaps between keys stay dark. Skipping them here also keeps their -1 from matching a
            // pendingRoot of -1 or a cleared sequence entry.
            if (semitone < 0)
                continue;
            uint16_t value = semitone == root ? 9 : 1;
            if (semitone == s.pendingRoot)
                value = over(9, value);
            if (in.rootSeqButton.held)
                for (int entry : s.rootSeq)
                    if (entry == semitone)
                        value = 3;
            v[std::size_t(row * 10 + c)] = value;
        }
    v[38] = in.shiftHeld ? 3 : 2; // the scale pad
}

void rowTwoAndSlots(const LaunchpadShown& s, LedValues& v) noexcept
{
    // The value may be 4 although only four pads follow; then none of them lights, and button 2
    // shows it instead.
    const int algo = knobInt(s.knobs, kAlgo, 0, 4);
    const int chord = knobInt(s.knobs, kChord, 0, 3);
    for (int c = 0; c < 4; ++c)
    {
        v[std::size_t(21 + c)] = algo == c ? 9 : 1;
        v[std::size_t(25 + c)] = chord == c ? 29 : 1;
    }
    for (int i = 0; i < numSlots; ++i)
    {
        uint16_t value = !s.slotUsed[std::size_t(i)] ? 0 : s.active == i ? 9 : 2;
        if (s.pendingKind == pendingRecall && s.pendingSlot == i)
            value = over(9, value);
        v[std::size_t(11 + i)] = value;
    }
}

// The head marks the fader's value, and the bar fills the pads beneath it.
struct FaderColours
{
    uint8_t bar, head;
};

FaderColours faderColours(int page, int column) noexcept
{
    if (column <= 4 || page == 3)
        return { 10, 9 };
    if (page == 1)
        return column <= 7 ? FaderColours { 2, 3 } : FaderColours { 30, 29 };
    // Only page 2 gets here, since page 3 returned with the first test and page 1 with the second.
    return column <= 6 ? FaderColours { 30, 29 } : FaderColours { 2, 3 };
}

// The page must be 1..3, as page - 1 indexes the fader values.
void faderLeds(const LaunchpadShown& s, int page, LedValues& v) noexcept
{
    for (int c = 1; c <= 8; ++c)
    {
        if (!faderActive(page, c, s.acid2Enabled))
            continue;
        // The height is the number of bar pads, and the head sits one row above: height 0 lights
        // only row 1, height 7 fills rows 1 to 7 with the head in row 8.
        const int h = faderHeight(s.faders[std::size_t(page - 1)][std::size_t(c - 1)], isEnergyFader(page, c));
        const FaderColours colours = faderColours(page, c);
        for (int row = 1; row <= h && row <= 8; ++row)
            v[std::size_t(row * 10 + c)] = colours.bar;
        if (h >= 0 && h + 1 <= 8)
            v[std::size_t((h + 1) * 10 + c)] = colours.head;
    }
}

// A pending regeneration of the given layer.
bool regenPending(const LaunchpadShown& s, int layer) noexcept
{
    return s.pendingKind == pendingRegen && s.pendingLayer == layer;
}

void buttonLeds(const LaunchpadShown& s, const LaunchpadInputState& in, LedValues& v) noexcept
{
    const Knobs& k = s.knobs;
    auto held = [](const Modifier& m) { return m.held; };
    v[1] = s.pendingKind == pendingPreset ? over(3, 2) : 2;
    v[2] = knobInt(k, kAlgo, 0, 4) == 4 ? 9 : 10;
    if (in.shiftHeld)
        v[3] = knobInt(k, kDubFeel, 0, 3) == 0 ? 30 : 29;
    else
        v[3] = knobInt(k, kFeel, 0, 5) == 0 ? 10 : 9;
    v[4] = uint16_t(launchCol[std::size_t(std::clamp(s.trigger, 0, 3))]);
    // An assigned side is bright while the crossfade leans towards it, and 2 otherwise. At exactly
    // 0.5 side B counts as the nearer one, so the two are never both bright unless a button is
    // held.
    v[5] = held(in.xfAButton) || (s.xfA > 0 && s.xfade < 0.5) ? 3 : s.xfA > 0 ? 2 : 1;
    v[6] = held(in.xfBButton) || (s.xfB > 0 && s.xfade >= 0.5) ? 3 : s.xfB > 0 ? 2 : 1;
    v[7] = held(in.rootSeqButton) ? 3 : s.rootSeqOn ? 9 : 2;
    v[8] = knobInt(k, kDubOct, -1, 2) == 0 ? 30 : 29;
    v[10] = held(in.conditionButton) ? 3 : 1;
    v[19] = held(in.chainButton) ? 3 : s.chainOn ? 9 : 2;
    v[20] = s.running ? 9 : s.playRequest ? over(9, 2) : 2;

    // The chord layers: rhythm (29), degrees (30); the whole chord layer flashes both.
    const bool chordsPending = regenPending(s, layerChords);
    v[29] = regenPending(s, layerChordsRhythm) || chordsPending ? over(29, 30) : 30;
    v[30] = regenPending(s, layerChordDegrees) || chordsPending ? over(29, 30) : 30;
    v[39] = regenPending(s, layerAcidNotes) ? over(9, 10) : 10;
    v[49] = regenPending(s, layerAcidRhythm) ? over(9, 10) : 10;
    v[40] = in.beatView ? 3 : 2;
    // Page 3 lights both page buttons, 50 and 60.
    v[50] = in.lpPage == 2 || in.lpPage == 3 ? 3 : 2;
    v[59] = s.lock ? 1 : 2;
    v[60] = in.lpPage == 1 || in.lpPage == 3 ? 3 : 2;
    v[69] = s.lock ? 9 : 2;
    const int acidOct = knobInt(k, kAcidOct, -1, 3);
    // Octave 0 leaves both octave buttons at 2; -1 lights 70 and anything above 0 lights 80.
    v[70] = acidOct == -1 ? 9 : 2;
    v[79] = s.pendingKind == pendingHome ? over(3, 1) : s.atHome ? 2 : 3;
    v[80] = acidOct > 0 ? 9 : 2;
    v[89] = regenPending(s, layerAll) ? over(9, 2) : s.pendingKind == pendingUndo ? over(3, 2) : 2;
    v[90] = in.shiftHeld ? 3 : 1;
    v[91] = 2;
    v[92] = 2;
    v[93] = s.acidOn ? 9 : 1;
    v[94] = s.dubOn ? 29 : 1;
    v[95] = s.bassOn ? 29 : 1;
    v[96] = !s.acid2Enabled ? 0 : s.acid2On ? 9 : 1;

    // The pads under the grid: Fill, Break, Repeat, Half, Echo, Filter, then the two throws.
    static constexpr uint8_t idle[6] { 10, 2, 2, 2, 30, 10 };
    for (int n = 0; n < 6; ++n)
        v[std::size_t(101 + n)] = s.momentary[std::size_t(n)] ? 3 : idle[n];
    v[107] = s.throwAcidHeld ? 3 : 10;
    v[108] = s.throwDubHeld ? 3 : 30;
}
} // namespace

// Returns 0 to 7. A bipolar value has its centre at height 3, with three steps below and four
// above: 0.25 gives x = -0.5 and height 2, 0.5 gives 3, 0.75 gives 5. Rounding uses floor because
// a cast alone would truncate negative values towards zero, making the bottom end 1 instead of 0.
int faderHeight(double normalised, bool bipolar) noexcept
{
    const double v = clamp01(normalised);
    if (!bipolar)
        return int(std::floor(7.0 * v + 0.5));
    const double x = 2.0 * v - 1.0;
    return int(std::floor((x <= 0.0 ? 3.0 : 4.0) * x + 0.5)) + 3;
}

void ledValues(const LaunchpadShown& s, const LaunchpadInputState& in, LedValues& v) noexcept
{
    v.fill(0);
    if (in.lpPage == 0)
    {
        if (in.beatView)
            beatLaneLeds(s, in, v);
        else
            gridLeds(s, in, v);
        keyboardLeds(s, in, v);
        rowTwoAndSlots(s, v);
    }
    else
        faderLeds(s, std::clamp(int(in.lpPage), 1, 3), v);
    buttonLeds(s, in, v);
}
} // namespace talvek::lp
