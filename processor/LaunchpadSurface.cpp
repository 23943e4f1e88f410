// The Launchpad as a control surface, audio thread: the device's messages (from its own input's
// ring, or from the host's MIDI input when they are the device's) go through the surface's
// handler, and the commands it answers with are carried out here on the processor. Nothing here
// allocates; the engine lock is taken only around what touches the engine, never across
// doAction, doSlot or armPreset, which take it themselves.
#include "engine/Maths.h"
#include "midi/LaunchpadDice.h"
#include "processor/TalvekProcessor.h"

#include <algorithm>

namespace
{
using Lock = juce::SpinLock::ScopedLockType;
using talvek::lp::Command;
using Kind = talvek::lp::Command::Kind;

bool isLane(int lane) noexcept
{
    // Commands carry plain ints, so this check stands before each shift or array index made from a
    // lane.
    return lane >= 0 && lane < talvek::numBeatLanes;
}

bool isCell(int lane, int step) noexcept
{
    // The lane is tested first, but both must hold before either number indexes the beat arrays.
    return isLane(lane) && step >= 0 && step < talvek::beatLaneSteps;
}

// The instrument as the surface's handler reads it.
class ProcessorReads final : public talvek::lp::LaunchpadReads
{
public:
    explicit ProcessorReads(TalvekProcessor& p) noexcept : proc(p) {}

    // A value still waiting for the host wins over the parameter's current one, so a second press
    // before the host has caught up builds on the first. A parameter the layout lacks has a
    // negative index and gives a default-constructed result.
    talvek::lp::ParamRead param(talvek::lp::Param which) const override
    {
        const int index = proc.lpParamIndex[size_t(which)];
        if (index < 0)
            return {};
        auto* p = proc.paramList.getUnchecked(index);
        float normalised = proc.housekeeping.pending(index);
        // A negative pending value means nothing is waiting. Written as a negated comparison, the
        // test also sends a NaN to the parameter's own value.
        if (!(normalised >= 0.0f))
            normalised = p->getValue();
        const auto& range = p->getNormalisableRange();
        return { true, double(p->convertFrom0to1(std::min(normalised, 1.0f))), double(range.start), double(range.end) };
    }
    // Takes the engine lock, and a juce::SpinLock is not re-entrant: the surface's handler must
    // run with that lock free, or this read would spin for ever.
    talvek::Knobs knobs() const override
    {
        const Lock lock(proc.engineLock);
        return proc.readKnobs();
    }
    bool running() const override { return proc.sequencer.isRunning(); }
    int64_t samplePos() const override { return proc.sequencer.samplePosition(); }
    double sampleRate() const override { return proc.sampleRate; }
    bool acid2Enabled() const override { return proc.acid2Enabled.load(); }
    int32_t pendingRoot() const override { return proc.keyInput.pendingRootSlot().load(); }
    int firstEmptySlot() const override
    {
        const Lock lock(proc.engineLock);
        for (int i = 0; i < talvek::numSlots; ++i)
            if (!proc.engine.slots[size_t(i)].used)
                return i;
        // All slots are used.
        return -1;
    }
    // A stored length outside the grid is pulled into 1 to beatLaneSteps, so callers can divide or
    // wrap by it; a lane that does not exist reads as 16.
    int beatLaneLength(int lane) const override
    {
        return isLane(lane) ? std::clamp(int(proc.beat.len[size_t(lane)].load()), 1, talvek::beatLaneSteps) : 16;
    }
    talvek::lp::BeatCell beatCell(int lane, int step) const override
    {
        if (!isCell(lane, step))
            return {};
        const int pattern = int(talvek::load(proc.cache.beatPattern));
        const double density = double(talvek::load(proc.cache.laneDensityParams[lane]));
        const double threshold = double(proc.beat.lat[size_t(lane)][size_t(step)].load());
        return { proc.beat.gridValue(lane, step, pattern, density) > 0.0,
                 talvek::mod::beatGridValue(lane, step, -1, threshold, pattern, density) > 0.0 };
    }

private:
    TalvekProcessor& proc;
};

// One atomic read-modify-write, so bits changed by another thread at the same moment survive. Lane
// 3 sets or clears the value 8. The caller checks the lane first, as a shift by a negative count
// is undefined.
void setBit(std::atomic<int32_t>& mask, int lane, bool on) noexcept
{
    const int32_t bit = int32_t(1) << lane;
    if (on)
        mask.fetch_or(bit);
    else
        mask.fetch_and(~bit);
}
} // namespace

