// The Launchpad's LED colours from a snapshot: the button table, the step grid, the drum lane,
// the keyboard, the slots and the faders.
#include "LaunchpadTestSupport.h"
#include "midi/LaunchpadLeds.h"

#include <gtest/gtest.h>

#include <functional>

using namespace talvek;
using lp::over;

namespace
{
// Bundles the two inputs ledValues reads, the engine snapshot and the controller's own button and
// page state. A test changes just the fields it cares about and leaves the rest at their defaults,
// so a changed default in either type can shift the colours expected below.
struct Shown
{
    lp::LaunchpadShown shown;
    lp::LaunchpadInputState input;

    // Renders from scratch on each call, so a test can change a field and call again. The array is
    // zeroed first, which means a pad that ledValues doesn't write compares as 0. A result kept in
    // a variable doesn't follow later changes to shown or input.
    lp::LedValues values() const
    {
        lp::LedValues v {};
        lp::ledValues(shown, input, v);
        return v;
    }
};

// A pattern of eight acid steps: plain, accent, slide, both, silent with a chord, silent, and
// two more plain, with a chord line of four steps on 1 and 3.
Pattern smallPattern()
{
    // Both lines are shorter than the 32 steps the grid can show, and their lengths differ, 8
    // against 6. Steps 6 and 7 therefore exist for the acid line but lie past the end of the chord
    // line, which shows whether the right length is used for each view.
    Pattern p;
    p.len = 8;
    p.dubLen = 6;
    const bool on[8] { true, true, true, true, false, false, true, true };
    for (int j = 0; j < 8; ++j)
        p.acid[std::size_t(j)].on = on[j];
    // Step 3 is in both assignments, so it carries accent and slide together; steps 0, 6 and 7
    // stay plain.
    p.acid[1].acc = p.acid[3].acc = true;
    p.acid[2].slide = p.acid[3].slide = true;
    // Chord steps 1 and 3 fall under playing acid steps, while 4 falls under a silent one. Only
    // step 4 can show the chord colour in the acid view, since a playing acid step takes the pad.
    p.dub[1].on = p.dub[3].on = p.dub[4].on = true;
    p.dub[20].on = true; // past the chord line's length: nothing
    return p;
}
} // namespace

