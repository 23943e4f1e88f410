// The control half of the host's audio callback: MIDI input (clock, keyboard play, MIDI learn and
// the bound controls, root input), tempo and position for the sequencer (processor/Sequencer.h),
// which runs the transport and plays the block's sixteenths, then the block's MIDI output and the
// sound half; and the host's bypass. Audio thread; nothing here allocates or waits, except
// JUCE's copies of incoming MIDI messages longer than 8 bytes.
#include "processor/HostPosition.h"
#include "engine/Maths.h"
#include "processor/TalvekProcessor.h"
#include "sound/VectorState.h"

#include <algorithm>
#include <cmath>

namespace
{
using talvek::isOn;

bool wellFormedChannelMessage(const juce::uint8* data, int numBytes) noexcept
{
    if (data == nullptr || numBytes < 1)
        return false;
    if (data[0] >= 0xF0)
        return true; // system messages are not read as notes or controllers here
    // A data byte first (running status) or an event cut short by the host would make the
    // message's readers look past its end.
    if (data[0] < 0x80 || numBytes < juce::MidiMessage::getMessageLengthFromFirstByte(data[0]))
        return false;
    for (int i = 1; i < numBytes; ++i)
        if (data[i] >= 0x80)
            return false;
    return true;
}
} // namespace

// The processor as the sequencer drives it: step playback with this processor's knobs, and what
// play start and stop do besides the step clock, which the sequencer keeps itself.
class TalvekProcessor::SequencerTarget final : public talvek::StepTarget
{
public:
    explicit SequencerTarget(TalvekProcessor& p) noexcept : proc(p) {}

    int patternLength() override { return talvek::patternLength(proc.readKnobs()[talvek::kSteps]); }
    void playStep(int step, int64_t time, double samplesPerStep, int64_t globalStep) override
    {
        proc.playStep(step, time, samplesPerStep, globalStep);
    }
    void releaseAll(int64_t time) override { proc.releaseAll(time); }
    void transportStarted(bool fromTop) override { proc.transportStarted(fromTop); }
    void transportStopped() override { proc.transportStopped(); }

private:
    TalvekProcessor& proc;
};

void TalvekProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // Whatever ran before us on this thread may have left the AVX upper state dirty, which makes
    // the voices' SSE loops several times slower on some CPUs.
    talvek::dsp::clearUpperVectorState();
    const juce::ScopedNoDenormals noDenormals;
    const int n = buffer.getNumSamples();
    if (n <= 0)
    {
        // Nothing to play in a block without samples; its input cannot be answered either, and
        // must not leave as if it were output.
        midi.clear();
        return;
    }

    bypassReleased = false;
    keyInput.followSwitch(sequencer.samplePosition());
    const int clockMode = isStandalone ? std::clamp(int(talvek::load(cache.clockMode)), 0, 3) : 0;
    const bool externalClock = clockMode == 1 || clockMode == 3;
    if (externalClock)
        readClockInput(midi, clockMode);
    drainLaunchpad();
    readHostInput(midi);
    releaseLaunchpadHolds();
    for (size_t i = 0; i < momentary.size(); ++i)
        momentary[i] = lpMomentary[i] || pageMomentary[i];
    midi.clear();

    // Tempo and position.
    double bpm = double(internalBpm.load());
    talvek::HostPosition host;
    if (!isStandalone)
        if (auto* head = getPlayHead())
            if (const auto pos = head->getPosition())
                host = talvek::hostPosition(*pos, sampleRate, wrapperType != wrapperType_VST3);
    if (host.sync)
        bpm = host.bpm;
    if (externalClock)
        if (const auto clockBpm = sequencer.clockBpm(sampleRate))
            bpm = *clockBpm;
    bpm = std::isfinite(bpm) ? std::clamp(bpm, 20.0, 400.0) : 126.0;
    effectiveBpm = float(bpm);
    advanceThrows(n);
    readSound(bpm);

    const juce::SpinLock::ScopedLockType lock(engineLock);
    // With no direct Launchpad output the LED frames take the host's MIDI output; before the
    // device is set up only note-offs pass there, so whatever sounds is ended first.
    const talvek::HostNotes hostNotes = launchpadHostNotes();
    if (hostNotes == talvek::HostNotes::noteOffsOnly && sequencer.isRunning())
        releaseAll(sequencer.samplePosition());
    talvek::SequencerBlock block;
    block.numSamples = n;
    block.sampleRate = sampleRate;
    block.bpm = bpm;
    block.externalClock = externalClock;
    block.mayRun = talvek::load(cache.midiPlay) < 0.5f && !(host.transport && !host.playing);
    // A host that gives a tempo but no position at all would pin every block to quarter note 0
    // and replay its first step each block; the internal clock runs at the host's tempo instead.
    block.hostSync = host.sync && host.hasPosition;
    block.ppq = host.ppq;
    SequencerTarget target(*this);
    sequencer.runBlock(block, target);
    writeMidiOutput(midi, n, bpm, clockMode, hostNotes);
    launchpadLedStage(midi);

    renderSound(buffer, n);
    sequencer.endBlock(n);
}

