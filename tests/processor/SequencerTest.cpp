// The step clock and the transport on their own: where each sixteenth of a block falls under the
// internal clock, the host's position and the incoming MIDI clock, what play start, stop and a
// jump of the host's position do, and that the block size never moves a step. The last cases
// drive the real step player.
#include "StepPlayerRig.h"
#include "processor/Sequencer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

using talvek::Sequencer;
using talvek::SequencerBlock;
using talvek::StepTarget;
using talvek::test::StepRig;

namespace
{
constexpr double sr = 48000.0;
constexpr int64_t stepAt120 = 6000; // samples per sixteenth at 120 BPM and 48 kHz

// One call of the sequencer on its target.
struct Call
{
    enum Kind
    {
        step,
        release,
        start,
        stop,
        resume // the transport started where it was (a clock Continue)
    };
    Kind kind = step;
    int position = 0; // step inside the pattern
    int64_t time = 0;
    double samplesPerStep = 0.0;
    int64_t globalStep = 0;

    bool operator==(const Call&) const = default;
};

std::string kindName(Call::Kind k)
{
    static const char* const kinds[] = { "step", "release", "start", "stop", "resume" };
    return kinds[k];
}

std::ostream& operator<<(std::ostream& os, const Call& c)
{
    return os << kindName(c.kind) << " " << c.position << " at " << c.time << " sps " << c.samplesPerStep << " global "
              << c.globalStep;
}

// Records every call, with a pattern length the test sets.
struct Trace final : StepTarget
{
    int length = 16;
    std::vector<Call> calls;

    int patternLength() override { return length; }
    void playStep(int step, int64_t time, double samplesPerStep, int64_t globalStep) override
    {
        calls.push_back({ Call::step, step, time, samplesPerStep, globalStep });
    }
    void releaseAll(int64_t time) override { calls.push_back({ Call::release, 0, time, 0.0, 0 }); }
    void transportStarted(bool fromTop) override { calls.push_back({ fromTop ? Call::start : Call::resume }); }
    void transportStopped() override { calls.push_back({ Call::stop }); }

    std::vector<Call> steps() const
    {
        std::vector<Call> r;
        std::copy_if(calls.begin(), calls.end(), std::back_inserter(r), [](const Call& c) { return c.kind == Call::step; });
        return r;
    }
    std::vector<int64_t> stepTimes() const
    {
        std::vector<int64_t> r;
        for (const auto& c : steps())
            r.push_back(c.time);
        return r;
    }
    std::vector<int> positions() const
    {
        std::vector<int> r;
        for (const auto& c : steps())
            r.push_back(c.position);
        return r;
    }
    std::vector<int64_t> globalSteps() const
    {
        std::vector<int64_t> r;
        for (const auto& c : steps())
            r.push_back(c.globalStep);
        return r;
    }
};

// One clock byte of the incoming MIDI clock at an absolute sample time.
struct ClockByte
{
    int64_t time = 0;
    enum Kind
    {
        tick,
        start,
        cont,
        stopped,
        position // a Song Position Pointer to `sixteenth`
    } kind = tick;
    int32_t sixteenth = 0;
};

// A step as the MIDI clock cases check it.
struct ClockStep
{
    int64_t time;
    int position;
    int64_t globalStep;
    bool operator==(const ClockStep&) const = default;
};

std::ostream& operator<<(std::ostream& os, const ClockStep& s)
{
    return os << "step " << s.position << " at " << s.time << " global " << s.globalStep;
}

// A sequencer and what it drives, run block by block as the processor runs it. Under host sync
// the host's position moves with the samples from ppqAtZero at the block's tempo; clock bytes
// are handed over in the block they fall in.
struct Clocked
{
    Sequencer seq;
    Trace trace;
    StepTarget* target = &trace;
    SequencerBlock block { 0, sr, 120.0, false, true, false, 0.0 };
    double ppqAtZero = 0.0;
    std::vector<ClockByte> clockBytes;
    std::function<void(int64_t end)> afterBlock; // what leaves the block, for the player's cases