TEST(LaunchpadLeds, Buttons)
{
    using Set = std::function<void(lp::LaunchpadShown&, lp::LaunchpadInputState&)>;
    // One case: set changes a default state, led is the index into the LED values, value is the
    // colour expected there, and what is printed on failure. The value is 16 bits wide because it
    // may be a pair of colours built by over() as well as a single one.
    struct Row
    {
        const char* what;
        int led;
        Set set;
        uint16_t value;
    };
    // Changes nothing, so the rows using it also pin the defaults: acid and chords on, the lock
    // off, the grid view chosen.
    const Set idle = [](auto&, auto&) {};
    // Rules the rows fix together: a held button wins over its on state, so the root sequence
    // shows 3 and not 9. A crossfader at exactly 0.5 counts as side B. Page 3 lights both 50 and
    // 60. The second acid voice needs acid2Enabled, as acid2On alone gives 0. For a pending regen
    // the layer picks the button: 0 is 89, 1 is 49, 2 is 39, 4 is 29, 5 is 30, 3 is both 29 and
    // 30, and 6 changes none of these.
    const Row rows[] = {
        { "dice", 1, idle, 2 },
        { "dice, preset pending", 1, [](auto& s, auto&) { s.pendingKind = pendingPreset; }, over(3, 2) },
        { "algo", 2, idle, 10 },
        { "algo Motif", 2, [](auto& s, auto&) { s.knobs[kAlgo] = 4; }, 9 },
        { "feel first", 3, idle, 10 },
        { "feel other", 3, [](auto& s, auto&) { s.knobs[kFeel] = 2; }, 9 },
        { "chord feel first", 3, [](auto&, auto& in) { in.shiftHeld = true; }, 30 },
        { "chord feel other", 3, [](auto& s, auto& in) { in.shiftHeld = true; s.knobs[kDubFeel] = 1; }, 29 },
        { "launch Loop", 4, idle, 2 },
        { "launch Bar", 4, [](auto& s, auto&) { s.trigger = 1; }, 3 },
        { "launch Beat", 4, [](auto& s, auto&) { s.trigger = 2; }, 10 },
        { "launch Now", 4, [](auto& s, auto&) { s.trigger = 3; }, 9 },
        { "A none", 5, idle, 1 },
        { "A set, fader on B", 5, [](auto& s, auto&) { s.xfA = 2; s.xfade = 0.5; }, 2 },
        { "A set, fader on A", 5, [](auto& s, auto&) { s.xfA = 2; s.xfade = 0.4; }, 3 },
        { "A held", 5, [](auto&, auto& in) { in.xfAButton.held = true; }, 3 },
        { "B set, fader on A", 6, [](auto& s, auto&) { s.xfB = 2; s.xfade = 0.4; }, 2 },
        { "B set, fader on B", 6, [](auto& s, auto&) { s.xfB = 2; s.xfade = 0.5; }, 3 },
        { "B none", 6, idle, 1 },
        { "root sequence off", 7, idle, 2 },
        { "root sequence on", 7, [](auto& s, auto&) { s.rootSeqOn = true; }, 9 },
        { "root sequence held", 7, [](auto& s, auto& in) { s.rootSeqOn = true; in.rootSeqButton.held = true; }, 3 },
        { "chord octave 0", 8, idle, 30 },
        { "chord octave -1", 8, [](auto& s, auto&) { s.knobs[kDubOct] = -1; }, 29 },
        { "conditions", 10, idle, 1 },
        { "conditions held", 10, [](auto&, auto& in) { in.conditionButton.held = true; }, 3 },
        { "chain off", 19, idle, 2 },
        { "chain on", 19, [](auto& s, auto&) { s.chainOn = true; }, 9 },
        { "chain held", 19, [](auto&, auto& in) { in.chainButton.held = true; }, 3 },
        { "play stopped", 20, idle, 2 },
        { "play requested", 20, [](auto& s, auto&) { s.playRequest = true; }, over(9, 2) },
        { "playing", 20, [](auto& s, auto&) { s.playRequest = s.running = true; }, 9 },
        { "chord rhythm", 29, idle, 30 },
        { "chord rhythm pending", 29, [](auto& s, auto&) { s.pendingKind = pendingRegen; s.pendingLayer = 4; }, over(29, 30) },
        { "degrees, rhythm pending", 30, [](auto& s, auto&) { s.pendingKind = pendingRegen; s.pendingLayer = 4; }, 30 },
        { "degrees pending", 30, [](auto& s, auto&) { s.pendingKind = pendingRegen; s.pendingLayer = 5; }, over(29, 30) },
        { "chords pending (29)", 29, [](auto& s, auto&) { s.pendingKind = pendingRegen; s.pendingLayer = 3; }, over(29, 30) },
        { "chords pending (30)", 30, [](auto& s, auto&) { s.pendingKind = pendingRegen; s.pendingLayer = 3; }, over(29, 30) },
        { "notes", 39, idle, 10 },
        { "notes pending", 39, [](auto& s, auto&) { s.pendingKind = pendingRegen; s.pendingLayer = 2; }, over(9, 10) },
        { "rhythm pending", 49, [](auto& s, auto&) { s.pendingKind = pendingRegen; s.pendingLayer = 1; }, over(9, 10) },
        { "perc pending flashes nothing", 49, [](auto& s, auto&) { s.pendingKind = pendingRegen; s.pendingLayer = 6; }, 10 },
        { "beat view", 40, [](auto&, auto& in) { in.beatView = true; }, 3 },
        { "grid view", 40, idle, 2 },
        { "page 2", 50, [](auto&, auto& in) { in.lpPage = 2; }, 3 },
        { "page 3 (50)", 50, [](auto&, auto& in) { in.lpPage = 3; }, 3 },
        { "page 1 (50)", 50, [](auto&, auto& in) { in.lpPage = 1; }, 2 },
        { "mutate", 59, idle, 2 },
        { "mutate locked", 59, [](auto& s, auto&) { s.lock = true; }, 1 },
        { "page 1", 60, [](auto&, auto& in) { in.lpPage = 1; }, 3 },
        { "page 3 (60)", 60, [](auto&, auto& in) { in.lpPage = 3; }, 3 },
        { "page 2 (60)", 60, [](auto&, auto& in) { in.lpPage = 2; }, 2 },
        { "lock", 69, [](auto& s, auto&) { s.lock = true; }, 9 },
        { "unlocked", 69, idle, 2 },
        { "octave down", 70, [](auto& s, auto&) { s.knobs[kAcidOct] = -1; }, 9 },
        { "octave 0 (70)", 70, idle, 2 },
        { "home", 79, idle, 2 },
        { "away from home", 79, [](auto& s, auto&) { s.atHome = false; }, 3 },
        { "home pending", 79, [](auto& s, auto&) { s.atHome = false; s.pendingKind = pendingHome; }, over(3, 1) },
        { "octave up", 80, [](auto& s, auto&) { s.knobs[kAcidOct] = 1; }, 9 },
        { "octave 0 (80)", 80, idle, 2 },
        { "regen", 89, idle, 2 },
        { "regen pending", 89, [](auto& s, auto&) { s.pendingKind = pendingRegen; s.pendingLayer = 0; }, over(9, 2) },
        { "undo pending", 89, [](auto& s, auto&) { s.pendingKind = pendingUndo; }, over(3, 2) },
        { "layer pending (89)", 89, [](auto& s, auto&) { s.pendingKind = pendingRegen; s.pendingLayer = 2; }, 2 },
        { "shift", 90, [](auto&, auto& in) { in.shiftHeld = true; }, 3 },
        { "no shift", 90, idle, 1 },
        { "steps -", 91, idle, 2 },
        { "steps +", 92, idle, 2 },
        { "acid on", 93, idle, 9 },
        { "acid off", 93, [](auto& s, auto&) { s.acidOn = false; }, 1 },
        { "chords on", 94, idle, 29 },
        { "sub off", 95, [](auto& s, auto&) { s.bassOn = false; }, 1 },
        { "acid 2 disabled", 96, [](auto& s, auto&) { s.acid2On = true; }, 0 },
        { "acid 2 off", 96, [](auto& s, auto&) { s.acid2Enabled = true; }, 1 },
        { "acid 2 on", 96, [](auto& s, auto&) { s.acid2Enabled = s.acid2On = true; }, 9 },
        { "Fill", 101, idle, 10 },
        { "Fill held", 101, [](auto& s, auto&) { s.momentary[0] = true; }, 3 },
        { "Break", 102, idle, 2 },
        { "Half held", 104, [](auto& s, auto&) { s.momentary[3] = true; }, 3 },
        { "Echo", 105, idle, 30 },
        { "Filter", 106, idle, 10 },
        { "throw acid", 107, idle, 10 },
        { "throw acid held", 107, [](auto& s, auto&) { s.throwAcidHeld = true; }, 3 },
        { "throw chords", 108, idle, 30 },
        { "throw chords held", 108, [](auto& s, auto&) { s.throwDubHeld = true; }, 3 },
        { "top right has no use", 99, idle, 0 },
    };
    for (const Row& r : rows)
    {
        // A new Shown for each row keeps one row's changes out of the next, so rows can be added
        // or reordered freely.
        Shown s;
        r.set(s.shown, s.input);
        EXPECT_EQ(s.values()[std::size_t(r.led)], r.value) << r.what;
    }
    // The buttons show on the fader pages too.
    Shown s;
    // With a fader page open the pad columns belong to the faders, yet the lock button at 69 must
    // still show its on colour.
    s.input.lpPage = 1;
    s.shown.lock = true;
    EXPECT_EQ(s.values()[69], 9);
}

