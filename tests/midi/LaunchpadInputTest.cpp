// The Launchpad's pads and buttons: what each asks of the instrument, from the button table to
// the grid, drum lanes, keyboard, slots and faders, the page buttons' tap and hold, the dice.
#include "LaunchpadTestSupport.h"
#include "midi/LaunchpadDice.h"

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

using namespace talvek;
using namespace talvek::lptest;
using lp::Param;

TEST(LaunchpadButtons, PressReleaseAndShift)
{
    // Defaults of the layout: root A (9), steps 16, cell 5, every switch of the voices on but the
    // second acid voice, no crossfade slots. The first empty slot is 0.
    struct Row
    {
        int button;
        bool shift;
        bool acid2; // the second acid voice enabled
        const char* press;
        const char* release;
    };
    const Row rows[] = {
        { 1, false, false, "dice", "" },              { 1, true, false, "dice", "" },
        { 2, false, false, "algo=4", "" },            { 2, true, false, "cell=6", "" },
        { 3, false, false, "feel=1", "" },            { 3, true, false, "dubFeel=1", "" },
        { 4, false, false, "trigger=1", "" },         { 4, true, false, "trigger=1", "" },
        { 5, false, false, "", "xfade=0" },           { 6, false, false, "", "xfade=1" },
        { 7, false, false, "", "rootSeqOn=1" },       { 8, false, false, "dubOct=1", "" },
        { 8, true, false, "dubOct=-1", "" },          { 10, false, false, "", "slot 0 save" },
        { 19, false, false, "", "chainOn=1" },        { 20, false, false, "playRequest", "" },
        { 20, true, false, "playRequest", "" },       { 29, false, false, "action 11", "" },
        { 30, true, false, "action 12", "" },         { 39, false, false, "action 7", "" },
        { 39, true, false, "action 7", "" },          { 39, true, true, "action 15", "" },
        { 40, false, false, "", "" },                 { 49, false, false, "action 6", "" },
        { 50, false, false, "", "" },                 { 59, false, false, "action 2", "" },
        { 60, false, false, "", "" },                 { 69, true, false, "action 3", "" },
        { 70, false, false, "acidOct=-1", "" },       { 70, true, false, "root=8", "" },
        { 79, false, false, "action 4", "" },         { 79, true, false, "action 5", "" },
        { 80, false, false, "acidOct=1", "" },        { 80, true, false, "root=10", "" },
        { 89, false, false, "action 1", "" },         { 89, true, false, "action 13", "" },
        { 90, false, false, "", "" },                 { 91, false, false, "steps=15", "" },
        { 91, true, false, "steps=12", "" },          { 92, false, false, "steps=17", "" },
        { 92, true, false, "steps=20", "" },          { 93, false, false, "acidOn=0", "" },
        { 94, true, false, "dubOn=0", "" },           { 95, false, false, "bassOn=0", "" },
        { 96, false, false, "", "" },                 { 96, false, true, "acid2On=1", "" },
        { 101, false, false, "momentary 0 on", "momentary 0 off" },
        { 104, true, false, "momentary 3 on", "momentary 3 off" },
        { 106, false, false, "momentary 5 on", "momentary 5 off" },
        { 107, false, false, "throwAcid on", "throwAcid off" },
        { 108, true, false, "throwDub on", "throwDub off" },
        // Controllers that are no button of the device do nothing.
        { 0, false, false, "", "" },                  { 9, false, false, "", "" },
        { 97, false, false, "", "" },                 { 100, false, false, "", "" },
        { 109, false, false, "", "" },                { 127, true, false, "", "" },
    };
    for (const Row& r : rows)
    {
        Surface s;
        s.reads.acid2 = r.acid2;
        if (r.shift)
            s.press(90);
        const std::string where = std::to_string(r.button) + (r.shift ? " with shift" : "");
        EXPECT_EQ(s.press(r.button), r.press) << where;
        EXPECT_EQ(s.release(r.button), r.release) << where;
    }
}

