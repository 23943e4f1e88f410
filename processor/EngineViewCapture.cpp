// The engine view: one hold of the engine lock copies the engine's side into a plain record,
// everything else is read from atomics and message-thread data after the release, and the state
// layer turns the record into the page's object. Block processing waits on the lock while it is
// held, so the hold does nothing but copy: no pattern, no list, no text, no allocation.
#include "processor/TalvekProcessor.h"

#include <cmath>

// Fills out in one hold of the lock, so the fields copied from the engine belong to the same
// moment. keptHistoryKey is the history key the caller already knows; when it still matches, the
// history entries in out are left unfilled.
void TalvekProcessor::captureEngineView(talvek::ViewEngineCopy& out, juce::int32 keptHistoryKey)
{
    const juce::SpinLock::ScopedLockType lock(engineLock);
    const talvek::Engine& e = engine;
    out.knobs = readKnobs();
    out.perf = perfKnobs(out.knobs);
    out.withAcid2 = talvek::paramValue(cache.acid2On) >= 0.5;
    out.seed = e.seed;
    out.lock = e.lock;
    out.lat = e.lat;
    out.home = e.home;
    out.ovr = e.ovr;
    out.homeOvr = e.homeOvr;
    out.active = e.active;
    out.pendingSlot = e.pendingSlot;
    out.chainPos = e.chainPos;
    out.undoCount = e.undoCount;
    out.undoHead = e.undoHead;
    // Count and head packed into one number, distinct while the head stays within 0..63: count 3
    // with head 5 gives 197. The count alone would miss a change that moves only the head.
    out.historyKey = e.undoCount * 64 + e.undoHead;
    if (out.historyKey != keptHistoryKey)
    {
        // Clamped so that a count out of range can neither run the loop past undoCapacity entries
        // nor make it negative.
        const int count = juce::jlimit(0, talvek::undoCapacity, int(e.undoCount));
        for (int j = 0; j < count; ++j)
        {
            const auto& r = e.undoRing[size_t(e.undoIndex(j))]; // newest first
            auto& h = out.history[size_t(j)];
            h.seed = r.seed;
            h.lat = r.lat;
            h.ovr = r.ovr;
            // An entry recorded without knobs shows the current ones, so its knobs are always
            // filled.
            h.knobs = r.hasKnobs ? r.knobs : out.knobs;
            h.what = r.what;
        }
    }
    out.morphing = e.morphing;
    out.loops = e.loops;
    out.morphStart = e.morphStart;
    out.morphBars = e.morphBars;
    // getEngineView loads publishedStep again after the release, so this value and the record's
    // own step may differ.
    out.step = publishedStep.load();
    out.pendingKind = e.pendingKind;
    out.pendingLayer = e.pendingLayer;
    // Only looked at, never taken: takePendingRoot would clear it, and the root would be lost
    // before the next bar.
    out.pendingRoot = keyInput.pendingRootSlot().load();
    for (size_t s = 0; s < out.slots.size(); ++s)
        out.slots[s] = e.slots[s].used;
    out.chain = e.chain;
    out.chainLen = e.chainLen;
    out.gen = e.gen;
    out.rootSeqPos = player.rootSequencePosition();
}

talvek::PortStatus TalvekProcessor::getPortStatus() const
{
    return portManager.status();
}

namespace
{
// Runs without the engine lock. Each edit, length and flag is its own atomic load, so a change
// made meanwhile may show in part until the next view.
void readBeatView(talvek::ViewBeat& v, const talvek::mod::Beat& beat, const talvek::ParamCache& cache, bool running,
                  juce::int32 beatStep, juce::int64 globalStep)
{
    using namespace talvek;
    const int pattern = int(load(cache.beatPattern));
    for (int lane = 0; lane < numBeatLanes; ++lane)
    {
        const auto l = size_t(lane);
        const double density = double(load(cache.laneDensityParams[lane]));
        for (int step = 0; step < beatLaneSteps; ++step)
        {
            const auto s = size_t(step);
            // Whole percent, rounded to nearest: a grid value of 0.756 becomes 76.
            v.grid[l][s] = int32_t(std::lround(100.0 * beat.gridValue(lane, step, pattern, density)));
            v.edits[l][s] = beat.edits[l][s].load();
            // cond and rat are flat, one lane after another, unlike grid and edits: step 0 of lane
            // 1 lands at index beatLaneSteps.
            v.cond[l * size_t(beatLaneSteps) + s] = beat.cond[l][s].load();
            v.rat[l * size_t(beatLaneSteps) + s] = juce::jlimit(1, 4, int(beat.rat[l][s].load()));
        }
        // A length of at least 1 also keeps the remainder below from dividing by zero.
        const int len = juce::jlimit(1, beatLaneSteps, int(beat.len[l].load()));
        v.len[l] = len;
        // The remainder of a negative step is negative in C++, hence the second one: with length
        // 12, step 30 gives 6 and step -1 gives 11.
        v.pos[l] = running ? int32_t(((globalStep % len) + len) % len) : -1;
    }
    v.step = running ? beatStep : -1;
    v.mute = beat.mute.load();
    v.hold = beat.hold.load();
    v.drift = beat.drift.load();
    v.moved = beat.moved.load();
}
} // namespace

juce::var TalvekProcessor::getEngineView()
{
    talvek::EngineViewRecord r;
    r.statsOn = statsOn();
    // The engine part comes first, with the lock released on return; the loads below may therefore
    // be slightly newer than the engine's fields.
    captureEngineView(r.engine, viewMemory.historyKey);

    r.sentNotes = juce::uint32(portSentNotes.load());
    r.nowMs = nowMs();
    for (size_t i = 0; i < r.lfo.size(); ++i)
        r.lfo[i] = lfoOffsets[i].load();
    r.playing = sequencer.playing();
    // Tested against the playing flag already stored above, not a second read, so a view never
    // shows both armed and playing.
    r.armed = sequencer.playRequested() && !r.playing;
    r.lfoPosition = lfoPosition.load();
    for (size_t k = 0; k < r.rootSeq.size(); ++k)
        r.rootSeq[k] = rootSequence.rootSeq[k].load();
    r.step = publishedStep.load();
    r.dubStep = publishedDubStep.load();
    readBeatView(r.beat, beat, cache, r.playing, publishedBeatStep.load(), publishedGlobalStep.load());
    r.beat.throwHeld = beatThrowHeld.load();
    r.bpm = double(effectiveBpm.load());
    r.standalone = isStandalone;
    r.clockRunning = sequencer.clockRunning();

    talvek::ViewExtras extras;
    extras.update = updateInfo;
    extras.lfoDraw = getLfoDraw();
    // In a plugin host the port fields keep their defaults.
    if (isStandalone)
    {
        extras.ports = getPortStatus();
        extras.clockPort = getClockPort();
        extras.voicePorts = getVoicePorts();
        extras.midiSetup = getMidiSetup();
    }
    return talvek::buildEngineView(r, extras, viewMemory);
}
