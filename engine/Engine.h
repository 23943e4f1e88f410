#pragma once
// The whole pattern state of one instrument as a single value type: seed and latents, home, the
// hand edits, the lock, eight slots, the slot chain, one deferred action, the undo ring and the
// slot morph. Fixed-size arrays only, so the owner can copy it whole under its engine lock.
//
// Threads: the engine takes no lock itself. Every caller (step playback and Launchpad input on
// the audio thread, actions, view and persistence on the message thread) holds the owner's engine
// spin lock while it reads or changes a record. No operation allocates.

#include "engine/Pattern.h"
#include "engine/PatternDna.h"

#include <array>
#include <cstdint>

namespace talvek
{
constexpr int numSlots = 8;
constexpr int chainCapacity = 16;
constexpr int undoCapacity = 8;
constexpr int numLayers = 8; // 0 = whole pattern, 1..7 single layers

// Groups of latent fields that can be regenerated alone.
enum PatternLayer : int32_t
{
    layerAll = 0,
    layerAcidRhythm = 1,
    layerAcidNotes = 2,
    layerChords = 3,
    layerChordsRhythm = 4,
    layerChordDegrees = 5,
    layerPerc = 6,
    layerAcid2 = 7
};

extern const int layerLen[numLayers];
extern const int layerFields[numLayers][numFields]; // first layerLen[l] entries are used
extern const char* const layerNames[numLayers];     // entry 0 is the empty label

// The deferred action that waits for the next launch point.
enum PendingKind : int32_t
{
    pendingNone = 0,
    pendingRegen = 1,  // whole pattern or one layer: pendingSeed, pendingLayer
    pendingHome = 2,
    pendingRecall = 3, // slot recall: pendingSlot
    pendingPreset = 4, // presetSeed, presetKnobs
    pendingUndo = 5,   // undoSteps
    numPendingKinds = 6
};

// Label of the change that followed an undo entry. 1..7 are single-layer regenerations, coded
// by their PatternLayer.
enum UndoWhat : int32_t
{
    whatRegen = 0,
    whatHome = 20,
    whatSlot = 21,
    whatPreset = 22,
    whatMutate = 23
};

struct Slot
{
    bool used = false;
    uint32_t seed = 0;
    Latents home {};
    Latents lat {};
    Knobs homeKnobs = defaultKnobs;
    Knobs knobs = defaultKnobs;
    Overrides homeOvr {};
    Overrides ovr {};

    bool operator==(const Slot&) const = default;
};

struct UndoEntry
{
    uint32_t seed = 0;
    Latents lat {};
    Latents home {};
    Knobs homeKnobs = defaultKnobs;
    Knobs knobs = defaultKnobs; // knob values at the time of the entry
    Overrides ovr {};
    Overrides homeOvr {};
    int32_t activeSlot = -1;
    bool hasKnobs = false; // undoing also restores the knobs
    int32_t what = whatRegen;

    bool operator==(const UndoEntry&) const = default;
};

struct Engine
{
    uint32_t seed = 0;
    Latents lat {};
    Latents home {};
    Knobs homeKnobs = defaultKnobs;
    Overrides ovr {};
    Overrides homeOvr {};
    // Locked: mutate is refused, pattern and drum drift stop, unlockedLoops stands still.
    bool lock = false;
    std::array<Slot, numSlots> slots {};
    int32_t active = -1;      // slot the current pattern came from or was saved to
    int32_t pendingSlot = -1; // slot of a pending recall
    std::array<int8_t, chainCapacity> chain {}; // slot indices in play order
    int32_t chainLen = 0;
    int32_t chainPos = -1; // -1 before the first entry
    int32_t chainBars = 0; // loops played on the current chain entry
    int32_t pendingKind = pendingNone;
    uint32_t pendingSeed = 0;
    uint32_t presetSeed = 0;
    Knobs presetKnobs = defaultKnobs;
    int32_t pendingLayer = layerAll;
    int64_t loops = 0;         // pattern loops since play start
    int64_t unlockedLoops = 0; // loops since play start while not locked
    std::array<int32_t, numSteps> gen {}; // per-step change counters
    // Knob values the engine decided on: while valid the knob reader returns them; push means
    // they still have to reach the host parameters.
    Knobs pendingKnobs = defaultKnobs;
    bool pendingKnobsValid = false;
    bool pendingKnobsPush = false;
    uint32_t rng = 20951; // mulberry32 state for new seeds, mutation and drift
    std::array<UndoEntry, undoCapacity> undoRing {}; // the undo ring; undo() pops it
    int32_t undoCount = 0;
    int32_t undoHead = 0;  // ring index of the next write
    int32_t undoSteps = 1; // steps of a deferred multi-step undo
    bool morphing = false;
    Latents morphFrom {};
    Latents morphTo {};
    Knobs morphFromKnobs = defaultKnobs;
    Knobs morphToKnobs = defaultKnobs;
    Overrides morphOvr {}; // taken when the morph ends
    int32_t morphBars = 1; // morph length in loops
    int64_t morphStart = 0; // loops value at the start of the morph