void TalvekProcessor::drainLaunchpad()
{
    auto& ring = lpPorts.inputRing();
    if (!talvek::isOn(cache.launchpad))
    {
        // Emptied even while the switch is off, so presses made meanwhile are not acted on when it
        // comes back on.
        ring.discard();
        return;
    }
    talvek::lp::LpInMessage m;
    while (ring.pop(m))
        switch (talvek::lp::recordUse(m))
        {
        case talvek::lp::RecordUse::control: handleLaunchpad(m.bytes.data(), m.length); break;
        case talvek::lp::RecordUse::layoutReport: layoutReported(); break;
        case talvek::lp::RecordUse::skip:
        case talvek::lp::RecordUse::ignore: break;
        }
}

// True means the message is used up here. With the switch off, or for a message that is not the
// device's, the answer is false and nothing is touched.
bool TalvekProcessor::takeHostLaunchpad(const juce::uint8* data, int numBytes)
{
    if (!talvek::isOn(cache.launchpad) || !talvek::lp::isLaunchpadHostMessage(data, numBytes))
        return false;
    if (lpPorts.inputOpen())
        return isStandalone; // the device's own input has it already; a plug-in host's is ordinary MIDI
    handleLaunchpad(data, numBytes);
    return true;
}

void TalvekProcessor::handleLaunchpad(const juce::uint8* data, int numBytes)
{
    const ProcessorReads reads(*this);
    talvek::lp::Commands out;
    // The handler only collects commands; they are carried out after it returns, so its reads all
    // see the state from before this message's own changes.
    lpInput.handle(data, numBytes, reads, out);
    forwardLaunchpad(out);
}

void TalvekProcessor::releaseLaunchpadHolds()
{
    // What the surface holds itself goes up; what the page or a learned control holds stays.
    const bool switchOn = talvek::isOn(cache.launchpad);
    const bool direct = lpPorts.inputOpen();
    // Only the falling edges count: the switch going off, or the direct input closing, since the
    // release of a held pad may then never arrive. A direct input that opens releases nothing.
    const bool letGo = (lpSwitchWasOn && !switchOn) || (lpDirectWasOpen && !direct);
    // Both are stored before the early return, so each edge is seen once.
    lpSwitchWasOn = switchOn;
    lpDirectWasOpen = direct;
    if (!letGo)
        return;
    talvek::lp::Commands out;
    lpInput.releaseHeld(out);
    forwardLaunchpad(out);
}