TEST(LaunchpadButtons, StateTheyKeep)
{
    Surface s;
    s.press(90);
    EXPECT_TRUE(s.state().shiftHeld);
    s.release(90);
    EXPECT_FALSE(s.state().shiftHeld);

    s.press(40); // the beat-lane view, on the grid page
    EXPECT_TRUE(s.state().beatView);
    s.press(60);
    EXPECT_EQ(s.state().lpPage, 1);
    s.release(60);
    s.press(40);
    EXPECT_FALSE(s.state().beatView);
    EXPECT_EQ(s.state().lpPage, 0);

    // Limits: the transposition stays at 3, the steps at 32 and 1 (and go there in fours).
    s.reads.set(Param::acidOct, 3);
    EXPECT_EQ(s.press(80), "acidOct=3");
    s.reads.set(Param::steps, 30);
    s.press(90);
    EXPECT_EQ(s.press(92), "steps=32");
    s.reads.set(Param::steps, 2);
    EXPECT_EQ(s.press(91), "steps=1");
    s.release(90);
    // Stepping wraps: the last feel goes back to the first; a pending value counts as current.
    s.reads.set(Param::feel, 5);
    EXPECT_EQ(s.press(3), "feel=0");
    // A parameter the layout lacks is left alone.
    s.reads.params.erase(Param::trigger);
    EXPECT_EQ(s.press(4), "");
}

TEST(LaunchpadButtons, RootStepsAroundTheOctave)
{
    struct Row
    {
        int knobRoot, pendingRoot;
        bool running;
        int button;
        const char* result;
    };
    const Row rows[] = {
        { 0, -1, false, 70, "root=11" },      // down from C is B
        { 0, -1, true, 70, "pendingRoot 11" }, // running: at the next bar
        { 11, -1, false, 80, "root=0" },      // up from B is C
        { 5, 0, true, 70, "pendingRoot 11" },  // a waiting root is the one stepped from
        { 5, 11, false, 80, "root=0" },
    };
    for (const Row& r : rows)
    {
        Surface s;
        s.reads.knobValues[kRoot] = r.knobRoot;
        s.reads.set(Param::root, r.knobRoot);
        s.reads.pendingRootValue = r.pendingRoot;
        s.reads.isRunning = r.running;
        s.press(90);
        EXPECT_EQ(s.press(r.button), r.result) << r.knobRoot << " " << r.button;
    }
}

TEST(LaunchpadButtons, VoiceSwitchesTapAndHold)
{
    Surface s;
    EXPECT_EQ(s.press(93), "acidOn=0");
    s.reads.set(Param::acidOn, 0);
    s.wait(300); // 300 ms is still a tap
    EXPECT_EQ(s.release(93), "");

    EXPECT_EQ(s.press(94), "dubOn=0");
    s.reads.set(Param::dubOn, 0);
    s.wait(301); // a hold switches back on release
    EXPECT_EQ(s.release(94), "dubOn=1");

    // The second acid voice's switch does nothing, held or not, while that voice is disabled.
    s.press(96);
    s.wait(500);
    EXPECT_EQ(s.release(96), "");
}

TEST(LaunchpadButtons, FaderPagesTapAndHold)
{
    Surface s;
    s.press(60);
    s.release(60);
    EXPECT_EQ(s.state().lpPage, 1); // a tap latches the page
    s.press(60);
    EXPECT_EQ(s.state().lpPage, 0); // and a second tap returns to the grid
    s.release(60);
    EXPECT_EQ(s.state().lpPage, 0);

    s.press(60);
    s.wait(500);
    s.release(60); // held: shown only while held
    EXPECT_EQ(s.state().lpPage, 0);

    s.press(60);
    s.release(60);
    s.press(50); // another page replaces the shown one
    EXPECT_EQ(s.state().lpPage, 2);
    s.release(50);

    // Page 3 takes shift, and only while the second acid voice is enabled.
    s.press(90);
    s.press(60);
    EXPECT_EQ(s.state().lpPage, 1);
    s.release(60);
    s.reads.acid2 = true;
    s.press(50);
    EXPECT_EQ(s.state().lpPage, 3);
}