// The incoming clock's real-time bytes and song position become the sequencer's clock calls; in
// clock mode 3 they also go on to the output unchanged, the position too, so a device behind
// this one continues where the master does.
void TalvekProcessor::readClockInput(const juce::MidiBuffer& in, int clockMode)
{
    sequencer.beginClockInput();
    auto& thruBuffer = midiOut.thru();
    thruBuffer.clear();
    const bool thru = clockMode >= 3;
    for (const auto meta : in)
    {
        if (meta.numBytes < 1)
            continue;
        const juce::uint8 status = meta.data[0];
        if (status == 0xF2)
        {
            // Two data bytes, low seven bits first: the sixteenth the next Continue plays.
            if (meta.numBytes < 3 || meta.data[1] >= 0x80 || meta.data[2] >= 0x80)
                continue;
            if (thru)
                thruBuffer.addEvent(meta.data, 3, meta.samplePosition);
            sequencer.clockSongPosition(meta.data[1] | (meta.data[2] << 7));
            continue;
        }
        if (thru && (status == 0xF8 || status == 0xFA || status == 0xFB || status == 0xFC))
            thruBuffer.addEvent(meta.data, 1, meta.samplePosition);
        switch (status)
        {
        case 0xF8: sequencer.clockTick(meta.samplePosition); break;
        case 0xFA: sequencer.clockStart(); break;
        case 0xFB: sequencer.clockContinue(); break;
        case 0xFC: sequencer.clockStop(); break;
        default: break;
        }
    }
}

void TalvekProcessor::readHostInput(const juce::MidiBuffer& in)
{
    keyInput.beginBlock();
    const bool keyboard = isOn(cache.midiPlay) && learn.learnTarget.load() < 0;
    for (const auto meta : in)
    {
        // A channel message whose data bytes have the top bit set is malformed (a broken driver
        // or a host passing garbage): it is dropped before any of it can index a table.
        if (!wellFormedChannelMessage(meta.data, meta.numBytes))
            continue;
        // The device's own messages, before any copy of them is made.
        if (takeHostLaunchpad(meta.data, meta.numBytes))
            continue;
        const juce::MidiMessage m = meta.getMessage();
        const juce::int64 t = sequencer.samplePosition() + meta.samplePosition;

        const bool mappedNote = m.isNoteOnOrOff() && mapState.midiMap[size_t(talvek::noteKey(m.getChannel(), m.getNoteNumber()))].load() >= 0;
        if (keyboard && keyInput.play(m, mappedNote, t, sampleRate))
            continue;

        // Controllers and notes go to MIDI learn (press detection, capture, bound controls,
        // held throws); what it leaves, an unmapped note-on, may set the root.
        if (!m.isController() && !m.isNoteOnOrOff())
            continue;
        if (learnOrApply(m) && !isOn(cache.midiPlay) && isOn(cache.rootIn))
            offerRoot(keyInput.rootKey(m.getNoteNumber(), sequencer.isRunning()));
    }
}

void TalvekProcessor::offerRoot(int root)
{
    if (root >= 0)
        housekeeping.setPending(indices.rootIndex, float(root) / 11.0f);
}

