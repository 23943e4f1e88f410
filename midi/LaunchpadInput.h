#pragma once
// What the Launchpad's pads and buttons do, as plain code over a small state: the handler reads
// the instrument through LaunchpadReads and answers each message with a short list of commands
// (set a parameter, run an engine action, toggle a step, hold a drum lane, ...). The processor
// forwards the commands, so every rule of the surface is here and testable without ports,
// parameters or threads. Audio thread; nothing allocates.

#include "engine/PatternDna.h"

#include <array>
#include <cstdint>
#include <iterator>

namespace talvek::lp
{
// The parameters the surface sets or steps.
enum class Param : uint8_t
{
    algo, root, scale, steps, chord, feel, dubFeel, cell, trigger, acidOct, dubOct,
    acidOn, dubOn, bassOn, acid2On, xfade, xfA, xfB, rootSeqOn, chainOn, dubRate,
    count
};

// The parameter ids, in Param order.
constexpr const char* paramIds[] {
    "algo", "root", "scale", "steps", "chord", "feel", "dubFeel", "cell", "trigger", "acidOct", "dubOct",
    "acidOn", "dubOn", "bassOn", "acid2On", "xfade", "xfA", "xfB", "rootSeqOn", "chainOn", "dubRate"
};
static_assert(std::size(paramIds) == std::size_t(Param::count));

// A parameter as the handler sees it: its plain value (the pending one while one waits for the
// host, else the current one) and its plain range. exists is false when the layout lacks it.
struct ParamRead
{
    bool exists = false;
    double plain = 0.0;
    double minValue = 0.0, maxValue = 1.0;
};

// One drum cell as the beat-lane view toggles it: whether it sounds now (its edit when it has
// one, else the lane's pattern and density) and whether it would sound without an edit under the
// pattern and density the parameters hold.
struct BeatCell
{
    bool sounds = false;
    bool soundsByDefault = false;
};

class LaunchpadReads
{
public:
    virtual ~LaunchpadReads() = default;
    virtual ParamRead param(Param p) const = 0;
    virtual Knobs knobs() const = 0; // the knob reader's values (it takes the engine lock)
    virtual bool running() const = 0;
    virtual int64_t samplePos() const = 0;
    virtual double sampleRate() const = 0;
    virtual bool acid2Enabled() const = 0;
    virtual int32_t pendingRoot() const = 0;  // -1 none
    virtual int firstEmptySlot() const = 0;   // -1 when all eight are used (engine lock)
    virtual int beatLaneLength(int lane) const = 0;
    virtual BeatCell beatCell(int lane, int step) const = 0;
};

struct Command
{
    enum class Kind : uint8_t
    {
        setParam,          // param := value (normalised), through the pending host values
        setFader,          // fader page a (0..2), column b (0..7) := value (normalised)
        action,            // doAction(a)
        slot,              // doSlot(a, b) with b a slot mode (1 save, 3 toggle)
        gridToggle,        // toggleStep(a, chord line when b, played knobs, accent c) under the lock
        gridCondition,     // the step condition of step a (chord line when b) := (it + 1) mod 5
        togglePlayRequest, // playRequest := not playRequest
        momentary,         // lpMomentary[a] := b
        throwAcid,         // throwAcidHeld := a
        throwDub,          // throwDubHeld := a
        pendingRoot,       // pendingRoot := a (taken at the next bar)
        clearRootSeq,      // every root-sequence entry := -1
        rootSeqEntry,      // root-sequence entry a := b
        clearChain,        // chain length 0, position -1, bars 0
        appendChain,       // slot a appended while the chain has fewer than 16 entries
        beatHold,          // hold bit of lane a := b
        beatMuteToggle,    // mute bit of lane a flipped
        beatEdit,          // edit of lane a, step b := c (-1 none, 0 off, 1 on)
        dice,              // lpDice: a fresh preset from rollDice, armed
        reinit             // the device left programmer mode: set it up again
    };
    Kind kind = Kind::action;
    Param param = Param::count;
    int32_t a = 0, b = 0, c = 0;
    double value = 0.0;
};

// The commands of one message; no message needs more than a few.
struct Commands
{
    static constexpr int capacity = 24; // releaseHeld needs 16
    std::array<Command, capacity> list {};
    int count = 0;