    void process(int n)
    {
        const int64_t pos = seq.samplePosition();
        block.numSamples = n;
        block.ppq = ppqAtZero + double(pos) * block.bpm / 60.0 / sr;
        if (block.externalClock)
        {
            seq.beginClockInput();
            for (const auto& b : clockBytes)
            {
                if (b.time < pos || b.time >= pos + n)
                    continue;
                const auto offset = int32_t(b.time - pos);
                switch (b.kind)
                {
                case ClockByte::tick: seq.clockTick(offset); break;
                case ClockByte::start: seq.clockStart(); break;
                case ClockByte::cont: seq.clockContinue(); break;
                case ClockByte::stopped: seq.clockStop(); break;
                case ClockByte::position: seq.clockSongPosition(b.sixteenth); break;
                }
            }
        }
        seq.runBlock(block, *target);
        seq.endBlock(n);
        if (afterBlock)
            afterBlock(pos + n);
    }
    void runTo(int64_t end, int size)
    {
        while (seq.samplePosition() < end)
            process(int(std::min<int64_t>(size, end - seq.samplePosition())));
    }
    void runFor(int64_t samples, int size) { runTo(seq.samplePosition() + samples, size); }
    void ticks(int64_t first, int64_t every, int count)
    {
        for (int k = 0; k < count; ++k)
            clockBytes.push_back({ first + every * k, ClockByte::tick });
    }
};

template <typename T>
std::vector<T> multiples(T first, T step, int count)
{
    std::vector<T> r;
    for (int i = 0; i < count; ++i)
        r.push_back(first + step * T(i));
    return r;
}

std::vector<int> range(int first, int count)
{
    return multiples(first, 1, count);
}

// The calls of one timeline at one block size.
using Timeline = std::function<void(Clocked&, int block)>;

std::vector<Call> render(const Timeline& timeline, int block)
{
    Clocked c;
    timeline(c, block);
    return c.trace.calls;
}
} // namespace

TEST(Sequencer, TheSameTimelineGivesTheSameStepsAtEveryBlockSize)
{
    struct Case
    {
        const char* name;
        Timeline timeline;
    };
    const Case cases[] = {
        { "internal clock: tempo, length, stop and restart",
          [](Clocked& c, int block) {
              c.block.bpm = 131.0;
              c.runTo(70000, block);
              c.trace.length = 12;
              c.runTo(150000, block);
              c.block.bpm = 97.0;
              c.runTo(200000, block);
              c.seq.requestPlay(false);
              c.runTo(230000, block);
              c.seq.requestPlay(true);
              c.runTo(260000, block);
              c.trace.length = 5; // the counter is past the new length: back to the pattern start
              c.runTo(320000, block);
          } },
        { "host position with a count-in and a loop back",
          [](Clocked& c, int block) {
              c.block.bpm = 131.0;
              c.block.hostSync = true;
              c.ppqAtZero = -2.25;
              c.runTo(90000, block);
              c.ppqAtZero -= 4.0; // from 90000 on the host plays the bar before again
              c.runTo(200000, block);
          } },
        // A Stop decides for the whole block it arrives in, so this one has none.
        { "MIDI clock with a tempo change and a length change",
          [](Clocked& c, int block) {
              c.block.externalClock = true;
              c.clockBytes.push_back({ 1000, ClockByte::start });
              c.ticks(1000, 997, 60);
              c.ticks(1000 + 60 * 997, 1303, 60);
              c.runTo(70000, block);
              c.trace.length = 7;
              c.runTo(140000, block);
          } },
    };
    for (const auto& c : cases)
    {
        const auto reference = render(c.timeline, 512);
        ASSERT_GT(reference.size(), 20u) << c.name;
        for (int block : { 1, 7, 64, 6000, 8192 })
        {
            const auto got = render(c.timeline, block);
            ASSERT_EQ(got.size(), reference.size()) << c.name << ", block " << block;
            for (size_t i = 0; i < got.size(); ++i)
                ASSERT_EQ(got[i], reference[i]) << c.name << ", block " << block << ", call " << i;
        }
    }
}