void TalvekProcessor::advanceThrows(int numSamples)
{
    const double fall = std::exp(-double(numSamples) / (0.35 * sampleRate));
    auto step = [fall](double level, bool held) {
        if (held)
            return 1.0;
        const double v = level * fall;
        return v < 1e-4 ? 0.0 : v;
    };
    const bool echo = momentary[4];
    throwAcidLevel = step(throwAcidLevel, throwAcidHeld.load() || echo);
    throwDubLevel = step(throwDubLevel, throwDubHeld.load() || echo);
    beatThrowLevel = step(beatThrowLevel, beatThrowHeld.load());
}

void TalvekProcessor::transportStopped()
{
    offerRoot(keyInput.takePendingRoot());
    engine.morphStep(1.0); // an unfinished slot morph lands on its target
    publishedStep = -1;
    publishedDubStep = -1;
    for (auto& o : lfoOffsets)
        o = 0.0f;
}

void TalvekProcessor::transportStarted(bool fromTop)
{
    if (fromTop)
    {
        engine.loops = 0;
        engine.unlockedLoops = 0;
        engine.chainPos = -1;
        engine.chainBars = 0;
        midiOut.restartClock();
        player.restartRootSequence();
    }
    lpFrame.resendAll();
    // A root key in the block the transport starts in (a clip with its key at bar 1) sets the key
    // of the first step; the host's parameter would bring it only with the next timer tick.
    if (const int root = keyInput.rootWhileStopped(); root >= 0)
    {
        talvek::Knobs k = readKnobs();
        k[talvek::kRoot] = root;
        engine.writePendingKnobs(k);
    }
}

void TalvekProcessor::writeMidiOutput(juce::MidiBuffer& out, int numSamples, double bpm, int clockMode,
                                      talvek::HostNotes hostNotes)
{
    const bool running = sequencer.isRunning();
    talvek::MidiBlock block { sequencer.samplePosition(), numSamples, sampleRate, bpm, clockMode, running,
                              isStandalone, hostNotes };
    // While the Launchpad's LEDs use the host output, controllers stay off.
    const bool hostOutputTaken = hostNotes != talvek::HostNotes::all;
    talvek::PortOutput portOut;
    if (isStandalone)
    {
        portOut = { &ports,
                    talvek::portSendStartMs(talvek::deviceLayer().nowMs(), numSamples, sampleRate,
                                            int(talvek::load(cache.clockOffset))),
                    talvek::load(cache.portNotes) >= 0.5f, hostOutputTaken, &panicRequest, &portSentNotes };
        block.ports = &portOut;
    }
    if (talvek::load(cache.ccParams[0]) >= 0.5f && !hostOutputTaken)
    {
        talvek::ControllerFrame frame;
        readControllerFrame(frame);
        midiOut.writeBlock(out, block, talvek::voiceChannelsNow(portSettings), &frame, lfoTimeline);
    }
    else
        midiOut.writeBlock(out, block, talvek::voiceChannelsNow(portSettings), nullptr, lfoTimeline);
    // The block's LFO steps are done with, whether or not any controllers were sent.
    lfoTimeline.endBlock(running);
}

void TalvekProcessor::readControllerFrame(talvek::ControllerFrame& frame) const
{
    lfoSets(frame.lfos, frame.points);
    const auto& p = cache.ccParams;
    const int rawCh = int(talvek::paramValue(p[1]));
    frame.channel = rawCh < 0 ? 1 : (rawCh < 15 ? rawCh + 1 : 16);
    for (size_t k = 0; k < 6; ++k)
        frame.numbers[k] = std::clamp(int(talvek::paramValue(p[2 + k])), 0, 127);
    frame.knobs = readKnobs();
    frame.sway = talvek::paramValue(cache.sway);
    frame.unlockedLoops = double(engine.unlockedLoops);
    frame.cutoff = talvek::paramValue(cache.cutoff);
    frame.reso = talvek::paramValue(cache.reso);
}

void TalvekProcessor::processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    buffer.clear();
    midi.clear();
    const int n = buffer.getNumSamples();
    if (n <= 0 || bypassReleased)
        return;

    // While bypassed the processor is not run, so a note that is sounding now would never get
    // its note-off: end everything once, in the first bypassed block.
    const juce::SpinLock::ScopedLockType lock(engineLock);
    bypassReleased = true;
    releaseAll(sequencer.samplePosition());
    midiOut.endAllNotes(midi, sequencer.samplePosition(), n, talvek::voiceChannelsNow(portSettings));
}