    void add(const Command& c) noexcept
    {
        if (count < capacity)
            list[std::size_t(count++)] = c;
    }
    const Command* begin() const noexcept { return list.data(); }
    const Command* end() const noexcept { return list.data() + count; }
};

// A button that changes what the pads of a row do while it is held. It counts as used once such
// a pad was pressed during the hold, and then its release does nothing of its own.
struct Modifier
{
    bool held = false;
    bool used = false;
};

// Pages: 0 the step grid (or the beat-lane view), 1..3 the fader pages.
struct LaunchpadInputState
{
    bool shiftHeld = false;
    uint8_t lpPage = 0;
    bool pageLatch = false;                      // a fader page is shown
    std::array<int64_t, 2> pagePressTime { -1, -1 }; // buttons 60 and 50, sample times
    bool beatView = false;                       // page 0 shows one drum lane
    int32_t beatLane = 0;                        // the selected drum lane 0..7
    std::array<int64_t, 8> mutePressTime { -1, -1, -1, -1, -1, -1, -1, -1 };
    std::array<int64_t, 5> togglePressTime { -1, -1, -1, -1, -1 }; // buttons 93..97
    Modifier xfAButton, xfBButton, rootSeqButton, conditionButton, chainButton; // 5, 6, 7, 10, 19
    int32_t rootPadCount = 0; // root-sequence pads entered while 7 is held
    // What the surface's own buttons hold down (the page and learned controls hold their own).
    std::array<bool, 6> momentaryHeld {};
    bool throwAcidHere = false, throwDubHere = false;
};

class LaunchpadInput
{
public:
    // One message from the device (or from the host's input when it is the device's): the bytes
    // as they arrived. Messages of other kinds, channels or lengths do nothing.
    void handle(const uint8_t* data, int size, const LaunchpadReads& reads, Commands& out) noexcept;

    // Everything the surface holds let go at once, without what each release would do of its
    // own (no mute toggle, crossfade change, slot save or toggle back): for a device that went
    // away or was switched off while something was held.
    void releaseHeld(Commands& out) noexcept;

    // The view back to the step grid, shift released (the device was darkened).
    void resetView() noexcept;

    const LaunchpadInputState& state() const noexcept { return st; }
    LaunchpadInputState& state() noexcept { return st; }

private:
    LaunchpadInputState st;

    void button(int number, bool pressed, const LaunchpadReads& reads, Commands& out) noexcept;
    void padOn(int row, int column, int velocity, const LaunchpadReads& reads, Commands& out) noexcept;
    void gridPad(int row, int column, int velocity, const LaunchpadReads& reads, Commands& out) noexcept;
    void keyboardPad(int semitone, const LaunchpadReads& reads, Commands& out) noexcept;
    void slotPad(int column, Commands& out) noexcept;
    void faderPad(int row, int column, const LaunchpadReads& reads, Commands& out) const noexcept;
    void beatPad(int row, int column, bool pressed, const LaunchpadReads& reads, Commands& out) noexcept;
    void pageButton(int which, bool pressed, const LaunchpadReads& reads) noexcept;
    void toggleButton(int which, Param p, bool pressed, bool allowed, const LaunchpadReads& reads,
                      Commands& out) noexcept;
    void stepRoot(int by, const LaunchpadReads& reads, Commands& out) const noexcept;
    void setRoot(int semitone, const LaunchpadReads& reads, Commands& out) const noexcept;
};

// Semitone per column of the keyboard's two rows (row 3 white keys, row 4 black keys); -1 none.
constexpr std::array<int, 8> lpWhiteKeys { 0, 2, 4, 5, 7, 9, 11, -1 };
constexpr std::array<int, 8> lpBlackKeys { -1, 1, 3, -1, 6, 8, 10, -1 };

// A fader pad's normalised value: row 1 bottom (0) to row 8 top (1). The energy fader is
// bipolar with its zero at 0.5: the lower four rows reach it in thirds of a half, the upper four
// in quarters.
double faderPadValue(int row, bool bipolar) noexcept;

// The fader pages' columns: the energy fader is page 1 column 7; page 3 has six faders, shown
// only while the second acid voice is enabled.
constexpr bool isEnergyFader(int page, int column) noexcept { return page == 1 && column == 7; }
constexpr bool faderActive(int page, int column, bool acid2Enabled) noexcept
{
    return page != 3 || (column <= 6 && acid2Enabled);
}

// Hold times are measured on the sample clock: more than 300 ms counts as a hold.
constexpr bool heldLong(int64_t pressTime, int64_t now, double sampleRate) noexcept
{
    return pressTime >= 0 && double(now - pressTime) > 0.3 * sampleRate;
}
} // namespace talvek::lp