TEST(LaunchpadLeds, StepGrid)
{
    Shown s;
    // The states below build on each other: the held condition button, the running flag and the
    // conditions set here stay in force through the end of the test.
    s.shown.pattern = smallPattern();
    s.shown.ovr.cond[0] = 2; // a playing step with a condition
    s.shown.ovr.cond[5] = 1; // a silent one
    lp::LedValues v = s.values();
    // Step 0 pairs 1 with its plain colour 10 because it has a condition. Step 5 has one too but
    // is silent, so it stays at 1. Step 4 is silent but has a chord, hence 30. Steps 8 and 9 are
    // past the length of 8 and give 0.
    const uint16_t acid[10] { over(1, 10), 9, 14, 13, 30, 1, 10, 10, 0, 0 };
    for (int j = 0; j < 10; ++j)
        EXPECT_EQ(v[std::size_t(lp::stepPad(j))], acid[j]) << j;
    // Steps run left to right from the top row down, eight to a row, and a pad number is row times
    // ten plus column. Step 9 is the second pad of the second row, 72, and step 31 is the last pad
    // of the fourth, 58.
    EXPECT_EQ(lp::stepPad(0), 81);
    EXPECT_EQ(lp::stepPad(9), 72);
    EXPECT_EQ(lp::stepPad(31), 58);
    EXPECT_EQ(v[58], 0);

    // The condition button shows where silent steps have conditions.
    s.input.conditionButton.held = true;
    // Pad 86 is step 5, the silent step with a condition, which read plain 1 before the button was
    // held.
    EXPECT_EQ(s.values()[86], over(2, 1));

    // Running: the playing step is lit instead.
    s.shown.running = true;
    // The two lines have separate playing steps. They are set to different values so that the acid
    // view must light step 3 here and the chord view step 4 further down.
    s.shown.publishedStep = 3;
    s.shown.publishedDubStep = 4;
    EXPECT_EQ(s.values()[84], 3);

    // Shift: the chord line, its own length and conditions and playing step.
    s.input.shiftHeld = true;
    s.shown.ovr.condDub[1] = 3;
    v = s.values();
    // Step 1 takes its condition from condDub, while step 0 stays at 1 although cond[0] is still
    // set. Step 3 shows its chord colour because the acid line's playing step no longer counts,
    // step 4 is the playing one, and steps 6 and 7 are past the chord length of 6.
    const uint16_t chords[8] { 1, over(1, 29), 1, 29, 3, 1, 0, 0 };
    for (int j = 0; j < 8; ++j)
        EXPECT_EQ(v[std::size_t(lp::stepPad(j))], chords[j]) << j;
}

