// The Launchpad's LEDs, the block's last control stage: the colours of every pad and button from
// the instrument's state, and only what changed since the last frame, sent to the device's own
// output at once, or into the host's MIDI output when no direct output is open. A frame is built
// only under the Launchpad output lock, so a close on the message thread can darken the device
// through the same single producer. Nothing here allocates once prepareMidi has run (the host's
// own buffer may grow the first time a full frame lands in it).
#include "engine/Maths.h"
#include "processor/TalvekProcessor.h"

#include <algorithm>
#include <cmath>

namespace
{
using talvek::lp::Param;

// A parameter as the LEDs show it: the pending value while one waits for the host, else the
// current one, normalised; -1 when the layout lacks it.
float shownNormalised(const TalvekProcessor& p, int index) noexcept
{
    if (index < 0 || index >= p.paramList.size())
        return -1.0f;
    const float pending = p.housekeeping.pending(index);
    return std::clamp(pending >= 0.0f ? pending : p.paramList.getUnchecked(index)->getValue(), 0.0f, 1.0f);
}

double shownPlain(const TalvekProcessor& p, Param which, double fallback) noexcept
{
    const int index = p.lpParamIndex[size_t(which)];
    const float v = shownNormalised(p, index);
    return v < 0.0f ? fallback : double(p.paramList.getUnchecked(index)->convertFrom0to1(v));
}

bool shownOn(const TalvekProcessor& p, Param which) noexcept
{
    return shownPlain(p, which, 0.0) >= 0.5;
}

void appendFrame(juce::MidiBuffer& out, const talvek::lp::FrameBytes& frame)
{
    for (int i = 0; i < frame.messages(); ++i)
        out.addEvent(frame.message(i), frame.messageSize(i), 0);
}
} // namespace

talvek::HostNotes TalvekProcessor::launchpadHostNotes() const noexcept
{
    if (!talvek::isOn(cache.launchpad) || lpPorts.outputOpen())
        return talvek::HostNotes::all;
    return lpFrame.initialised() ? talvek::HostNotes::none : talvek::HostNotes::noteOffsOnly;
}

void TalvekProcessor::launchpadLedStage(juce::MidiBuffer& hostOut)
{
    if (lpDarkened.load() && lpDarkened.exchange(false))
    {
        lpInput.resetView();
        lpMomentary.fill(false);
    }
    const bool on = talvek::isOn(cache.launchpad);
    if (!on && !lpFrame.initialised())
        return;
    // A busy lock means the message thread is opening or closing the device's output: the frame
    // waits for the next block, which sends whatever changed meanwhile.
    const juce::SpinLock::ScopedTryLockType lock(lpPorts.outputLock());
    if (!lock.isLocked())
        return;
    if (auto* device = lpPorts.output())
    {
        lpSendBuffer.clear();
        const bool setUp = sendLaunchpad(lpSendBuffer, on);
        if (lpSendBuffer.isEmpty())
            return;
        // A frame the output's queue cannot take is dropped whole; the next one draws it all.
        if (!device->sendNow(lpSendBuffer))
            lpFrame.lost();
        else if (setUp)
            lpSetUpAt = sequencer.samplePosition();
        return;
    }
    if (sendLaunchpad(hostOut, on))
        lpSetUpAt = sequencer.samplePosition();
}

bool TalvekProcessor::sendLaunchpad(juce::MidiBuffer& out, bool enabled)
{
    bool setsUp = false;
    if (enabled)
    {
        captureShown(lpShown);
        talvek::lp::ledValues(lpShown, lpInput.state(), lpLedValues);
        const bool reinit = lpReinit.load() && lpReinit.exchange(false);
        setsUp = lpFrame.enabled(lpLedValues, reinit, lpFrameBytes);
    }
    else if (lpFrame.disabled(lpFrameBytes))
    {
        // The device is back in its own mode: next time the surface starts on the step grid.
        lpInput.resetView();
        lpMomentary.fill(false);
    }
    appendFrame(out, lpFrameBytes);
    return setsUp;
}