TEST(LaunchpadButtons, ModifiersUsedByTheirRowDoNothingOnRelease)
{
    Surface s;
    // 5 and 6 pick the crossfade's slots; the release then leaves the crossfade alone.
    s.press(5);
    EXPECT_EQ(s.pad(13), "xfA=3");
    EXPECT_EQ(s.release(5), "");
    s.press(6);
    EXPECT_EQ(s.pad(18), "xfB=8");
    EXPECT_EQ(s.release(6), "");

    // 19 builds the chain: emptied by the first pad of the hold, then each pad appended.
    s.press(19);
    EXPECT_EQ(s.pad(13), "clearChain; chain+2");
    EXPECT_EQ(s.pad(11), "chain+0");
    EXPECT_EQ(s.pad(13), "chain+2");
    EXPECT_EQ(s.release(19), "");

    // 10 makes grid pads cycle the step's condition; its release then saves nothing.
    s.press(10);
    EXPECT_EQ(s.pad(81), "condition 0 acid");
    EXPECT_EQ(s.release(10), "");
    // Tapped alone it saves into the first empty slot; with all slots used, nothing.
    s.reads.firstEmpty = 5;
    s.press(10);
    EXPECT_EQ(s.release(10), "slot 5 save");
    s.reads.firstEmpty = -1;
    s.press(10);
    EXPECT_EQ(s.release(10), "");

    // 7 with C, E, G: the sequence starts afresh and is switched on at release.
    s.press(7);
    EXPECT_EQ(s.pad(31), "clearRootSeq; rootSeq 0=0");
    EXPECT_EQ(s.pad(33), "rootSeq 1=4");
    EXPECT_EQ(s.pad(35), "rootSeq 2=7");
    EXPECT_EQ(s.release(7), "rootSeqOn=1");
    // At most eight entries.
    s.press(7);
    for (int i = 0; i < 8; ++i)
        s.pad(31);
    EXPECT_EQ(s.pad(32), "");
    s.release(7);
}

TEST(LaunchpadPads, GridKeyboardRowTwoAndSlots)
{
    struct Row
    {
        const char* what;
        int pad, velocity;
        bool shift, running;
        const char* result;
    };
    const Row rows[] = {
        { "top left is step 0", 81, 100, false, false, "toggle 0 acid" },
        { "a hard hit accents", 81, 110, false, false, "toggle 0 acid accent" },
        { "row 5 ends at step 31, past 16 steps", 58, 100, false, false, "" },
        { "step 15, the last of 16", 78, 127, false, false, "toggle 15 acid accent" },
        { "shift: the chord line (chord steps 0 fall back to steps)", 71, 100, true, false, "toggle 8 chords" },
        { "scale next", 38, 100, false, false, "scale=1" },
        { "scale previous wraps", 38, 100, true, false, "scale=6" },
        { "C stopped", 31, 100, false, false, "root=0" },
        { "B stopped", 37, 100, false, false, "root=11" },
        { "F# running", 45, 100, false, true, "pendingRoot 6" },
        { "no key at row 4 column 1", 41, 100, false, false, "" },
        { "no key at row 4 column 8", 48, 100, false, false, "" },
        { "algo Arp", 23, 100, false, false, "algo=2" },
        { "chord 9th", 26, 100, false, false, "chord=1" },
        { "slot 2", 12, 100, false, false, "slot 1 toggle" },
        { "shift saves", 18, 100, true, false, "slot 7 save" },
        { "pressure does nothing", 0, 0, false, false, "" },
    };
    for (const Row& r : rows)
    {
        Surface s;
        s.reads.isRunning = r.running;
        if (r.shift)
            s.press(90);
        const std::string got = r.pad == 0 ? s.send({ 0xA0, 81, 40 }) : s.pad(r.pad, r.velocity);
        EXPECT_EQ(got, r.result) << r.what;
    }

    // The chord line's length is "dubSteps" when set.
    Surface s;
    s.reads.knobValues[kDubSteps] = 8;
    s.press(90);
    EXPECT_EQ(s.pad(71), "");
    EXPECT_EQ(s.pad(88), "toggle 7 chords");
    // Note-offs of grid pads and note-ons with velocity 0 do nothing.
    EXPECT_EQ(s.padOff(81), "");
    EXPECT_EQ(s.send({ 0x90, 81, 0 }), "");
}