TEST(LaunchpadLeds, KeyboardRowTwoAndSlots)
{
    Shown s;
    s.shown.knobs[kRoot] = 2;   // D
    // The current root keeps its colour while the next one waits: D at pad 32 stays 9 and F sharp
    // at pad 45 shows the pending pair.
    s.shown.pendingRoot = 6;    // F# waits
    s.shown.knobs[kAlgo] = 2;   // Arp
    s.shown.knobs[kChord] = 3;  // triad
    s.shown.slotUsed = { true, true, false, false, false, false, false, true };
    s.shown.active = 1;
    s.shown.pendingKind = pendingRecall;
    s.shown.pendingSlot = 7;
    lp::LedValues v = s.values();
    // Pads 31 to 37 are the white keys from C to B, so D is the second entry. The black keys sit
    // in the row above, where 41, 44 and 48 have no key and stay 0.
    const int white[7] { 1, 9, 1, 1, 1, 1, 1 };
    for (int c = 1; c <= 7; ++c)
        EXPECT_EQ(v[std::size_t(30 + c)], white[c - 1]) << c;
    EXPECT_EQ(v[45], over(9, 1));
    EXPECT_EQ(v[41], 0);
    EXPECT_EQ(v[44], 0);
    EXPECT_EQ(v[48], 0);
    EXPECT_EQ(v[38], 2);
    // The row holds two choices side by side: kAlgo 2 lights pad 23 and kChord 3 lights pad 28,
    // each in its own colour.
    const uint16_t rowTwo[8] { 1, 1, 9, 1, 1, 1, 1, 29 };
    // A used slot shows 2, the active one 9, an empty one 0, and slot 7, used and waiting to be
    // recalled, shows a pair.
    const uint16_t slots[8] { 2, 9, 0, 0, 0, 0, 0, over(9, 2) };
    for (int c = 0; c < 8; ++c)
    {
        EXPECT_EQ(v[std::size_t(21 + c)], rowTwo[c]) << c;
        EXPECT_EQ(v[std::size_t(11 + c)], slots[c]) << c;
    }

    // The root-sequence button held shows the sequence's keys.
    s.input.rootSeqButton.held = true;
    s.input.shiftHeld = true;
    // Entries of -1 light no key. C and F sharp are in the sequence and show 3, which on pad 45
    // replaces the pending pair, while the root D is not in it and keeps 9.
    s.shown.rootSeq = { 0, 6, -1, -1, -1, -1, -1, -1 };
    v = s.values();
    EXPECT_EQ(v[31], 3);
    EXPECT_EQ(v[45], 3);
    EXPECT_EQ(v[32], 9);
    EXPECT_EQ(v[38], 3);
}

