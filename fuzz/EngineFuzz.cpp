// Fuzzes the engine's operations in any order with any arguments (slots, layers, steps, undo
// depths, drift amounts, morph progress), on latents and knobs that may hold any double: nothing
// may read outside the slots, the undo ring or the tables, and the counters stay in range.
#include "engine/Engine.h"
#include "fuzz/FuzzInput.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    talvek::Engine e;
    e.regen(in.ConsumeIntegral<uint32_t>(), talvek::fuzz::anyKnobs(in));
    e.lat = talvek::fuzz::anyLatents(in);
    for (int op = 0; op < 64 && in.remaining_bytes() > 0; ++op)
    {
        const auto knobs = in.ConsumeBool() ? talvek::fuzz::anyKnobs(in) : talvek::defaultKnobs;
        const auto anyInt = [&in] { return in.ConsumeIntegralInRange<int32_t>(-3, 40); };
        switch (in.ConsumeIntegralInRange(0, 15))
        {
        case 0: e.regen(in.ConsumeIntegral<uint32_t>(), knobs); break;
        case 1: e.regenLayer(anyInt(), in.ConsumeIntegral<uint32_t>()); break;
        case 2: e.mutate(knobs, anyInt()); break;
        case 3: e.goHome(); break;
        case 4: e.commitHome(knobs); break;
        case 5: e.toggleStep(anyInt(), in.ConsumeBool(), knobs, anyInt()); break;
        case 6: e.driftTick(knobs, in.ConsumeBool(), talvek::fuzz::anyDouble(in), talvek::fuzz::anyDouble(in), anyInt()); break;
        case 7: e.saveSlot(anyInt(), knobs); break;
        case 8: e.recallSlot(anyInt()); break;
        case 9: e.clearSlot(anyInt()); break;
        case 10: e.chainStep(in.ConsumeBool(), anyInt()); break;
        case 11: e.pushUndo(knobs, in.ConsumeBool(), anyInt()); break;
        case 12: e.undo(); break;
        case 13: e.starSnap(anyInt(), knobs); break;
        case 14:
            // A pending action of any kind with any operands, as a stale arm can leave it.
            e.pendingKind = in.ConsumeIntegralInRange<int32_t>(-1, 7);
            e.pendingSlot = anyInt();
            e.pendingLayer = anyInt();
            e.undoSteps = anyInt();
            e.applyPending(knobs, anyInt(), in.ConsumeBool());
            break;
        default: e.morphStep(talvek::fuzz::anyDouble(in)); break;
        }
        if (e.undoCount < 0 || e.undoCount > talvek::undoCapacity || e.undoHead < 0 || e.undoHead >= talvek::undoCapacity)
            std::abort();
        if (e.active < -1 || e.active >= talvek::numSlots)
            std::abort();
    }
    (void) talvek::computePattern(e.lat, talvek::defaultKnobs, &e.ovr);
    return 0;
}