void TalvekProcessor::captureShown(talvek::lp::LaunchpadShown& s)
{
    const auto& in = lpInput.state();
    const talvek::Knobs knobs = readKnobs();
    // The pattern as it plays, computed once per frame and only when the grid shows it.
    if (in.lpPage == 0 && !in.beatView)
        s.pattern = talvek::computePattern(engine.lat, perfKnobs(knobs), &engine.ovr);
    talvek::lp::captureEngine(s, engine, knobs);

    s.running = sequencer.isRunning();
    s.publishedRunning = sequencer.playing();
    s.publishedStep = publishedStep.load();
    s.publishedDubStep = publishedDubStep.load();
    s.publishedBeatStep = publishedBeatStep.load();
    s.playRequest = sequencer.playRequested();
    s.pendingRoot = keyInput.pendingRootSlot().load();
    for (size_t i = 0; i < s.rootSeq.size(); ++i)
        s.rootSeq[i] = rootSequence.rootSeq[i].load();

    s.trigger = int(std::lround(shownPlain(*this, Param::trigger, 0.0)));
    s.xfade = shownPlain(*this, Param::xfade, 0.0);
    s.xfA = int(std::lround(shownPlain(*this, Param::xfA, 0.0)));
    s.xfB = int(std::lround(shownPlain(*this, Param::xfB, 0.0)));
    s.rootSeqOn = shownOn(*this, Param::rootSeqOn);
    s.chainOn = shownOn(*this, Param::chainOn);
    s.acidOn = shownOn(*this, Param::acidOn);
    s.dubOn = shownOn(*this, Param::dubOn);
    s.bassOn = shownOn(*this, Param::bassOn);
    s.acid2On = shownOn(*this, Param::acid2On);
    for (size_t page = 0; page < 3; ++page)
        for (size_t c = 0; c < 8; ++c)
            s.faders[page][c] = std::max(shownNormalised(*this, indices.lpFaderIndex[page][c]), 0.0f);

    s.acid2Enabled = acid2Enabled.load();
    for (size_t i = 0; i < s.momentary.size(); ++i)
        s.momentary[i] = momentary[i].load();
    s.throwAcidHeld = throwAcidHeld.load();
    s.throwDubHeld = throwDubHeld.load();

    s.mute = beat.mute.load();
    s.hold = beat.hold.load();
    if (in.lpPage == 0 && in.beatView)
    {
        const int lane = std::clamp(int(in.beatLane), 0, talvek::numBeatLanes - 1);
        s.beatLength = std::clamp(int(beat.len[size_t(lane)].load()), 1, talvek::beatLaneSteps);
        const int pattern = int(talvek::load(cache.beatPattern));
        const double density = double(talvek::load(cache.laneDensityParams[lane]));
        for (int j = 0; j < int(s.beatStrength.size()); ++j)
            s.beatStrength[size_t(j)] = j < talvek::beatLaneSteps ? beat.gridValue(lane, j, pattern, density) : 0.0;
    }
}

void TalvekProcessor::layoutReported()
{
    // A device switched into programmer mode answers with the same report it sends when it leaves
    // it; taking that answer for a change of layout would set it up again every frame.
    if (lpSetUpAt >= 0 && double(sequencer.samplePosition() - lpSetUpAt) <= 0.25 * sampleRate)
        return;
    lpReinit = true;
}

void TalvekProcessor::darkenOnClose(talvek::MidiOutPort& out)
{
    // The audio thread builds no frame meanwhile: the output lock is held. Either way the device
    // counts as not set up afterwards (a darkening frame its queue cannot take is not tried
    // again: the output goes), so no darkening frame follows into the host's output.
    if (!lpFrame.disabled(lpFrameBytes))
        return;
    lpSendBuffer.clear();
    appendFrame(lpSendBuffer, lpFrameBytes);
    out.sendNow(lpSendBuffer);
    lpDarkened = true;
}

void TalvekProcessor::prepareMidi(int samplesPerBlock)
{
    // The hardware ports' send and carry buffers too; only the standalone app routes to them.
    midiOut.prepare(samplesPerBlock, isStandalone ? &ports : nullptr);
    // The largest frame, with JUCE's six bytes per event besides the message.
    const juce::SpinLock::ScopedLockType lock(lpPorts.outputLock());
    lpSendBuffer.ensureSize(size_t(talvek::lp::FrameBytes::maxBytes + talvek::lp::FrameBytes::maxMessages * 6));
}