TEST(Sequencer, TheInternalClockPlaysASixteenthEverySixThousandSamplesAt120)
{
    Clocked c;
    c.runFor(16 * stepAt120, 512);
    EXPECT_EQ(c.trace.stepTimes(), multiples<int64_t>(0, stepAt120, 16));
    EXPECT_EQ(c.trace.positions(), range(0, 16));
    EXPECT_EQ(c.trace.globalSteps(), multiples<int64_t>(0, 1, 16));
    for (const auto& s : c.trace.steps())
        EXPECT_EQ(s.samplesPerStep, double(stepAt120));
}

TEST(Sequencer, AnInternalClockStepFallsOnTheSampleAtOrBeforeItsExactTime)
{
    Clocked c;
    c.block.bpm = 131.0;
    const double sps = sr * 60.0 / 131.0 * 0.25; // 5496.18...
    c.runFor(40 * stepAt120, 700);
    std::vector<int64_t> want;
    for (int k = 0; double(k) * sps < double(40 * stepAt120); ++k)
        want.push_back(int64_t(std::floor(double(k) * sps)));
    EXPECT_EQ(c.trace.stepTimes(), want);
}

TEST(Sequencer, ThePatternLengthIsAskedBeforeEveryStep)
{
    Clocked c;
    c.runFor(5 * stepAt120, 512);
    c.trace.length = 3; // the counter stands at 5: the next step starts the pattern
    c.runFor(5 * stepAt120, 512);
    EXPECT_EQ(c.trace.positions(), std::vector<int>({ 0, 1, 2, 3, 4, 0, 1, 2, 0, 1 }));
    EXPECT_EQ(c.trace.globalSteps(), multiples<int64_t>(0, 1, 10)) << "the global step goes on counting";
}

TEST(Sequencer, PlayStartAndStop)
{
    struct Case
    {
        const char* name;
        std::function<void(Clocked&, bool run)> hold; // lets the transport run or holds it
    };
    const Case cases[] = {
        { "the play request", [](Clocked& c, bool run) { c.seq.requestPlay(run); } },
        { "keyboard play or a stopped host", [](Clocked& c, bool run) { c.block.mayRun = run; } },
        { "the play request toggled",
          [](Clocked& c, bool run) {
              if (c.seq.playRequested() != run)
                  c.seq.togglePlayRequest();
          } },
    };
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.name);
        Clocked c;
        EXPECT_FALSE(c.seq.playing());
        c.process(512);
        ASSERT_GE(c.trace.calls.size(), 2u);
        EXPECT_EQ(c.trace.calls[0].kind, Call::start) << "the owner's counters restart before the first step";
        EXPECT_EQ(c.trace.calls[1], (Call { Call::step, 0, 0, 6000.0, 0 }));
        EXPECT_TRUE(c.seq.isRunning());
        EXPECT_TRUE(c.seq.playing()) << "published at the block's end";

        c.runTo(3 * stepAt120 + 100, 512);
        const int64_t stopAt = c.seq.samplePosition();
        k.hold(c, false);
        c.trace.calls.clear();
        c.runFor(4 * stepAt120, 512);
        EXPECT_EQ(c.trace.calls, std::vector<Call>({ { Call::release, 0, stopAt }, { Call::stop } }))
            << "every note ends where the stop falls, then nothing plays";
        EXPECT_FALSE(c.seq.isRunning());
        EXPECT_FALSE(c.seq.playing());

        k.hold(c, true);
        const int64_t startAt = c.seq.samplePosition();
        c.trace.calls.clear();
        c.runFor(2 * stepAt120, 512);
        EXPECT_EQ(c.trace.calls, std::vector<Call>({ { Call::start },
                                                     { Call::step, 0, startAt, 6000.0, 0 },
                                                     { Call::step, 1, startAt + stepAt120, 6000.0, 1 } }))
            << "a restart begins the pattern and the global count at the restart";
    }
}