TEST(LaunchpadLeds, BeatLane)
{
    Shown s;
    s.input.beatView = true;
    s.input.beatLane = 1; // hats: 13, dim 14
    s.shown.beatLength = 12;
    s.shown.beatStrength[0] = 1.0;
    s.shown.beatStrength[2] = 0.45;
    s.shown.beatStrength[3] = 0.99;
    // Bit k of each mask stands for lane k, so lane 0 is muted and lane 3 held. Both show the same
    // 5 on pads 51 to 58.
    s.shown.mute = 0b0001;
    s.shown.hold = 0b1000;
    lp::LedValues v = s.values();
    // A strength of 0.99 still gets the full colour and 0.45 the dim one, so full does not require
    // exactly 1.0. Silent steps within the length of 12 show 1 and the last four are past it.
    const uint16_t steps[16] { 13, 1, 14, 13, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0 };
    for (int j = 0; j < 16; ++j)
        EXPECT_EQ(v[std::size_t(lp::stepPad(j))], steps[j]) << j;
    for (int k = 0; k < 8; ++k)
    {
        // Pads 61 to 68 choose the lane: the chosen one shows its full colour, the others their
        // lane colour plus one, the dim shade.
        EXPECT_EQ(v[std::size_t(61 + k)], k == 1 ? 13 : lp::lpBeatCol[std::size_t(k)] + 1) << k;
        EXPECT_EQ(v[std::size_t(51 + k)], k == 0 || k == 3 ? 5 : 2) << k;
    }
    // The lane's step while playing: the drum step counter modulo the length.
    s.shown.publishedRunning = true;
    // The counter runs on past the lane's length: 26 modulo 12 is 2, and that step shows 3 in
    // place of its dim 14.
    s.shown.publishedBeatStep = 26;
    EXPECT_EQ(s.values()[std::size_t(lp::stepPad(2))], 3);
}

