#pragma once
// Plain records of the eight-lane drum machine that travel outside it: lane and condition codes,
// the drum data stored beside each pattern slot, the per-block settings the drum voices read,
// and the bounded trigger list between the drum step and the drum voices. No atomics here, so
// the sound side can include this without the live module.

#include <array>
#include <cstdint>

namespace talvek
{
constexpr int numBeatLanes = 8;
constexpr int beatLaneSteps = 16;
constexpr int numBeatCells = numBeatLanes * beatLaneSteps; // lane-major: lane * 16 + step

enum BeatLane : int32_t
{
    laneKick = 0,
    laneHat = 1,
    laneOpen = 2,
    laneRim = 3,
    laneSnare = 4,
    laneTom = 5,
    laneZap = 6,
    laneShaker = 7
};

// When a drum step plays; the count of a lane's cycles decides the alternating ones.
enum BeatCondition : int32_t
{
    beatAlways = 0,
    beatFirstOfTwo = 1,   // "1:2": even cycles
    beatSecondOfTwo = 2,  // "2:2": odd cycles
    beatFirstOfFour = 3,  // "1:4"
    beatFourthOfFour = 4, // "4:4"
    beatHalfChance = 5,   // "50%"
    beatOnFill = 6,       // "fill"
    beatNotFill = 7,      // "!fill"
    numBeatConditions = 8
};

// Page labels by BeatCondition; "always" shows nothing.
extern const char* const beatConditionLabels[numBeatConditions];

// The drum data kept with one pattern slot, arrays lane-major. An unused record holds lengths 16
// and zeros elsewhere (also ratchets, which readers clamp to 1..4).
struct BeatSlot
{
    bool filled = false;
    int32_t pattern = 0;
    std::array<double, numBeatLanes> dens {};
    std::array<uint32_t, numBeatLanes> seeds {};
    std::array<float, numBeatCells> lat {};
    std::array<int32_t, numBeatCells> edits {};
    std::array<int32_t, numBeatLanes> len { 16, 16, 16, 16, 16, 16, 16, 16 };
    std::array<int32_t, numBeatCells> cond {};
    std::array<int32_t, numBeatCells> rat {};

    bool operator==(const BeatSlot&) const = default;
};

namespace mod
{
// Settings of the drum module and its voices for one audio block, rewritten from the parameters
// before every block and only read by the drum step and the drum voices. Defaults are the
// parameter defaults, used before the first block. Levels and tone controls are 0..1.
struct BeatSettings
{
    bool on = false;  // drums enabled
    int32_t pattern = 0; // factory grid 0..6
    double tune = double(0.5f), decay = double(0.4f);
    double masterLevel = double(0.8f), duck = double(0.35f);
    // Lane levels in BeatLane order; the kick has no level control and stays at 1.
    std::array<double, numBeatLanes> level { 1.0, double(0.4f), 0.0, double(0.5f), 0.0, 0.0, 0.0, 0.0 };
    std::array<double, numBeatLanes> dens {}; // lane densities of the extra hits
    double send = double(0.35f);
    double snareTune = double(0.5f), snareDecay = double(0.5f);
    double rimTune = double(0.5f);
    double drift = double(0.3f);    // drift amount: about 3 × drift thresholds move per lane and bar
    double gravity = double(0.35f); // chance that a moved threshold returns home instead
    int32_t every = 2;              // drift runs every this many bars
    double rumble = 0.0;
    int32_t autoFill = 0;           // bars between automatic fills, 0 = never
    double boom = 0.0;
    double kickKeyHz = 0.0;         // 0: the kick follows its tune control
    double hatSend = 0.0, click = double(0.5f);
    double rootHz = 220.0;          // the root's pitch class above MIDI note 48 (A by default)
    double tomTune = double(0.5f), tomDecay = double(0.5f);
    double zapTone = double(0.5f);
};

// One drum hit for the voices: absolute sample time, velocity 0..1, the length of its (sub-)step
// in samples (the kick's duck recovers over it) and the BeatLane.
struct BeatTrigger
{
    int64_t time = 0;
    double velocity = 0.0;
    double length = 0.0;
    int32_t lane = 0;
};

// Fixed list of pending hits; audio thread only. Full means new hits are dropped; the consumer
// removes an entry by moving the last one into its place, so the order is not kept.
struct BeatTriggers
{
    static constexpr int capacity = 128;
    std::array<BeatTrigger, capacity> items {};
    int count = 0;

    bool push(const BeatTrigger& t) noexcept
    {
        if (count >= capacity)
            return false;
        items[std::size_t(count++)] = t;
        return true;
    }
    void removeAt(int i) noexcept
    {
        if (i < 0 || i >= count)
            return;
        items[std::size_t(i)] = items[std::size_t(count - 1)];
        --count;
    }
    void clear() noexcept { count = 0; }
};
} // namespace mod
} // namespace talvek