TEST(Sequencer, HostPositionCases)
{
    struct Case
    {
        const char* name;
        double ppqAtZero;
        bool hostPlaying;
        int steps; // sixteenths run, each 6000 samples
        std::vector<int> positions;
        std::vector<int64_t> globalSteps, times;
    };
    const Case cases[] = {
        { "from the song start", 0.0, true, 4, range(0, 4), multiples<int64_t>(0, 1, 4),
          multiples<int64_t>(0, stepAt120, 4) },
        // The position rounds to the beat: its step plays at the block start.
        { "just before a beat", 0.9999999, true, 4, range(4, 4), multiples<int64_t>(4, 1, 4),
          multiples<int64_t>(0, stepAt120, 4) },
        // A position a rounding error past a beat still plays that beat's step, at the block start.
        { "a hair after a beat", 1.00000002, true, 4, range(4, 4), multiples<int64_t>(4, 1, 4),
          multiples<int64_t>(0, stepAt120, 4) },
        { "inside a sixteenth", 0.1, true, 4, range(1, 4), multiples<int64_t>(1, 1, 4),
          multiples<int64_t>(3600, stepAt120, 4) },
        // Nine sixteenths of count-in: negative steps, the pattern position still 0..15.
        { "count-in", -2.25, true, 14, std::vector<int>({ 7, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4 }),
          multiples<int64_t>(-9, 1, 14), multiples<int64_t>(0, stepAt120, 14) },
        { "host stopped", 0.0, false, 4, {}, {}, {} },
    };
    for (const auto& k : cases)
    {
        Clocked c;
        c.block.hostSync = true;
        c.block.mayRun = k.hostPlaying;
        c.ppqAtZero = k.ppqAtZero;
        c.runFor(k.steps * stepAt120 - 100, 256);
        EXPECT_EQ(c.trace.positions(), k.positions) << k.name;
        EXPECT_EQ(c.trace.globalSteps(), k.globalSteps) << k.name;
        EXPECT_EQ(c.trace.stepTimes(), k.times) << k.name;
        EXPECT_EQ(c.seq.isRunning(), k.hostPlaying) << k.name;
    }
}

TEST(Sequencer, AHostPositionALittleBehindNeverPlaysAStepTwice)
{
    Clocked c;
    c.block.hostSync = true;
    c.block.ppq = 0.0;
    c.block.numSamples = 6001; // steps 0 and 1: step 1 falls on the block's last sample
    c.seq.runBlock(c.block, c.trace);
    c.seq.endBlock(6001);
    // The host says the next block starts exactly on step 1, a little behind the samples.
    c.block.ppq = 0.25;
    c.seq.runBlock(c.block, c.trace);
    EXPECT_EQ(c.trace.globalSteps(), std::vector<int64_t>({ 0, 1, 2 }));
    EXPECT_EQ(c.trace.stepTimes(), std::vector<int64_t>({ 0, 6000, 12001 }));
    EXPECT_EQ(std::count_if(c.trace.calls.begin(), c.trace.calls.end(),
                            [](const Call& k) { return k.kind == Call::release; }),
              0)
        << "a difference below a hundredth of a quarter note is no jump";
}

TEST(Sequencer, AJumpOfTheHostPositionReleasesEverythingAndPlaysFromTheNewPosition)
{
    struct Case
    {
        const char* name;
        double shift; // quarter notes added to the host's position
        bool jump;
        int firstPosition;
    };
    const Case cases[] = {
        { "loop back to the bar start", -double(3 * stepAt120 + 100) / 24000.0, true, 0 },
        { "locate two bars ahead", 8.0, true, 4 },
        { "a hair ahead: no jump", 0.009, false, 4 },
    };
    for (const auto& k : cases)
    {
        Clocked c;
        c.block.hostSync = true;
        c.runTo(3 * stepAt120 + 100, 512); // step 3 sounds
        c.ppqAtZero += k.shift;
        const int64_t jumpAt = c.seq.samplePosition();
        c.trace.calls.clear();
        c.process(512);
        c.runFor(stepAt120, 512);
        const auto& calls = c.trace.calls;
        ASSERT_FALSE(calls.empty()) << k.name;
        if (k.jump)
        {
            EXPECT_EQ(calls[0], (Call { Call::release, 0, jumpAt })) << k.name;
            ASSERT_GE(calls.size(), 2u) << k.name;
            EXPECT_EQ(calls[1].kind, Call::step) << k.name;
            EXPECT_EQ(calls[1].position, k.firstPosition) << k.name;
            if (k.firstPosition == 0)
            {
                EXPECT_EQ(calls[1].time, jumpAt) << "the loop start plays in the block of the jump";
            }
        }
        else
        {
            EXPECT_EQ(calls[0].kind, Call::step) << k.name;
            EXPECT_EQ(calls[0].position, k.firstPosition) << k.name;
        }
    }
}