TEST(LaunchpadLeds, Faders)
{
    struct Height
    {
        double value;
        bool bipolar;
        int height;
    };
    // A plain fader spreads 0 to 1 over seven steps, so 0.5 gives 3.5 and rounds up to 4. A
    // bipolar one puts its centre on height 3, leaving three steps below and four above: 0.25
    // gives 1.5, rounded to 2, and 0.75 gives 5. Values outside the range are held at 0 and 7.
    const Height heights[] = {
        { 0, false, 0 },     { 1, false, 7 },    { 0.5, false, 4 }, { 1.0 / 7, false, 1 },
        { 0.0, true, 0 },    { 0.5, true, 3 },   { 1.0, true, 7 },  { 0.25, true, 2 },
        { 0.75, true, 5 },   { 0.3, true, 2 },   { -1, false, 0 },  { 2, true, 7 },
    };
    for (const Height& h : heights)
        EXPECT_EQ(lp::faderHeight(h.value, h.bipolar), h.height) << h.value << " " << h.bipolar;

    // Energy on page 1, column 7 (bar 2, head 3): at 0 rows 1..3 and the head on 4; at +1
    // rows 1..7 and the head on 8; at -1 the head alone on row 1.
    Shown s;
    s.input.lpPage = 1;
    // Reads one column from the bottom row up as text, so a failure prints the whole fader. It
    // renders again on each call and so follows changes made to s in between. Height h puts the
    // head on row h + 1.
    auto column = [&](int c) {
        const lp::LedValues v = s.values();
        std::string text;
        for (int row = 1; row <= 8; ++row)
            text += std::to_string(v[std::size_t(row * 10 + c)]) + (row < 8 ? " " : "");
        return text;
    };
    s.shown.faders[0][6] = 0.5f;
    EXPECT_EQ(column(7), "2 2 2 3 0 0 0 0");
    s.shown.faders[0][6] = 1.0f;
    EXPECT_EQ(column(7), "2 2 2 2 2 2 2 3");
    s.shown.faders[0][6] = 0.0f;
    EXPECT_EQ(column(7), "3 0 0 0 0 0 0 0");
    // The same 0.5 puts this head on row 5 and not row 4, because density is a plain fader and
    // energy a bipolar one.
    s.shown.faders[0][0] = 0.5f; // density: bar 10, head 9
    EXPECT_EQ(column(1), "10 10 10 10 9 0 0 0");
    s.shown.faders[0][7] = 1.0f; // sub density: bar 30, head 29
    EXPECT_EQ(column(8), "30 30 30 30 30 30 30 29");

    // Page 2's colours by column.
    s.input.lpPage = 2;
    // With each fader at 0 the heads all sit on the bottom row, so pads 11 to 18 show the head
    // colour of each column at once.
    s.shown.faders[1] = { 0, 0, 0, 0, 0, 0, 0, 0 };
    lp::LedValues v = s.values();
    const uint16_t heads[8] { 9, 9, 9, 9, 29, 29, 3, 3 };
    for (int c = 1; c <= 8; ++c)
        EXPECT_EQ(v[std::size_t(10 + c)], heads[c - 1]) << c;

    // Page 3: six faders, shown only while the second acid voice is enabled.
    s.input.lpPage = 3;
    v = s.values();
    for (int n = 11; n <= 88; ++n)
    {
        // The range also runs over numbers such as 19, 20 and 69, which are side buttons and keep
        // their own colours on this page.
        if (!lp::isPad(n))
            continue;
        EXPECT_EQ(v[std::size_t(n)], 0) << n;
    }
    s.shown.acid2Enabled = true;
    v = s.values();
    // Column 6 is the last with a fader, so its head appears on the bottom row while columns 7 and
    // 8 stay 0 even with the voice enabled.
    EXPECT_EQ(v[16], 9);
    EXPECT_EQ(v[17], 0);
    EXPECT_EQ(v[18], 0);
}

TEST(LaunchpadLeds, CaptureEngine)
{
    Engine e;
    e.lat[3][0] = 0.5;
    // Home is copied after the latent is changed, and homeOvr below after the condition is set.
    // Copying either one earlier would leave the engine away from home and fail the first check.
    e.home = e.lat;
    e.slots[2].used = true;
    e.active = 2;
    e.pendingKind = pendingRecall;
    e.pendingSlot = 2;
    e.ovr.cond[4] = 1;
    e.homeOvr = e.ovr;
    lp::LaunchpadShown s;
    // The knobs are passed in separately from the engine, so handing over homeKnobs makes them
    // match home by definition.
    lp::captureEngine(s, e, e.homeKnobs);
    EXPECT_TRUE(s.atHome);
    EXPECT_TRUE(s.slotUsed[2]);
    EXPECT_FALSE(s.slotUsed[1]);
    EXPECT_EQ(s.ovr.cond[4], 1);
    EXPECT_EQ(s.pendingSlot, 2);
    // Away from home: a latent, a knob or a hand edit that differs.
    Knobs k = e.homeKnobs;
    // Only the local copy of the knobs changes; the engine itself is still at home, so the
    // difference must come from the knobs argument.
    k[kDensity] += 0.1;
    lp::captureEngine(s, e, k);
    EXPECT_FALSE(s.atHome);
    e.ovr.acid[0] = 1;
    lp::captureEngine(s, e, e.homeKnobs);
    EXPECT_FALSE(s.atHome);
    // Undoes the hand edit so that the latent changed next is the only difference left; otherwise
    // the last check would pass without testing it.
    e.ovr = e.homeOvr;
    e.lat[0][0] = 0.25;
    lp::captureEngine(s, e, e.homeKnobs);
    EXPECT_FALSE(s.atHome);
}