void TalvekProcessor::forwardLaunchpad(const talvek::lp::Commands& commands)
{
    // Commands run in the order given. One whose index is out of range is passed over, and the
    // rest still run.
    for (const Command& c : commands)
        switch (c.kind)
        {
        case Kind::setParam:
            if (c.param < talvek::lp::Param::count)
                housekeeping.setPending(lpParamIndex[size_t(c.param)], float(c.value));
            break;
        case Kind::setFader:
            if (c.a >= 0 && c.a < 3 && c.b >= 0 && c.b < 8)
                housekeeping.setPending(indices.lpFaderIndex[size_t(c.a)][size_t(c.b)], float(c.value));
            break;
        case Kind::action: doAction(c.a); break;
        case Kind::slot: doSlot(c.a, SlotMode(c.b)); break;
        case Kind::gridToggle:
            if (c.a >= 0 && c.a < talvek::numSteps)
            {
                // Held across readKnobs as well as the toggle, since the knob reader wants it too.
                const Lock lock(engineLock);
                engine.toggleStep(c.a, c.b != 0, perfKnobs(readKnobs()), c.c);
            }
            break;
        case Kind::gridCondition:
            if (c.a >= 0 && c.a < talvek::numSteps)
            {
                const Lock lock(engineLock);
                auto& row = c.b != 0 ? engine.ovr.condDub : engine.ovr.cond;
                // Steps through 0 to 4 and round again: 3 becomes 4, then 4 becomes (4 + 1) % 5 =
                // 0.
                row[size_t(c.a)] = int8_t((row[size_t(c.a)] + 1) % 5);
                ++engine.gen[size_t(c.a)];
            }
            break;
        case Kind::togglePlayRequest: sequencer.togglePlayRequest(); break;
        case Kind::momentary:
            if (c.a >= 0 && c.a < int(lpMomentary.size()))
                lpMomentary[size_t(c.a)] = c.b != 0;
            break;
        // A learned control writes this same flag, so the latest press or release from either
        // decides.
        case Kind::throwAcid: throwAcidHeld = c.a != 0; break;
        case Kind::throwDub: throwDubHeld = c.a != 0; break;
        case Kind::pendingRoot: keyInput.pendingRootSlot() = c.a; break;
        case Kind::clearRootSeq:
            // Each entry is its own atomic, so a reader on another thread can meet a sequence that
            // is only partly cleared.
            for (auto& r : rootSequence.rootSeq)
                r = -1;
            break;
        case Kind::rootSeqEntry:
            if (c.a >= 0 && c.a < int(rootSequence.rootSeq.size()))
                rootSequence.rootSeq[size_t(c.a)] = c.b;
            break;
        case Kind::clearChain:
        {
            // The three fields change under one lock, so no holder of it sees an empty chain with
            // an old position.
            const Lock lock(engineLock);
            engine.chainLen = 0;
            engine.chainPos = -1;
            engine.chainBars = 0;
            break;
        }
        case Kind::appendChain:
            if (c.a >= 0 && c.a < talvek::numSlots)
            {
                const Lock lock(engineLock);
                // An append to a full chain is dropped. With a length of 2, the slot goes into
                // chain[2] and the length becomes 3.
                if (engine.chainLen < talvek::chainCapacity)
                    engine.chain[size_t(engine.chainLen++)] = int8_t(c.a);
            }
            break;
        case Kind::beatHold:
            if (isLane(c.a))
                setBit(beat.hold, c.a, c.b != 0);
            break;
        case Kind::beatMuteToggle:
            if (isLane(c.a))
                beat.mute.fetch_xor(int32_t(1) << c.a);
            break;
        case Kind::beatEdit:
            // Values outside -1 to 2 are pulled in, so a 5 is stored as 2.
            if (isCell(c.a, c.b))
                beat.edits[size_t(c.a)][size_t(c.b)] = std::clamp(int(c.c), -1, 2);
            break;
        case Kind::dice:
        {
            // The knob reader wants the engine lock; armPreset takes it itself.
            talvek::Knobs knobs;
            {
                const Lock lock(engineLock);
                knobs = readKnobs();
            }
            const auto roll = talvek::lp::rollDice(knobs, diceRandom, indices.dubRateIndex >= 0);
            // A negative roll means there is no rate to arm. The cast turns an index of -1 into a
            // huge number, so one comparison rejects both a missing parameter and one past the
            // end.
            if (roll.dubRateArmed >= 0.0 && size_t(indices.dubRateIndex) < armedValues.size())
                armedValues[size_t(indices.dubRateIndex)] = float(roll.dubRateArmed);
            armPreset(roll.seed, roll.knobs);
            break;
        }
        // Goes through the same quarter-second guard as a device report: at 48 kHz, a request
        // within 12000 samples of the last set-up is ignored.
        case Kind::reinit: layoutReported(); break;
        }
}