TEST(LaunchpadPads, FaderPages)
{
    Surface s;
    s.press(60);
    s.release(60);
    EXPECT_EQ(s.pad(11), "fader 0/0=0");
    EXPECT_EQ(s.pad(81), "fader 0/0=1");
    EXPECT_EQ(s.pad(48), "fader 0/7=0.4286");
    // The energy fader is bipolar around 0.5.
    const double energy[9] { 0, 0, 1.0 / 6, 1.0 / 3, 0.5, 0.625, 0.75, 0.875, 1 };
    for (int row = 1; row <= 8; ++row)
        EXPECT_EQ(s.pad(row * 10 + 7), "fader 0/6=" + number(energy[row])) << row;

    // Page 3: six faders, only while the second acid voice is enabled.
    s.press(90);
    s.reads.acid2 = true;
    s.press(50);
    s.release(50);
    s.release(90);
    ASSERT_EQ(s.state().lpPage, 3);
    EXPECT_EQ(s.pad(86), "fader 2/5=1");
    EXPECT_EQ(s.pad(87), "");
    EXPECT_EQ(s.pad(88), "");
    s.reads.acid2 = false;
    EXPECT_EQ(s.pad(81), "");
}

TEST(LaunchpadPads, BeatLaneView)
{
    Surface s;
    s.press(40);
    s.reads.laneLength = 10;
    EXPECT_EQ(s.pad(63), "");
    EXPECT_EQ(s.state().beatLane, 2);

    // A step flips; an edit that gives what the lane plays anyway is cleared.
    struct Cell
    {
        bool sounds, byDefault;
        const char* result;
    };
    const Cell cells[] = {
        { false, false, "edit 2/0=1" },
        { true, true, "edit 2/0=0" },
        { true, false, "edit 2/0=-1" },
        { false, true, "edit 2/0=-1" },
    };
    for (const Cell& c : cells)
    {
        s.reads.cells[0] = { c.sounds, c.byDefault };
        EXPECT_EQ(s.pad(81), c.result) << c.sounds << c.byDefault;
    }
    s.reads.cells[9] = { false, false };
    EXPECT_EQ(s.pad(72), "edit 2/9=1"); // row 7 holds steps 8..15
    EXPECT_EQ(s.pad(73), "");           // past the lane's length

    // Mute row: a tap (300 ms or less) flips the mute; a hold only silences while held.
    EXPECT_EQ(s.pad(54), "hold 3 on");
    s.wait(300);
    EXPECT_EQ(s.padOff(54), "hold 3 off; mute 3");
    EXPECT_EQ(s.pad(54), "hold 3 on");
    s.wait(301);
    EXPECT_EQ(s.send({ 0x90, 54, 0 }), "hold 3 off");
    EXPECT_EQ(s.padOff(54), "");
    // A mute pad let go on another page still ends the hold.
    s.pad(55);
    s.press(60);
    EXPECT_EQ(s.padOff(55), "hold 4 off; mute 4");
}

TEST(LaunchpadInputMessages, SysexAndMalformed)
{
    Surface s;
    EXPECT_EQ(s.send({ 0xF0, 0x00, 0x20, 0x29, 0x02, 0x0E, 0x00, 0x11, 0x00, 0x00, 0xF7 }), "reinit");
    EXPECT_EQ(s.send({ 0xF0, 0x00, 0x20, 0x29, 0x02, 0x0E, 0x0E, 0x01, 0xF7 }), ""); // programmer mode
    EXPECT_EQ(s.send({ 0xF0, 0x00, 0x20, 0x29, 0x02, 0x0E, 0x00 }), "");             // too short
    EXPECT_EQ(s.send({ 0xB0, 89 }), "");                                              // truncated
    EXPECT_EQ(s.send({ 0xB0, 89, 0x80 }), "");                                        // not a data byte
    EXPECT_EQ(s.send({ 0xB1, 89, 127 }), "");                                         // channel 2
    EXPECT_EQ(s.send({ 0x91, 81, 100 }), "");
    EXPECT_EQ(s.send({ 0xD0, 100 }), "");
    EXPECT_EQ(s.send({ 0xF8 }), "");
    EXPECT_EQ(s.pad(19), ""); // a controller number as a note
    EXPECT_EQ(s.pad(90), "");
}

