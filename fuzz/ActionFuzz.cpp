// Fuzzes the page's action objects: the input is lines of JSON, each handed to handleAction as
// the page would send it (a line "run" or "stop" sets the transport flag the ops read), and
// after every line the records the actions reach must stay within their ranges: the undo ring,
// the chain, the active and pending slots, the pending kind, the drum lanes' masks and cells,
// the root sequence, the tempo and the port settings. At the end the engine view is built from
// what the actions left, and it must show the same ranges and read back as one object.
#include "fuzz/ProcessorFuzz.h"
#include "state/JsonText.h"
#include "state/VarRead.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

// A broken range names itself: the crash log says which record left it.
#define check(ok) checkAt((ok), #ok, __LINE__)

namespace
{
void checkAt(bool ok, const char* what, int line)
{
    if (ok)
        return;
    std::fprintf(stderr, "ActionFuzz.cpp:%d: out of range: %s\n", line, what);
    std::abort();
}

bool within(int v, int lo, int hi)
{
    return v >= lo && v <= hi;
}

void checkRanges(TalvekProcessor& proc)
{
    {
        const juce::SpinLock::ScopedLockType lock(proc.engineLock);
        const talvek::Engine& e = proc.engine;
        check(within(e.undoCount, 0, talvek::undoCapacity));
        check(within(e.chainLen, 0, talvek::chainCapacity));
        for (int i = 0; i < e.chainLen; ++i)
            check(within(e.chain[size_t(i)], 0, talvek::numSlots - 1));
        check(within(e.active, -1, talvek::numSlots - 1));
        check(within(e.pendingSlot, -1, talvek::numSlots - 1));
        check(within(e.pendingKind, 0, talvek::pendingUndo));
        for (size_t i = 0; i < size_t(talvek::numSteps); ++i)
            check(within(e.ovr.cond[i], 0, 4) && within(e.ovr.condDub[i], 0, 4));
    }
    const auto& b = proc.beat;
    for (const auto* m : { &b.mute, &b.hold, &b.drift })
        check((m->load() & ~0xFF) == 0);
    for (size_t t = 0; t < size_t(talvek::numBeatLanes); ++t)
    {
        check(within(b.len[t].load(), 1, talvek::beatLaneSteps));
        for (size_t s = 0; s < size_t(talvek::beatLaneSteps); ++s)
        {
            check(within(b.edits[t][s].load(), -1, 2));
            check(within(b.cond[t][s].load(), 0, 7));
            check(within(b.rat[t][s].load(), 1, 4));
            // A threshold is a draw from [0, 1) kept in single precision, which rounds the
            // draws in the top 2^-25 to 1 (fresh lane seeds come from the system, so a run
            // meets one now and then).
            const float lat = b.lat[t][s].load();
            check(lat >= 0.0f && lat <= 1.0f);
        }
    }
    for (const auto& r : proc.rootSequence.rootSeq)
        check(within(r.load(), -1, 11));
    const float bpm = proc.internalBpm.load();
    check(bpm >= 20.0f && bpm <= 300.0f);
    for (const auto ch : talvek::voiceChannelsNow(proc.portSettings))
        check(within(ch, 1, 16));
    check(within(talvek::loadShared(proc.portSettings.slideCc), -1, 127));
    const juce::SpinLock::ScopedLockType lock(proc.portSettings.inFilterLock);
    check(proc.portSettings.inputNames.size() == proc.portSettings.inputMasks.size());
    for (const auto m : proc.portSettings.inputMasks)
        check(within(m, 0, talvek::maskAll - 1));
    for (const auto& name : proc.portSettings.inputNames)
        check(name.isNotEmpty());
}

// The engine view of what the actions left: every list as long as what it shows, and its text
// one JSON object again.
void checkView(TalvekProcessor& proc)
{
    const juce::var v = proc.getEngineView();
    const int undo = int(v["undo"]);
    check(within(undo, 0, talvek::undoCapacity) && v["hist"].size() == undo);
    check(within(v["chain"].size(), 0, talvek::chainCapacity));
    for (const auto& slot : *v["chain"].getArray())
        check(within(int(slot), 0, talvek::numSlots - 1));
    check(within(int(v["active"]), -1, talvek::numSlots - 1) && within(int(v["pendingSlot"]), -1, talvek::numSlots - 1));
    check(within(v["pat"]["acid"].size(), 1, talvek::numSteps) && v["pat"]["perc"].size() == v["pat"]["acid"].size());
    for (const char* mask : { "mute", "hold", "drift" })
        check((int(v["beat"][mask]) & ~0xFF) == 0);
    const double morph = double(v["morph"]);
    check(morph == -1.0 || (morph >= 0.0 && morph <= 1.0));
    check(talvek::isJsonObject(talvek::parseJson(juce::JSON::toString(v, true))));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 8192 || !juce::CharPointer_UTF8::isValidString(reinterpret_cast<const char*>(data), int(size)))
        return 0;
    auto& proc = talvek::fuzz::fuzzProcessor();
    talvek::fuzz::useOwnDataFolder(proc, "action");
    talvek::fuzz::freshEngine(proc);
    proc.sequencer.setRunning(false);
    const auto text = juce::String::fromUTF8(reinterpret_cast<const char*>(data), int(size));
    for (const auto& line : juce::StringArray::fromLines(text))
    {
        if (line == "run" || line == "stop")
        {
            proc.sequencer.setRunning(line == "run");
            continue;
        }
        proc.handleAction(talvek::parseJson(line));
        checkRanges(proc);
    }
    checkView(proc);
    return 0;
}