// A host that does not split its block at a loop end reports the wrap a block late, after the
// step at the loop end has played the loop start's downbeat: that step stands for its place
// after the wrap, and nothing is released. Any other jump releases everything, and the first
// sixteenth at or after the new position plays at once.
TEST(Sequencer, ALoopWrapReportedABlockLateKeepsItsDownbeatAndAnyOtherJumpReleases)
{
    struct Case
    {
        const char* name;
        int64_t jumpAt; // where the last block before the jump ends
        int before;     // the block size up to there
        double shift;   // quarter notes added to the host's position there
        bool release;
        int64_t firstStep, firstTime; // the host's sixteenth index of the next step, and its time
    };
    const double sample = 1.0 / 24000.0; // one sample in quarter notes at 120 BPM and 48 kHz
    const Case cases[] = {
        { "a bar back, reported a block after the wrap", 18100, 512, -4.0, false, -12, 24000 },
        { "a bar back within a sample", 18100, 512, -4.0 - 0.5 * sample, false, -12, 24000 },
        { "a bar back and three samples", 18100, 512, -4.0 - 3.0 * sample, true, -12, 24003 },
        // The host split its block at the loop end: the loop start's own step plays at once.
        { "a bar back, on the block's edge", 18000, 6000, -4.0, true, -13, 18000 },
        // The loop end's step, a rounding error inside the block before, played on the wrap's
        // sample already: it stands for the loop start's step, which does not play again.
        { "a bar back, the edge's step rounded into the block before", 18000, 512, -4.0, false, -12, 24000 },
        { "a locate back off the grid", 18100, 512, -1.9, true, -4, 21600 },
        { "a bar ahead", 18100, 512, 4.0, true, 20, 24000 },
    };
    for (const auto& k : cases)
    {
        Clocked c;
        c.block.hostSync = true;
        c.runTo(k.jumpAt, k.before);
        c.ppqAtZero += k.shift;
        c.trace.calls.clear();
        c.runFor(stepAt120 + 1, 512);
        const auto& calls = c.trace.calls;
        ASSERT_FALSE(calls.empty()) << k.name;
        EXPECT_EQ(calls[0].kind == Call::release, k.release) << k.name;
        if (k.release)
        {
            EXPECT_EQ(calls[0].time, k.jumpAt) << k.name;
        }
        const auto steps = c.trace.steps();
        ASSERT_FALSE(steps.empty()) << k.name;
        EXPECT_EQ(steps[0].globalStep, k.firstStep) << k.name;
        EXPECT_EQ(steps[0].time, k.firstTime) << k.name;
    }
}

TEST(Sequencer, TheInternalClockResumesWithTheDistanceToItsNextStepItHad)
{
    Clocked c;
    c.runTo(15000, 500); // steps at 0, 6000 and 12000; the next is 3000 samples away
    c.block.hostSync = true;
    c.ppqAtZero = -100.0; // the host's position plays its own steps meanwhile
    c.runFor(10000, 500);
    c.block.hostSync = false;
    c.trace.calls.clear();
    c.runFor(12000, 500);
    EXPECT_EQ(c.trace.stepTimes(), std::vector<int64_t>({ 28000, 34000 }));
    EXPECT_EQ(c.trace.positions(), std::vector<int>({ 3, 4 })) << "the host's steps leave the counter alone";
}