TEST(LaunchpadInputMessages, ReleaseHeldLetsGoWithoutActing)
{
    Surface s;
    s.press(40);
    s.pad(52);
    s.press(5);
    s.press(19);
    s.press(90);
    s.press(107);
    s.press(102);
    lp::Commands out;
    s.input.releaseHeld(out);
    // Only what the surface holds: the chord throw and the other pads may be the page's.
    EXPECT_EQ(describe(out, s.reads), "hold 1 off; momentary 1 off; throwAcid off");
    EXPECT_FALSE(s.state().shiftHeld);
    // The releases that follow (if the device comes back) do nothing of their own.
    EXPECT_EQ(s.release(5), "");
    EXPECT_EQ(s.release(19), "");
    EXPECT_EQ(s.padOff(52), "");
    lp::Commands none;
    s.input.releaseHeld(none);
    EXPECT_EQ(none.count, 0);
    // Released before: nothing left to let go.
    s.press(108);
    s.release(108);
    s.input.releaseHeld(none);
    EXPECT_EQ(none.count, 0);

    s.input.resetView();
    EXPECT_FALSE(s.state().beatView);
    EXPECT_EQ(s.state().lpPage, 0);
}

TEST(LaunchpadDice, SameSeedSameRoll)
{
    Knobs current = defaultKnobs;
    current[kRoot] = 4;
    current[kIdiom] = 2;
    juce::Random a(1234), b(1234), c(99);
    const lp::DiceRoll first = lp::rollDice(current, a, true);
    const lp::DiceRoll again = lp::rollDice(current, b, true);
    EXPECT_EQ(first.knobs, again.knobs);
    EXPECT_EQ(first.seed, again.seed);
    EXPECT_EQ(first.dubRateArmed, again.dubRateArmed);
    EXPECT_NE(lp::rollDice(current, c, true).knobs, first.knobs);

    // What is rolled stays in its lists and ranges, to two decimals; the rest is kept.
    auto inList = [](double v, std::initializer_list<int> list) {
        for (int x : list)
            if (v == x)
                return true;
        return false;
    };
    juce::Random r(7);
    int eighths = 0;
    for (int i = 0; i < 400; ++i)
    {
        const lp::DiceRoll roll = lp::rollDice(current, r, true);
        const Knobs& k = roll.knobs;
        EXPECT_TRUE(inList(k[kAlgo], { 0, 1, 2, 3, 4 }));
        EXPECT_TRUE(inList(k[kSteps], { 12, 16, 24, 32 }));
        EXPECT_TRUE(inList(k[kCell], { 3, 5, 7 }));
        EXPECT_TRUE(inList(k[kDubSteps], { 0, 12, 16, 24 }));
        EXPECT_TRUE(inList(k[kDubOffset], { 0, 2, 4 }));
        EXPECT_TRUE(inList(k[kChord], { 0, 1, 2, 3 }));
        EXPECT_GE(k[kDensity], 0.35);
        EXPECT_LE(k[kDensity], 0.85);
        EXPECT_DOUBLE_EQ(k[kGate] * 100.0, std::round(k[kGate] * 100.0));
        EXPECT_EQ(k[kRoot], 4);
        EXPECT_EQ(k[kIdiom], 2);
        EXPECT_TRUE(roll.dubRateArmed == 0.0 || roll.dubRateArmed == 0.5);
        eighths += roll.dubRateArmed == 0.5;
    }
    EXPECT_GT(eighths, 60); // about one in four
    EXPECT_LT(eighths, 140);
    EXPECT_EQ(lp::rollDice(current, r, false).dubRateArmed, -1.0);
}
