// The soak's checks on short renders: a well-behaved instrument passes, each fault shows in its
// figure, and the real processor holds up under the same treatment.
#include "host/FaultyProcessor.h"
#include "host/Soak.h"

#include "processor/TalvekProcessor.h"

#include <gtest/gtest.h>

namespace
{
// At 48 kHz, 4 s in blocks of 512 are 375 blocks, and one-second windows split them into the four
// CPU figures the first test counts.
soak::Options shortSoak()
{
    soak::Options o;
    o.sampleRate = 48000.0;
    o.block = 512;
    o.seconds = 4.0;
    o.windowSeconds = 1.0;
    o.pace = 0.05;
    o.cpuTolerance = 4.0; // one-second windows of a cheap processor are noisy
    return o;
}

// prepareToPlay alone doesn't set what getSampleRate() and getBlockSize() return, so the details
// are set first. Both calls use the options' own rate and block, the ones the run is given.
soak::Figures soakOf(juce::AudioProcessor& p, const soak::Options& o)
{
    p.setRateAndBufferSizeDetails(o.sampleRate, o.block);
    p.prepareToPlay(o.sampleRate, o.block);
    return soak::run(p, o);
}
} // namespace

// The lower bounds make sure the soak really played notes and moved parameters, tempo and
// transport: a run in which nothing happened can't pass.
TEST(Soak, AWellBehavedInstrumentPasses)
{
    FaultyProcessor p;
    const auto f = soakOf(p, shortSoak());
    EXPECT_TRUE(f.passed()) << f.report().joinIntoString("\n");
    EXPECT_DOUBLE_EQ(f.seconds, 4.0);
    EXPECT_EQ(f.windowCpuSeconds.size(), 4u);
    EXPECT_GT(f.noteOns, 30);
    EXPECT_EQ(f.noteOns, f.noteOffs);
    EXPECT_GT(f.paramChanges, 1000);
    EXPECT_GT(f.tempoChanges, 0);
    EXPECT_GT(f.transportChanges, 0);
    EXPECT_GT(f.jumps, 0);
}

TEST(Soak, EachFaultShowsInItsFigure)
{
    struct Case
    {
        int fault;
        std::function<bool(const soak::Figures&)> seen;
    };
    // Exact counts pin a fault to its own figure: a doubled note-on must leave nothing hanging,
    // which sets it apart from a stuck note. The CPU ratio is held against 4.0, the same as
    // shortSoak's cpuTolerance, so change the two together.
    const Case cases[] = {
        { FaultyProcessor::nanOutput, [](const auto& f) { return f.scan.nonFinite > 0; } },
        { FaultyProcessor::loudOutput, [](const auto& f) { return f.scan.overFullScale == 1 && f.scan.peak == 1.5f; } },
        { FaultyProcessor::stuckNote, [](const auto& f) { return f.hanging == 1; } },
        { FaultyProcessor::doubleNoteOn, [](const auto& f) { return f.doubleOns == 1 && f.hanging == 0; } },
        { FaultyProcessor::strayNoteOff, [](const auto& f) { return f.strayOffs == 1; } },
        { FaultyProcessor::driftingCost, [](const auto& f) { return f.cpuRatio() > 4.0; } },
    };
    for (const auto& c : cases)
    {
        FaultyProcessor p(c.fault);
        const auto f = soakOf(p, shortSoak());
        const auto report = f.report().joinIntoString("\n");
        EXPECT_FALSE(f.passed()) << "fault " << c.fault << "\n" << report;
        EXPECT_TRUE(c.seen(f)) << "fault " << c.fault << "\n" << report;
        EXPECT_TRUE(report.contains("FAIL soak")) << report;
    }
}

TEST(Soak, TheProcessorHoldsUpForAMinuteWithEngineActions)
{
    // Heap-allocated, as hosts do: the processor is too large for a test's stack.
    auto owned = std::make_unique<TalvekProcessor>();
    auto& p = *owned;
    // The soak gets timerCallback as its housekeeping below, so the processor's own timer must not
    // tick as well.
    p.stopTimer();
    auto o = shortSoak();
    o.seconds = 60.0;
    // Again four windows, but 15 s each, with half the short soak's tolerance.
    o.windowSeconds = 15.0;
    o.pace = 0.2;
    o.cpuTolerance = 2.0;
    o.housekeeping = [&p] { p.timerCallback(); };
    o.action = soak::engineActions(p);
    ASSERT_TRUE(o.action);
    const auto f = soakOf(p, o);
    EXPECT_TRUE(f.passed()) << f.report().joinIntoString("\n");
    EXPECT_GT(f.actions, 50);
    EXPECT_GT(f.noteOns, 100);
}
