/*
 * Turns one plain record of engine, transport and drum machine values into the nested object that
 * the page draws from. buildEngineView drives it all: it recomputes the patterns from their
 * latents, knobs and overrides, then hands them to small helpers that flatten steps into
 * positional lists of integers. The state that outlives a call is the caller's EngineViewMemory,
 * which holds the built history list and the sampled sent-notes counter. The same memory therefore
 * has to be passed to successive builds, and its key has to be the one the record's history copy
 * was decided against.
 */
#include "state/EngineView.h"

#include "engine/Pattern.h"

#include <algorithm>
#include <cmath>

namespace talvek
{
namespace
{
// Shares the history lists with real step values, so it has to stay a number that no sounding step
// can give.
constexpr int restMark = -99; // a step that is off, in the history's lists
constexpr uint32_t sampleEveryMs = 500;

using List = juce::Array<juce::var>;

// count has to lie in 0..N, as nothing here checks it; a length that comes from a record is
// clamped by the caller.
template <typename T, size_t N>
juce::var intList(const std::array<T, N>& a, int count = int(N))
{
    List out;
    out.ensureStorageAllocated(count);
    for (int i = 0; i < count; ++i)
        out.add(int(a[size_t(i)]));
    return out;
}

// Readers tell the values apart by position alone, so the argument order is the format. Flags
// become 0 or 1: row(true, 3, 1, false, true) gives [1, 3, 1, 0, 1].
template <typename... T>
juce::var row(T... values)
{
    List out;
    out.ensureStorageAllocated(int(sizeof...(T)));
    (out.add(int(values)), ...);
    return out;
}

juce::var acidList(const AcidRow& steps, int len)
{
    List out;
    out.ensureStorageAllocated(len);
    for (int i = 0; i < len; ++i)
    {
        const auto& s = steps[size_t(i)];
        out.add(row(s.on, s.note, s.oct, s.acc, s.slide));
    }
    return out;
}

// Two lengths are at work: dub and bass run over dubLen, while acid, acid2 and perc run over len,
// so the lists of one pattern can differ in size.
juce::var patternObject(const Pattern& p)
{
    List dub, bass, perc;
    for (int i = 0; i < p.dubLen; ++i)
    {
        const auto& d = p.dub[size_t(i)];
        dub.add(row(d.on, d.move, d.spreadOct));
        const auto& b = p.bass[size_t(i)];
        bass.add(row(b.on, b.degree, b.len, b.alt));
    }
    for (int i = 0; i < p.len; ++i)
    {
        const auto& s = p.perc[size_t(i)];
        perc.add(row(s.hat, s.rim, s.openPos));
    }
    auto* o = new juce::DynamicObject();
    o->setProperty("acid", acidList(p.acid, p.len));
    o->setProperty("dub", dub);
    o->setProperty("bass", bass);
    o->setProperty("perc", perc);
    o->setProperty("acid2", acidList(p.acid2, p.len));
    return o;
}

// A smaller form than patternObject: dub rows hold two entries here, not three, and bass, perc and
// acid2 are left out.
juce::var homeObject(const Pattern& p)
{
    List dub;
    for (int i = 0; i < p.dubLen; ++i)
        dub.add(row(p.dub[size_t(i)].on, p.dub[size_t(i)].move));
    auto* o = new juce::DynamicObject();
    o->setProperty("acid", acidList(p.acid, p.len));
    o->setProperty("dub", dub);
    return o;
}

// Byte positions in which two override records differ, over all five rows.
int32_t overrideDifferences(const Overrides& a, const Overrides& b) noexcept
{
    int32_t n = 0;
    // Each comparison adds 0 or 1, so a step that differs in its acid and cond rows counts 2, and
    // one that differs in all rows counts 5.
    for (size_t i = 0; i < size_t(numSteps); ++i)
        n += int32_t(a.acid[i] != b.acid[i]) + int32_t(a.dub[i] != b.dub[i]) + int32_t(a.acc[i] != b.acc[i])
             + int32_t(a.cond[i] != b.cond[i]) + int32_t(a.condDub[i] != b.condDub[i]);
    return n;
}

juce::var historyEntry(const ViewHistoryEntry& r)
{
    // A whole pattern is computed for each undo record, which is why the finished list is kept in
    // memory between builds.
    const Pattern p = computePattern(r.lat, r.knobs, &r.ovr);
    List acid, dub;
    acid.ensureStorageAllocated(p.len);
    for (int i = 0; i < p.len; ++i)
    {
        const auto& s = p.acid[size_t(i)];
        // Octave and note fold into one scale position: with 7 notes in the scale, octave 1 and
        // note 2 give 9.
        acid.add(s.on ? p.scaleCount * s.oct + s.note : restMark);
    }
    for (int i = 0; i < p.dubLen; ++i)
        dub.add(p.dub[size_t(i)].on ? p.dub[size_t(i)].move : restMark);
    auto* o = new juce::DynamicObject();
    // A double holds every 32-bit seed exactly; as an int, seeds above 2147483647 would turn
    // negative.
    o->setProperty("seed", double(r.seed));
    o->setProperty("acid", acid);
    o->setProperty("dub", dub);
    o->setProperty("what", historyLabel(r.what));
    return o;
}

juce::var historyList(const ViewEngineCopy& e)
{
    List out;
    const int n = std::clamp(int(e.undoCount), 0, undoCapacity);
    out.ensureStorageAllocated(n);
    for (int j = 0; j < n; ++j)
        out.add(historyEntry(e.history[size_t(j)]));
    return out;
}

// Half away from zero, to `scale` parts of one.
double roundTo(double v, double scale)
{
    return std::round(v * scale) / scale;
}

// The division is in double precision, so 0.1234 becomes 123 and then 0.123, without the stray
// digits a float quotient would show once widened.
juce::var lfoList(const std::array<float, numLfoTargets>& lfo)
{
    List out;
    for (float v : lfo)
        out.add(double(std::round(v * 1000.0f)) / 1000.0); // rounded in single precision, as sent
    return out;
}

// Every lane gives all its beatLaneSteps cells, even those past the lane's own length, which
// travels separately as "len".
juce::var cellLists(const std::array<std::array<int32_t, beatLaneSteps>, numBeatLanes>& cells)
{
    List out;
    for (const auto& lane : cells)
        out.add(intList(lane));
    return out;
}

juce::var beatObject(const ViewBeat& b)
{
    auto* o = new juce::DynamicObject();
    o->setProperty("grid", cellLists(b.grid));
    o->setProperty("edits", cellLists(b.edits));
    o->setProperty("step", int(b.step));
    o->setProperty("len", intList(b.len));
    o->setProperty("pos", intList(b.pos));
    o->setProperty("cond", intList(b.cond));
    o->setProperty("rat", intList(b.rat));
    o->setProperty("mute", int(b.mute));
    o->setProperty("hold", int(b.hold));
    o->setProperty("drift", int(b.drift));
    o->setProperty("moved", int(b.moved));
    o->setProperty("throw", b.throwHeld);
    return o;
}

juce::var stringList(const juce::StringArray& names)
{
    List out;
    for (const auto& n : names)
        out.add(n);
    return out;
}
} // namespace

int32_t samplePortSent(EngineViewMemory& memory, uint32_t sentNotes, uint32_t nowMs) noexcept
{
    // The difference survives the wrap: from 4294967200 to 300 is 396 ms, so the old value stays.
    // The test is strict, so a sample exactly 500 ms old is kept too. With fresh memory the shown
    // count is 0 until the counter has passed 500.
    if (uint32_t(nowMs - memory.lastSampleMs) > sampleEveryMs)
    {
        memory.shownSent = int32_t(sentNotes);
        memory.lastSampleMs = nowMs;
    }
    return memory.shownSent;
}

const char* historyLabel(int32_t what) noexcept
{
    // Indexed by layer number, so it needs a label for each layer in layer order; a missing one at
    // the end would be a null pointer.
    static const char* const layerLabels[numLayers] = {
        "Regen", "Regen acid rhythm", "Regen acid notes", "Regen chords", "Regen chords rhythm",
        "Regen chord degrees", "Regen perc", "Regen acid 2",
    };
    switch (what)
    {
        case whatHome: return "Home";
        case whatSlot: return "Slot";
        case whatPreset: return "Preset";
        case whatMutate: return "Mutate";
        default: return what > 0 && what < numLayers ? layerLabels[what] : "Regen";
    }
}

juce::String pendingLabel(int32_t kind, int32_t layer, int32_t slot, int32_t root)
{
    static const char* const kinds[numPendingKinds] = { "", "Regen", "Home", "Slot", "Preset", "Back" };
    static const char* const noteNames[12] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    juce::String label = kind >= 0 && kind < numPendingKinds ? kinds[kind] : "";
    // Slots count from 0 inside and from 1 on the page. The sum is made in 64 bits so that the
    // largest slot number cannot overflow.
    if (kind == pendingRecall)
        label << " " << juce::String(juce::int64(slot) + 1);
    if (kind == pendingRegen && layer > 0 && layer < numLayers)
        label << " " << layerNames[layer];
    // A root can wait with or without another action: root 6 alone reads "Root F#", and the
    // separator appears only after earlier text. A root outside 0..11 adds nothing.
    if (root >= 0 && root < 12)
    {
        if (label.isNotEmpty())
            label << juce::String::fromUTF8(" \xc2\xb7 ");
        label << "Root " << noteNames[root];
    }
    return label;
}

double morphProgress(const ViewEngineCopy& e)
{
    if (!e.morphing)
        return -1.0;
    // At least one step, so the division below never has a zero step count.
    const double steps = std::max(std::floor(e.knobs[kSteps] + 0.5), 1.0);
    // Counting starts one loop after morphStart; until then the sum is negative and shows as 0.
    // With 16 steps, step 8, loops 5, morphStart 3 and 4 bars it is (0.5 + 1) / 4 = 0.375, shown
    // as 0.38.
    const double t = (double(std::max(e.step, 0)) / steps + double(e.loops - e.morphStart - 1)) / double(e.morphBars);
    if (!(t >= 0.0)) // below zero, or not a number (a knob that is not finite)
        return 0.0;
    return roundTo(std::min(t, 1.0), 100.0);
}

juce::var buildEngineView(const EngineViewRecord& record, const ViewExtras& extras, EngineViewMemory& memory)
{
    const ViewEngineCopy& e = record.engine;
    const Pattern pattern = computePattern(e.lat, e.perf, &e.ovr);
    const Pattern homePattern = computePattern(e.home, e.perf, &e.homeOvr);
    // Home's latents under the current edits. Measuring against this keeps the edits out of the
    // pattern distance, so they count once, through overrideDifferences, and not again through the
    // steps they change.
    const Pattern homeWithEdits = computePattern(e.home, e.perf, &e.ovr);
    const int32_t dist = Engine::patDistance(pattern, homeWithEdits, e.withAcid2) + overrideDifferences(e.ovr, e.homeOvr);
    // On an equal key the record's history may be unfilled, so it must not be read then.
    if (e.historyKey != memory.historyKey)
    {
        memory.history = historyList(e);
        memory.historyKey = e.historyKey;
        ++memory.historyBuilds;
    }

    auto* o = new juce::DynamicObject();
    // Holds a reference from the start, so the object is owned on both return paths.
    juce::var view(o);
    // New properties are appended, so the order of these calls is the order of the page's keys.
    o->setProperty("stats", record.statsOn);
    o->setProperty("update", extras.update.isVoid() ? juce::var() : extras.update);
    o->setProperty("swayDensity", e.perf[kDensity]);
    o->setProperty("swayColor", e.perf[kColor]);
    o->setProperty("seed", double(e.seed));
    o->setProperty("lock", e.lock);
    o->setProperty("homePat", homeObject(homePattern));
    o->setProperty("dist", int(dist));
    o->setProperty("active", int(e.active));
    o->setProperty("pendingSlot", int(e.pendingSlot));
    o->setProperty("chainPos", int(e.chainPos));
    o->setProperty("undo", int(e.undoCount));
    o->setProperty("portSent", int(samplePortSent(memory, record.sentNotes, record.nowMs)));
    o->setProperty("hist", memory.history);
    o->setProperty("cond", intList(e.ovr.cond));
    o->setProperty("condDub", intList(e.ovr.condDub));
    o->setProperty("morph", morphProgress(e));
    o->setProperty("pending", pendingLabel(e.pendingKind, e.pendingLayer, e.pendingSlot, e.pendingRoot));
    o->setProperty("lfo", lfoList(record.lfo));
    o->setProperty("lfoDraw", extras.lfoDraw);
    o->setProperty("lfoLoops", record.playing ? roundTo(record.lfoPosition, 10000.0) : -1.0);
    o->setProperty("pat", patternObject(pattern));
    List slots;
    for (bool used : e.slots)
        slots.add(used);
    o->setProperty("slots", slots);
    // The clamp keeps intList inside the fixed chain array whatever length the record carries.
    o->setProperty("chain", intList(e.chain, std::clamp(int(e.chainLen), 0, chainCapacity)));
    o->setProperty("rootSeq", intList(record.rootSeq));
    o->setProperty("rootSeqPos", int(e.rootSeqPos));
    o->setProperty("mut", intList(e.gen));
    o->setProperty("playing", record.playing);
    o->setProperty("armed", record.armed);
    o->setProperty("step", int(record.step));
    o->setProperty("dubStep", int(record.dubStep));
    o->setProperty("beat", beatObject(record.beat));
    o->setProperty("bpm", record.bpm);
    o->setProperty("hostSync", !record.standalone);
    // Under a host the keys below are absent, not null.
    if (!record.standalone)
        return view;
    o->setProperty("clockPorts", stringList(extras.ports.clockPorts));
    o->setProperty("clockPort", extras.clockPort);
    o->setProperty("clockOpen", extras.ports.clockOpen);
    o->setProperty("voicePorts", extras.voicePorts);
    o->setProperty("midiSetup", extras.midiSetup);
    o->setProperty("midiIns", stringList(extras.ports.midiIns));
    o->setProperty("portNotice", extras.ports.portNotice);
    o->setProperty("portNoticeN", int(extras.ports.portNoticeN));
    o->setProperty("extRun", record.clockRunning);
    return view;
}
} // namespace talvek
