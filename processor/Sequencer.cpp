// The transport and the three step clocks. Audio thread; nothing here allocates.
#include "processor/Sequencer.h"

#include "processor/SequencerTypes.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace talvek
{
namespace
{
constexpr int ticksPerQuarter = 24;
constexpr int ticksPerStep = 6;
} // namespace

void Sequencer::togglePlayRequest() noexcept
{
    bool was = playRequest.load();
    while (!playRequest.compare_exchange_weak(was, !was)) {}
}

void Sequencer::clockTick(int32_t offset) noexcept
{
    auto& c = clockIn;
    const int64_t t = samplePos + offset;
    if (c.lastTickTime >= 0 && c.lastTickTime < t)
    {
        const double d = double(t - c.lastTickTime);
        c.tickInterval = c.tickInterval <= 0.0 ? d : c.tickInterval + 0.1 * (d - c.tickInterval);
    }
    c.lastTickTime = t;
    if (c.tickCount < maxTicks)
        c.ticks[size_t(c.tickCount++)] = offset;
}

void Sequencer::clockStart() noexcept
{
    auto& c = clockIn;
    c.running = true;
    c.tickIndex = 0;
    c.tickCount = 0; // ticks before the Start in this block belong to the old run
    c.lastTickTime = -1;
    c.cue = ClockCue::start;
    c.songPosition = -1; // a Start plays from the top, wherever a pointer pointed
}

// A pause is no tick interval: the first tick after Continue measures nothing, as after Start.
void Sequencer::clockContinue() noexcept
{
    auto& c = clockIn;
    c.running = true;
    c.lastTickTime = -1;
    if (c.songPosition >= 0)
    {
        // The master's first tick after a located Continue falls on the pointer's sixteenth.
        c.cue = ClockCue::locate;
        c.cuePosition = c.songPosition;
        c.songPosition = -1;
        c.tickIndex = 0;
    }
    else if (c.cue == ClockCue::none)
        c.cue = ClockCue::resume; // a Start or locate not yet played still says where to go on
}

void Sequencer::clockStop() noexcept
{
    clockIn.running = false;
    clockIn.lastTickTime = -1;
}

// A master names its position while stopped; a pointer arriving while it plays is not where it
// plays, and is ignored.
void Sequencer::clockSongPosition(int32_t sixteenths) noexcept
{
    if (!clockIn.running)
        clockIn.songPosition = sixteenths;
}

std::optional<double> Sequencer::clockBpm(double sampleRate) const noexcept
{
    if (!(clockIn.tickInterval > 0.0))
        return std::nullopt;
    return sampleRate * 60.0 / (clockIn.tickInterval * ticksPerQuarter);
}

void Sequencer::runBlock(const SequencerBlock& block, StepTarget& target)
{
    const bool shouldRun = block.mayRun && playRequest.load() && (!block.externalClock || clockIn.running);
    // The clock's cue waits for a block whose transport runs: the user may have stopped it.
    const ClockCue cue
        = block.externalClock && shouldRun ? std::exchange(clockIn.cue, ClockCue::none) : ClockCue::none;
    const bool wasRunning = running;
    transport(shouldRun, cue != ClockCue::resume && cue != ClockCue::locate, target);
    if (running)
    {
        followClockCue(cue, wasRunning, target);
        scheduleSteps(block, target);
    }
}

void Sequencer::endBlock(int numSamples) noexcept
{
    samplePos += numSamples;
    publishedRunning = running;
}

void Sequencer::transport(bool shouldRun, bool fromTop, StepTarget& target)
{
    if (!shouldRun && running)
    {
        target.releaseAll(samplePos);
        running = false;
        target.transportStopped();
    }
    else if (shouldRun && !running)
    {
        running = true;
        beginRun(fromTop, target);
    }
}

void Sequencer::beginRun(bool fromTop, StepTarget& target)
{
    if (fromTop)
    {
        stepCounter = 0;
        stepClock.globalStep = 0;
    }
    stepClock.nextStepTime = double(samplePos);
    stepClock.internalEnd = samplePos;
    stepClock.expectedPpq = -1.0;
    target.transportStarted(fromTop);
}

// Where the MIDI clock's steps go on from, once the transport runs. A Start while it already ran
// (a master restarting from bar 1, or a Stop and Start in one block) is a play start without the
// stop between; a located Continue while it ran is a jump. Both end the sounding notes first.
void Sequencer::followClockCue(ClockCue cue, bool wasRunning, StepTarget& target)
{
    if (cue == ClockCue::start && wasRunning)
    {
        target.releaseAll(samplePos);
        beginRun(true, target);
    }
    else if (cue == ClockCue::locate)
    {
        if (wasRunning)
            target.releaseAll(samplePos);
        stepClock.globalStep = clockIn.cuePosition;
        stepCounter = int32_t(floorMod(clockIn.cuePosition, target.patternLength()));
    }
}

void Sequencer::scheduleSteps(const SequencerBlock& block, StepTarget& target)
{
    const double sps = block.sampleRate * 60.0 / block.bpm * 0.25;
    if (block.hostSync)
        hostSyncSteps(block, sps, target);
    else if (block.externalClock)
        midiClockSteps(sps, target);
    else
        internalClockSteps(block.numSamples, sps, target);
}

// The host's sixteenths: each step sits where its quarter-note position falls in the block. From a
// start and from a jump the first sixteenth at or after the new position plays at once, however
// far the old position was; in between, a host a little behind never plays a step twice.
void Sequencer::hostSyncSteps(const SequencerBlock& block, double sps, StepTarget& target)
{
    auto& clock = stepClock;
    const double ppq = block.ppq;
    const double beatsPerSample = block.bpm / 60.0 / block.sampleRate;
    const bool fresh = clock.expectedPpq < 0.0;
    const bool jump = !fresh && std::abs(ppq - clock.expectedPpq) > 0.01;
    int64_t i = int64_t(std::ceil(ppq * 4.0 - 1e-7));
    const auto seam = jump ? loopSeam(ppq, beatsPerSample) : std::nullopt;
    if (seam)
        clock.lastHostStep -= *seam; // the steps played past the loop end stand for its start
    else if (fresh || jump)
    {
        if (jump)
            target.releaseAll(samplePos);
        clock.lastHostStep = i - 1;
    }
    i = std::max<int64_t>(i, clock.lastHostStep + 1); // never play a step twice
    for (;;)
    {
        const double offset = (double(i) * 0.25 - ppq) / beatsPerSample;
        if (!(offset < double(block.numSamples)))
            break;
        const int len = target.patternLength();
        target.playStep(int(floorMod(i, len)), samplePos + std::max<int64_t>(std::llround(offset), 0), sps, i);
        clock.lastHostStep = i;
        ++i;
    }
    clock.expectedPpq = ppq + double(block.numSamples) * beatsPerSample;
}

// A host that does not split its block at a loop end plays the block on past it and reports the
// wrap a block late, at the loop start plus the overshoot. The step at the loop end, the loop
// start's downbeat, has then sounded already, and releasing at the wrap would cut it to a
// fraction of a block. Such a wrap goes back by a whole number of sixteenths (within a sample)
// and lands where the step just played stands in the new position. The music has then gone on
// as over a bar line: nothing is released, and the steps played count for their places after
// the wrap, so the loop start's sixteenth does not play twice. Any other jump releases every
// note: a locate, a jump ahead, or a loop end the host split its block at (the new position
// lies on the loop start's own sixteenth, which then plays at once). Returns the sixteenths
// gone back at a seam.
std::optional<int64_t> Sequencer::loopSeam(double ppq, double beatsPerSample) const noexcept
{
    const double back = (stepClock.expectedPpq - ppq) * 4.0; // sixteenths
    const double whole = std::round(back);
    if (whole < 1.0 || std::abs(back - whole) > 4.0 * beatsPerSample)
        return std::nullopt;
    const auto standing = int64_t(std::floor(ppq * 4.0 + 1e-7)); // the sixteenth at or before ppq
    if (stepClock.lastHostStep - int64_t(whole) != standing)
        return std::nullopt;
    return int64_t(whole);
}

// Every sixth tick after a Start plays a step, at the tick's time.
void Sequencer::midiClockSteps(double sps, StepTarget& target)
{
    for (int k = 0; k < clockIn.tickCount; ++k)
    {
        const bool step = clockIn.tickIndex % ticksPerStep == 0;
        ++clockIn.tickIndex;
        if (step)
            nextCounterStep(samplePos + clockIn.ticks[size_t(k)], sps, target);
    }
}

// The next step is kept as an absolute time, so where a block boundary falls never changes how
// a step time rounds. Blocks run by another clock in between move it along: the internal clock
// resumes with the distance to its next step it had.
void Sequencer::internalClockSteps(int numSamples, double sps, StepTarget& target)
{
    auto& clock = stepClock;
    if (clock.internalEnd >= 0 && clock.internalEnd != samplePos)
        clock.nextStepTime += double(samplePos - clock.internalEnd);
    clock.internalEnd = samplePos + numSamples;
    const double blockEnd = double(samplePos + numSamples);
    while (clock.nextStepTime < blockEnd)
    {
        nextCounterStep(std::max(samplePos, int64_t(std::floor(clock.nextStepTime))), sps, target);
        clock.nextStepTime += sps;
    }
}

void Sequencer::nextCounterStep(int64_t time, double sps, StepTarget& target)
{
    const int len = target.patternLength();
    if (stepCounter >= len || stepCounter < 0)
        stepCounter = 0;
    target.playStep(stepCounter, time, sps, stepClock.globalStep);
    ++stepClock.globalStep;
    stepCounter = (stepCounter + 1) % len;
}
} // namespace talvek
