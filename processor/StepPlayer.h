#pragma once
// Step playback: everything one sixteenth of the running sequencer does. Deferred actions land
// at launch points; the slot chain, drift, root sequence and morph move at pattern starts; the
// LFOs and the drum step run; and the pattern, with the performance macros laid over it, becomes
// the notes of both acid lines, the chord stabs, the pad and the sub bass, sent to their voices
// and, as timed MIDI, into the note-out queue. Plain C++ with no host library: the processor
// fills the inputs and implements StepKnobs. Audio thread, with the engine lock held by the
// caller; nothing here allocates or locks.

#include "engine/Beat.h"
#include "engine/Engine.h"
#include "engine/Lfo.h"
#include "engine/PatternDna.h"
#include "processor/SequencerTypes.h"
#include "sound/Synth.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace talvek
{
struct Pattern;

// What a step asks of its owner besides the engine. Called with the engine lock held.
class StepKnobs
{
public:
    using LfoPoints = std::array<std::array<double, numLfoPoints>, 2>;

    // The knobs as the engine should see them (its own decided values while the host has not
    // taken them yet).
    virtual Knobs readKnobs() const = 0;
    // The knobs that are played: the performance macros laid over k.
    virtual Knobs perfKnobs(Knobs k) const = 0;
    // Moves an armed preset's parameter values to the host and performs its drum clear.
    virtual void landArmedValues() = 0;
    // Loads the active slot's drum data into the drum module when the active slot changed.
    virtual void beatSlotSync() = 0;
    // Both LFOs' settings; sets[i].drawn points into points[i].
    virtual void lfoSets(std::array<LfoSet, 2>& sets, LfoPoints& points) const = 0;

protected:
    ~StepKnobs() = default;
};

// The parameter values and performance state one step reads, filled by the owner before the
// step: raw parameter values (a choice as its index, a switch as on or off).
struct StepSettings
{
    // Launch points, the chain and drift.
    double morph = 0.0;   // morph length choice
    double trigger = 0.0; // launch mode: Loop, Bar, Beat, Now
    bool chainOn = false;
    double chainEvery = 0.0;
    double drift = 0.0, every = 0.0, gravity = 0.0;
    bool rootSeqOn = false;
    double rootSeqEvery = 0.0;
    // Timing.
    double swing = 0.0, jitter = 0.0;
    double dubRate = 0.0; // chord rate choice: 1/16, 1/8, 1/4
    double energy = 0.0;  // -1..1
    // The lines.
    bool acidOn = false, acid2On = false;
    double cutoff = 0.0, acid2Cutoff = 0.0;
    bool dubOn = false;
    double dubCutoff = 0.0, dubDecay = 0.0, padLevel = 0.0;
    bool bassOn = false;
    double bassDecay = 0.0;
    // The momentary performance pads: Fill, Break, Repeat, Half, Echo, Filter.
    std::array<bool, 6> pads {};
    // The MIDI setup's glide controller number, -1 none.
    int32_t slideCc = -1;
    double sampleRate = 44100.0;
};

// Where a step leaves what the page, the Launchpad and the controller output read: atomics
// owned by the processor, read on other threads.
struct StepPublished
{
    std::atomic<int32_t>& step;      // played acid step, -1 stopped
    std::atomic<int32_t>& dubStep;   // played chord step
    std::atomic<int32_t>& beatStep;  // global step mod 16
    std::atomic<int64_t>& globalStep;
    std::atomic<double>& lfoPosition; // in loops
    std::array<std::atomic<float>, numLfoTargets>& lfoOffsets;
};

// What step playback plays into and reads from, all owned by the processor.
struct StepParts
{
    Engine& engine;
    dsp::Synth& synth;
    mod::Beat& beat;
    NoteOutQueue& noteOut;
    LfoTimeline& lfoTimeline;
    std::atomic<int32_t>& pendingRoot; // a root key waiting for the next launch point, -1 none
    std::atomic<bool>& armedPending;   // a preset's parameter values wait to land
    const std::array<std::atomic<int32_t>, 8>& rootSeq; // -1 = empty entry
    StepPublished published;
};

class StepPlayer
{
public:
    explicit StepPlayer(const StepParts& parts) noexcept : parts(parts) {}

    // One sixteenth. step counts inside the pattern as the caller sees it, time is the step's
    // absolute sample time, globalStep counts sixteenths since play start.
    void playStep(StepKnobs& owner, const StepSettings& settings, int step, int64_t time, double samplesPerStep,
                  int64_t globalStep);
    // Ends both acid lines at time: glide controllers off, held notes off.
    void releaseAcid(int64_t time);
    // Ends everything at time (stop, a position jump): nothing queued starts any more, whatever
    // ends a note moves to time.
    void releaseAll(int64_t time);
    // Play start: the root sequence begins again from its first entry.
    void restartRootSequence() noexcept;

    uint32_t jitterState() const noexcept { return jitter; }
    // Entry of the root sequence in force, -1 before its first; read with the engine lock held.
    int32_t rootSequencePosition() const noexcept { return rootSeqPos; }

private:
    // One acid line's note held over by a slide, and the glide controller it holds on.
    struct HeldLine
    {
        bool tie = false;
        int32_t heldNote = -1;
        int32_t slideCcOn = -1; // controller number sent "on", -1 none
    };

    // What the stages of one step share.
    struct Step
    {
        StepKnobs& owner;
        const StepSettings& set;
        int64_t time = 0, globalStep = 0;
        double samplesPerStep = 0.0;
        Knobs knobs {};
        int len = 1;       // pattern length
        int s = 0;         // position inside the pattern
        int morphBars = 0; // loops a slot recall glides over
        bool launch = false; // a launch point inside the pattern
        bool rootWasPending = false, actionWasPending = false;
        LfoOffsets lfo {};
        int64_t swingSamples = 0;
        int src = 0;       // played position under Repeat and Half
        double d = 0.0;    // played step length in samples
    };

    // The values every line's notes of one step read.
    struct Notes
    {
        const Pattern& pattern;
        const StepSettings& set;
        LfoOffsets lfo {};
        int src = 0, di = 0; // acid and chord step
        bool chordStep = true;
        double d = 0.0;      // acid step length in samples
        double dd = 0.0;     // chord step length in samples
        int64_t tA1 = 0, tA2 = 0, tC = 0, tB = 0; // voice start times after swing and jitter
        double up = 0.0, down = 0.0; // energy above and below 0
        bool breakDown = false, fillDown = false, filterDown = false;
        double drift = 0.0;
        double loopPos = 0.0; // loops and the fraction of this one, for drift's wobble
        Knobs played {};      // the knobs, clamped to their ranges
        int root = 0;
        double gate = 0.0;
    };

    struct Chord
    {
        int notes[8] {};
        int count = 0;
    };

    // The stages of a step, in the order they run.
    Step beginStep(StepKnobs& owner, const StepSettings& set, int step, int64_t time, double samplesPerStep,
                   int64_t globalStep);
    void startPattern(Step& st);
    void launchInsidePattern(Step& st);
    void landArmedValues(Step& st);
    void advanceRootSequence(Step& st);
    void takePendingRoot(Step& st);
    void advanceMorph(Step& st);
    void runLfos(Step& st);
    void playDrums(Step& st);
    bool placeRepeatAndHalf(Step& st); // false: a silent half step
    Notes noteValues(Step& st, const Pattern& pattern);
    void playAcidLine(size_t line, const Notes& n);
    void sendAcidNoteOn(HeldLine& held, int64_t time, int channel, int note, int velocity, double sampleRate);
    void holdAcidNote(HeldLine& held, int64_t time, int channel, int note, int32_t slideCc);
    void endTiedNote(size_t line, int64_t time, int channel);
    dsp::Acid303& acidVoice(size_t line) noexcept;
    void playStab(const Notes& n, double c);
    void playPad(const Notes& n, double c);
    void playSub(const Notes& n);

    Chord chordOf(const Notes& n, bool withSpread) const;
    bool conditionPasses(int cond, bool fillDown) const noexcept;
    void sendNoteOn(int64_t time, int channel, int note, int velocity);
    void sendPadOffs(int64_t time);

    StepParts parts;
    std::array<HeldLine, 2> lines {};
    int32_t repeatStart = -1, repeatAnchor = 0; // Repeat pad: step pressed, rounded down to 4
    int32_t halfStart = -1;                     // Half pad: step pressed
    std::array<int32_t, 8> padNotes { -1, -1, -1, -1, -1, -1, -1, -1 }; // pad chord's MIDI notes
    int32_t padNoteCount = 0;
    uint32_t jitter = 0x9E3779B9u; // xorshift32 state of the timing jitter
    int32_t rootSeqPos = -1, rootSeqCounter = 0;
};
} // namespace talvek