TEST(Sequencer, TheMidiClockPlaysEverySixthTickFromTheStart)
{
    Clocked c;
    c.block.externalClock = true;
    c.runFor(4000, 512);
    EXPECT_FALSE(c.seq.isRunning()) << "no clock, no transport";
    EXPECT_FALSE(c.seq.clockBpm(sr).has_value());

    const int64_t start = 10000;
    c.clockBytes.push_back({ start, ClockByte::start });
    c.ticks(start + 10, 1000, 20);
    c.runTo(start + 20000, 300);
    // Ticks 1, 7, 13 and 19 after the Start play steps; 24 ticks a quarter note at 1000 samples.
    EXPECT_EQ(c.trace.stepTimes(), std::vector<int64_t>({ start + 10, start + 6010, start + 12010, start + 18010 }));
    EXPECT_EQ(c.trace.positions(), range(0, 4));
    ASSERT_TRUE(c.seq.clockBpm(sr).has_value());
    EXPECT_NEAR(*c.seq.clockBpm(sr), 120.0, 1e-9);
    EXPECT_TRUE(c.seq.clockRunning());
    for (const auto& s : c.trace.steps())
        EXPECT_NEAR(s.samplesPerStep, double(stepAt120), 1e-9) << "the step length follows the block's tempo";

    const int64_t stopAt = c.seq.samplePosition() + 5;
    c.clockBytes.push_back({ stopAt, ClockByte::stopped });
    c.trace.calls.clear();
    c.runFor(300, 300);
    EXPECT_FALSE(c.seq.clockRunning());
    EXPECT_FALSE(c.seq.isRunning());
    EXPECT_EQ(c.trace.calls, std::vector<Call>({ { Call::release, 0, stopAt - 5 }, { Call::stop } }))
        << "the transport stops with the block the Stop arrives in";
}

TEST(Sequencer, TheMidiClockInputCases)
{
    struct Case
    {
        const char* name;
        std::vector<ClockByte> bytes;
        std::vector<int64_t> stepTimes;
    };
    // One block each, so the Stop and the Continue do not reach the transport.
    using B = ClockByte;
    std::vector<B> continued { { 100, B::start } };
    for (int k = 0; k < 8; ++k) // ticks 1..8: steps at 1 and 7
        continued.push_back({ 200 + 100 * k, B::tick });
    continued.push_back({ 1000, B::stopped });
    continued.push_back({ 1500, B::cont });
    for (int k = 0; k < 6; ++k) // ticks 9..14: the count goes on, tick 13 plays
        continued.push_back({ 1600 + 100 * k, B::tick });
    std::vector<B> flood { { 0, B::start } };
    for (int k = 0; k < 300; ++k) // one block of 300 ticks: 256 are kept
        flood.push_back({ 10 + k, B::tick });
    const Case cases[] = {
        { "ticks before a Start in its block belong to the old run",
          { { 5, B::tick }, { 10, B::start }, { 20, B::tick }, { 30, B::tick } },
          { 20 } },
        { "a Continue goes on counting where the Stop left off", continued, { 200, 800, 1600 + 400 } },
        { "at most 256 ticks a block", flood, multiples<int64_t>(10, 6, 43) },
    };
    for (const auto& k : cases)
    {
        Clocked c;
        c.block.externalClock = true;
        c.clockBytes = k.bytes;
        c.runTo(4096, 4096);
        EXPECT_EQ(c.trace.stepTimes(), k.stepTimes) << k.name;
    }
}

