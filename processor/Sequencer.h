#pragma once
// The transport and the step clock: whether the sequencer runs, and at which sample each
// sixteenth of a block falls, under the host's position, the incoming MIDI clock or the
// internal clock. It hands every step to a StepTarget (step playback) and ends the sounding
// notes on stop, on a jump of the host's position (but not at a loop end the host reports a
// block late, where the loop start's downbeat has already played) and when a clock master
// restarts or locates while playing. Plain C++ with no host library: the processor reads the
// play head and the incoming MIDI and passes them in as plain values.
// Audio thread, except the play request, which any thread may set, and the published transport
// state, which any thread may read.

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>

namespace talvek
{
// What the step clock drives. Called on the audio thread with the engine lock held.
class StepTarget
{
public:
    // Pattern length 1..32, asked before every step, so a change takes effect at the next step.
    virtual int patternLength() = 0;
    // One sixteenth: step inside the pattern, absolute sample time, sixteenths since play start
    // (under host sync the host's sixteenth index, negative in a count-in).
    virtual void playStep(int step, int64_t time, double samplesPerStep, int64_t globalStep) = 0;
    // Ends every sounding and queued note at time (stop, a jump of the position).
    virtual void releaseAll(int64_t time) = 0;
    // The transport started, before the block's first step: from the top (play, a clock Start,
    // which also restarts a running pattern), or resuming where it was (a clock Continue).
    virtual void transportStarted(bool fromTop) = 0;
    // The transport stopped; called after releaseAll.
    virtual void transportStopped() = 0;

protected:
    ~StepTarget() = default;
};

// One block as the step clock sees it.
struct SequencerBlock
{
    int numSamples = 0;
    double sampleRate = 44100.0;
    double bpm = 126.0;         // tempo in force for the block
    bool externalClock = false; // the incoming MIDI clock drives the steps and the transport
    bool mayRun = true;         // false while keyboard play is on or the host is stopped
    bool hostSync = false;      // the host's position drives the steps
    double ppq = 0.0;           // the host's position at the block start, in quarter notes
};

class Sequencer
{
public:
    // ---- The user's play request (action "play"): any thread.
    void requestPlay(bool play) noexcept { playRequest = play; }
    void togglePlayRequest() noexcept;
    bool playRequested() const noexcept { return playRequest.load(); }

    // ---- The MIDI clock arriving on the host input, in arrival order. beginClockInput starts
    // the block's tick list; offsets are sample offsets from the block start. A Start plays the
    // pattern from step 0 at its first tick, even while the transport runs; a Continue goes on
    // with the step due, which a Song Position Pointer (in sixteenths) received while the clock
    // was stopped names.
    void beginClockInput() noexcept { clockIn.tickCount = 0; }
    void clockTick(int32_t offset) noexcept;
    void clockStart() noexcept;
    void clockContinue() noexcept;
    void clockStop() noexcept;
    void clockSongPosition(int32_t sixteenths) noexcept;
    // Start/Continue seen, no Stop since. Any thread (the engine view shows it).
    bool clockRunning() const noexcept { return clockIn.running.load(); }
    // The incoming clock's tempo, once two ticks have been measured.
    std::optional<double> clockBpm(double sampleRate) const noexcept;

    // ---- One block: the transport starts or stops, then while running every step that falls
    // in the block is played.
    void runBlock(const SequencerBlock& block, StepTarget& target);
    // The end of every block: the position moves on and the transport state is published.
    void endBlock(int numSamples) noexcept;

    bool isRunning() const noexcept { return running; }
    int64_t samplePosition() const noexcept { return samplePos; } // the block's first sample
    // The transport as the last block left it, for other threads (the engine view's "playing").
    bool playing() const noexcept { return publishedRunning.load(); }
    // Puts the transport in a state without the start or stop that leads there: for tests and
    // benchmarks that need a running sequencer without its first step.
    void setRunning(bool r) noexcept { running = r; }

    static constexpr int maxTicks = 256; // ticks kept per block; more are dropped

private:
    // Where the steps go on from once the transport runs under the MIDI clock.
    enum class ClockCue
    {
        none,   // the step counter as it is
        start,  // a Start: step 0, as a play start
        resume, // a Continue: the step where the clock stopped
        locate  // a Continue after a Song Position Pointer: its sixteenth
    };

    // The MIDI clock input.
    struct ClockInput
    {
        std::array<int32_t, maxTicks> ticks {}; // sample offsets of this block's ticks
        int32_t tickCount = 0;
        std::atomic<bool> running { false }; // Start/Continue seen, no Stop since; read elsewhere
        int32_t tickIndex = 0;     // ticks since the last Start or located Continue
        int64_t lastTickTime = -1; // absolute time of the previous tick
        double tickInterval = 0.0; // smoothed samples per tick; 0 = not measured
        ClockCue cue = ClockCue::none;  // taken by the next block that runs the transport
        int64_t songPosition = -1;      // sixteenth of a pointer waiting for a Continue; -1 none
        int64_t cuePosition = 0;        // the sixteenth a locate cue plays first
    };

    // The step clocks.
    struct StepClock
    {
        int64_t globalStep = 0;    // sixteenths since play start (internal and MIDI clock)
        double nextStepTime = 0.0; // absolute sample time of the next internal-clock step
        int64_t internalEnd = -1;  // end of the last block the internal clock ran in
        int64_t lastHostStep = -1; // last sixteenth played under host sync (from a start or a jump:
                                   // the one before the new position)
        double expectedPpq = -1.0; // host position expected at the next block start; -1 none
    };

    void transport(bool shouldRun, bool fromTop, StepTarget& target);
    void beginRun(bool fromTop, StepTarget& target);
    void followClockCue(ClockCue cue, bool wasRunning, StepTarget& target);
    void scheduleSteps(const SequencerBlock& block, StepTarget& target);
    void hostSyncSteps(const SequencerBlock& block, double sps, StepTarget& target);
    std::optional<int64_t> loopSeam(double ppq, double beatsPerSample) const noexcept;
    void midiClockSteps(double sps, StepTarget& target);
    void internalClockSteps(int numSamples, double sps, StepTarget& target);
    void nextCounterStep(int64_t time, double sps, StepTarget& target);

    int64_t samplePos = 0;
    bool running = false;
    int32_t stepCounter = 0; // next step inside the pattern (internal and MIDI clock)
    ClockInput clockIn;
    StepClock stepClock;
    std::atomic<bool> playRequest { true };
    std::atomic<bool> publishedRunning { false };
};
} // namespace talvek