    bool operator==(const Engine&) const = default;

    // --- Pattern operations ----------------------------------------------------------------

    // One draw on rng, scaled to a seed in [0, 999999999].
    uint32_t newSeed() noexcept;

    // New whole pattern from seed; home and current both. Leaves lock, slots, chain, pending
    // action and undo ring alone.
    void regen(uint32_t newSeedValue, const Knobs& knobs) noexcept;

    // Regenerates the fields of one layer 1..7 in current and home; other layers do nothing.
    void regenLayer(int32_t layer, uint32_t layerSeed) noexcept;

    // Small audible change within the first steps positions (1..32) of the current latents.
    void mutate(const Knobs& knobs, int32_t steps) noexcept;

    // Current latents and overrides back to home; the home knobs become pending knobs.
    void goHome() noexcept;

    // Home := what plays now (the "set home" action). No undo entry, no counters.
    void commitHome(const Knobs& knobs) noexcept;

    // Flips one acid step (dub false) or chord step (dub true) at a played position through
    // the overrides. accent > 0 accents a step being switched on, 0 un-accents it, < 0 leaves
    // the accent as generated.
    void toggleStep(int32_t step, bool dub, const Knobs& knobs, int32_t accent) noexcept;

    // One drift event: a few changes that wander from home, pulled back more often the further
    // the pattern has strayed. span is the number of steps that may change, 1..32.
    void driftTick(const Knobs& knobs, bool withAcid2, double drift, double gravity,
                   int32_t span) noexcept;

    // Steps that sound different between a and b, counted over a's lengths. Acid 2 counts
    // only when withAcid2; each chord-row step (chord, or failing that the sub bass) counts at
    // most once.
    static int32_t patDistance(const Pattern& a, const Pattern& b, bool withAcid2) noexcept;

    // --- Slots and chain -------------------------------------------------------------------

    // Stores what plays now in slot (0..7) and makes it active. False for other slot numbers.
    bool saveSlot(int32_t slot, const Knobs& knobs) noexcept;

    // Immediate recall of a used slot: pattern, home and overrides from it, its knobs become
    // pending knobs. False (nothing changes) for an unused or invalid slot. No undo entry.
    bool recallSlot(int32_t slot) noexcept;

    // Empties a slot; the pattern keeps playing. Forgets it as active or pending slot.
    void clearSlot(int32_t slot) noexcept;

    // One chain decision at a pattern start. With the chain off it rewinds. With it on, nothing
    // pending and the current entry played for loopsPerEntry loops, arms a recall of the next
    // entry whose slot is used. True when it armed one (the caller applies it without undo).
    bool chainStep(bool chainOn, int32_t loopsPerEntry) noexcept;

    // --- Undo, pending action, morph -------------------------------------------------------

    void pushUndo(const Knobs& knobs, bool hasKnobs, int32_t what) noexcept;

    // Pops the newest entry; false when the ring is empty.
    bool undo() noexcept;

    // Copies the entry n steps back from the newest into the first unused slot.
    void starSnap(int32_t n, const Knobs& knobs) noexcept;

    // Runs and clears the pending action. True when the sounding acid notes should be released
    // (the pattern was replaced at once).
    bool applyPending(const Knobs& knobs, int32_t morphLoops, bool noUndo) noexcept;

    // Sets a running morph to progress t (0..1); at 1 the target is adopted and the morph ends.
    void morphStep(double t) noexcept;

    // Ring index of the entry n steps back from the newest.
    int32_t undoIndex(int32_t n) const noexcept;

    // --- Shared helpers --------------------------------------------------------------------

    // One mulberry32 draw on rng, in [0, 1). Inline: mutation and drift draw four a try.
    double draw() noexcept
    {
        Mulberry32 m { rng };
        const double u = m.next();
        rng = m.state;
        return u;
    }

    // Every per-step change counter up by one (the view marks changed steps).
    void touchAll() noexcept;

    // Knobs the engine decided: in force at once, still to be written to the host.
    void writePendingKnobs(const Knobs& knobs) noexcept;

    // A fresh pattern from seed with the given home knobs, overrides cleared, no active slot.
    void freshPattern(uint32_t patternSeed, const Knobs& knobs) noexcept;

    // A preset: fresh pattern whose knobs also become pending knobs.
    void loadPreset(uint32_t patternSeed, const Knobs& knobs) noexcept;
};

} // namespace talvek