TEST(Sequencer, AMastersStartContinueAndSongPositionCases)
{
    using B = ClockByte;
    using Step = ClockStep;
    struct Case
    {
        const char* name;
        std::vector<B> bytes;
        std::vector<Step> steps; // after the first run's steps 0..n-1 at 1000 + 6000 k
        int firstRun;            // n
        const char* transport;   // every call but the steps
    };
    // 120 BPM: a tick every 1000 samples, a step every sixth. The first run starts at 1000.
    auto ticks = [](std::vector<B> v, int64_t first, int count) {
        for (int k = 0; k < count; ++k)
            v.push_back({ first + 1000 * k, B::tick });
        return v;
    };
    auto join = [](std::vector<B> a, const std::vector<B>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const auto run10 = ticks({ { 1000, B::start } }, 1000, 60);  // steps 0..9
    const auto run4 = ticks({ { 1000, B::start } }, 1000, 24);   // steps 0..3, then a Stop
    const std::vector<Step> from0 { { 61000, 0, 0 }, { 67000, 1, 1 }, { 73000, 2, 2 } };
    auto after = [](int64_t time, int position, int64_t global) {
        return std::vector<Step> { { time, position % 16, global },
                                   { time + 6000, (position + 1) % 16, global + 1 },
                                   { time + 12000, (position + 2) % 16, global + 2 } };
    };
    const Case cases[] = {
        { "a Start while running plays step 0 at its first tick",
          ticks(join(run10, { { 61000, B::start } }), 61000, 13), from0, 10, "start release start" },
        { "a Stop and a Start in one block",
          ticks(join(run10, { { 61000, B::stopped }, { 61000, B::start } }), 61000, 13), from0, 10,
          "start release start" },
        { "a Continue resumes with the step due",
          ticks(join(run4, { { 24500, B::stopped }, { 48000, B::cont } }), 48000, 13), after(48000, 4, 4), 4,
          "start release stop resume" },
        { "a pointer names the step a Continue plays",
          ticks(join(run4, { { 24500, B::stopped }, { 30000, B::position, 9 }, { 48000, B::cont } }), 48000, 13),
          after(48000, 9, 9), 4, "start release stop resume" },
        { "a pointer past the pattern's end",
          ticks(join(run4, { { 24500, B::stopped }, { 30000, B::position, 21 }, { 48000, B::cont } }), 48000, 13),
          after(48000, 21, 21), 4, "start release stop resume" },
        { "a Stop, a pointer and a Continue in one block: a locate while playing",
          ticks(join(run4, { { 24500, B::stopped }, { 24500, B::position, 12 }, { 24500, B::cont } }), 25000, 13),
          after(25000, 12, 12), 4, "start release" },
        { "a pointer while the master plays is not where it plays",
          ticks(join(run4, { { 10500, B::position, 9 }, { 24500, B::stopped }, { 48000, B::cont } }), 48000, 13),
          after(48000, 4, 4), 4, "start release stop resume" },
        { "a Start after a pointer plays from the top",
          ticks({ { 500, B::position, 9 }, { 1000, B::start } }, 1000, 13), {}, 3, "start" },
        { "a pointer and a Continue from a standing start",
          ticks({ { 500, B::position, 5 }, { 1000, B::cont } }, 1000, 13), after(1000, 5, 5), 0, "resume" },
        { "a Continue with no Start before it", ticks({ { 1000, B::cont } }, 1000, 13), {}, 3, "resume" },
    };
    for (const auto& k : cases)
        for (int block : { 512, 100 })
        {
            Clocked c;
            c.block.externalClock = true;
            c.clockBytes = k.bytes;
            std::stable_sort(c.clockBytes.begin(), c.clockBytes.end(),
                             [](const B& a, const B& b) { return a.time < b.time; });
            c.runTo(100000, block);
            std::vector<Step> want;
            for (int i = 0; i < k.firstRun; ++i)
                want.push_back({ 1000 + 6000 * i, i, i });
            want.insert(want.end(), k.steps.begin(), k.steps.end());
            std::vector<Step> got;
            std::string transport;
            for (const auto& call : c.trace.calls)
                if (call.kind == Call::step)
                    got.push_back({ call.time, call.position, call.globalStep });
                else
                {
                    if (!transport.empty())
                        transport += ' ';
                    transport += kindName(call.kind);
                }
            EXPECT_EQ(got, want) << k.name << ", block " << block;
            EXPECT_EQ(transport, k.transport) << k.name << ", block " << block;
        }
}

TEST(Sequencer, TheMidiClockTempoIsASmoothedTickInterval)
{
    Sequencer seq;
    seq.clockStart();
    seq.clockTick(0);
    EXPECT_FALSE(seq.clockBpm(sr).has_value()) << "one tick measures nothing";
    seq.clockTick(1000);
    ASSERT_TRUE(seq.clockBpm(sr).has_value());
    EXPECT_NEAR(*seq.clockBpm(sr), 120.0, 1e-9);
    seq.clockTick(3000); // 2000 samples: the interval moves a tenth of the way, to 1100
    EXPECT_NEAR(*seq.clockBpm(sr), sr * 60.0 / (1100.0 * 24.0), 1e-9);
    seq.clockStart(); // a Start measures afresh from its first tick
    seq.clockTick(3500);
    EXPECT_NEAR(*seq.clockBpm(sr), sr * 60.0 / (1100.0 * 24.0), 1e-9);
    seq.clockTick(4500);
    EXPECT_NEAR(*seq.clockBpm(sr), sr * 60.0 / (1090.0 * 24.0), 1e-9);
    // A pause between Stop and Continue is no tick: the interval goes on from the ticks after it.
    seq.clockStop();
    seq.clockContinue();
    seq.clockTick(100000);
    EXPECT_NEAR(*seq.clockBpm(sr), sr * 60.0 / (1090.0 * 24.0), 1e-9);
    seq.clockTick(101090);
    EXPECT_NEAR(*seq.clockBpm(sr), sr * 60.0 / (1090.0 * 24.0), 1e-9);
    seq.clockStop(); // a Stop alone forgets the last tick too, for a Start or Continue after it
    seq.clockTick(200000);
    EXPECT_NEAR(*seq.clockBpm(sr), sr * 60.0 / (1090.0 * 24.0), 1e-9);
}

namespace
{
// The step clock driving the real step player, as the processor wires them.
struct PlayerTarget final : StepTarget
{
    explicit PlayerTarget(StepRig& r) : rig(r) {}

    int patternLength() override { return talvek::roundedInt(rig.owner.readKnobs()[talvek::kSteps], 1, 32, 16); }
    void playStep(int step, int64_t time, double samplesPerStep, int64_t globalStep) override
    {
        rig.player.playStep(rig.owner, rig.set, step, time, samplesPerStep, globalStep);
    }
    void releaseAll(int64_t time) override { rig.player.releaseAll(time); }
    void transportStarted(bool fromTop) override
    {
        if (fromTop)
            rig.player.restartRootSequence();
    }
    void transportStopped() override {}

    StepRig& rig;
};

struct PlayerClocked
{
    StepRig rig;
    PlayerTarget target { rig };
    Clocked c;

    PlayerClocked()
    {
        c.target = &target;
        c.block.hostSync = true;
        c.afterBlock = [this](int64_t end) { rig.emitBefore(end); };
    }
};
} // namespace

TEST(Sequencer, ACountInGivesTheStepPlayerNegativeStepsButNoNegativeIndex)
{
    PlayerClocked p;
    p.rig.set.dubOn = true;
    p.rig.set.dubRate = 2.0; // chords every fourth global step, counted from below zero
    p.c.ppqAtZero = -2.25;
    std::vector<int> steps, beatSteps, dubSteps;
    for (int i = 0; i < 14; ++i)
    {
        p.c.runFor(stepAt120, 6000);
        steps.push_back(p.rig.publishedStep.load());
        beatSteps.push_back(p.rig.publishedBeatStep.load());
        dubSteps.push_back(p.rig.publishedDubStep.load());
    }
    const std::vector<int> wantSteps { 7, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4 };
    EXPECT_EQ(steps, wantSteps);
    EXPECT_EQ(beatSteps, wantSteps); // global step mod 16, also below zero
    for (int d : dubSteps)
        EXPECT_GE(d, 0);
    EXPECT_EQ(p.rig.onTimes(1), multiples<int64_t>(0, stepAt120, 14));
}

TEST(Sequencer, AHostJumpEndsTheSoundingNoteAndPlaysTheLoopStartInTheSameBlock)
{
    PlayerClocked p;
    p.rig.owner.knobs[talvek::kGate] = 1.0;
    p.c.runTo(3 * stepAt120 + 100, 512); // step 3 sounds
    // The host loops back to bar start: the position falls by three steps' worth.
    p.c.ppqAtZero -= double(3 * stepAt120 + 100) / 24000.0;
    const int64_t jumpAt = p.c.seq.samplePosition();
    p.c.process(512);
    bool offAtJump = false, stepAtJump = false;
    for (const auto& e : p.rig.out)
    {
        offAtJump = offAtJump || (e.time == jumpAt && e.isNoteOff() && e.channel == 1);
        stepAtJump = stepAtJump || (e.time == jumpAt && e.isNoteOn() && e.channel == 1);
    }
    EXPECT_TRUE(offAtJump);
    EXPECT_TRUE(stepAtJump);
    EXPECT_EQ(p.rig.publishedStep.load(), 0);
}
