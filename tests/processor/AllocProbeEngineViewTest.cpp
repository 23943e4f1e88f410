// The engine view's locked capture waits on nothing and allocates nothing: block processing
// waits on the engine lock while it runs. Counted in the states that copy the most: a history key
// that differs from the kept one (every undo record copied), a running morph, a full chain.

#include "processor/TalvekProcessor.h"
#include "support/AllocProbe.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <memory>

using namespace talvek::test;

namespace
{
void fillEngine(TalvekProcessor& p)
{
    auto& e = p.engine;
    for (int i = 0; i < talvek::undoCapacity + 2; ++i)
    {
        e.regen(uint32_t(100 + i), talvek::defaultKnobs);
        e.pushUndo(talvek::defaultKnobs, i % 2 == 0, talvek::whatRegen);
    }
    for (int s = 0; s < talvek::numSlots; ++s)
        e.saveSlot(s, talvek::defaultKnobs);
    e.chainLen = talvek::chainCapacity;
    e.morphing = true;
    e.pendingKind = talvek::pendingRecall;
    e.pendingSlot = 3;
}
} // namespace

TEST(AllocProbeEngineView, TheCaptureAllocatesFreesAndLocksNothing)
{
    if (!probeAvailable() && !realtimeSanitized)
        GTEST_SKIP() << "the probe is off under this sanitizer";
    for (bool standalone : { false, true })
    {
        const ScopedWrapperType type(standalone ? juce::AudioProcessor::wrapperType_Standalone
                                                : juce::AudioProcessor::wrapperType_Undefined);
        auto p = std::make_unique<TalvekProcessor>();
        p->stopTimer();
        fillEngine(*p);
        auto out = std::make_unique<talvek::ViewEngineCopy>();
        for (juce::int32 kept : { -1, p->engine.undoCount * 64 + p->engine.undoHead })
        {
            resetProbe();
            const ProbeCounts c = probeDuring([&] { p->captureEngineView(*out, kept); });
            EXPECT_EQ(c.allocations, 0) << standalone << " " << kept;
            EXPECT_EQ(c.frees, 0);
            EXPECT_EQ(c.locks, 0);
            if (c.total() > 0)
                for (const auto& ev : probeEvents())
                    ADD_FAILURE() << ev.kind << " at " << ev.site();
        }
        EXPECT_EQ(out->undoCount, talvek::undoCapacity);
        EXPECT_EQ(out->history[0].seed, p->engine.undoRing[size_t(p->engine.undoIndex(0))].seed);
    }
}
