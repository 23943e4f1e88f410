// The control half of the host's audio callback: MIDI input (clock, keyboard play, root input),
// tempo and position, the transport and the scheduling of the sixteenth steps, then the block's
// MIDI output and the sound half; and the host's bypass. Audio thread; nothing here allocates or
// waits, except JUCE's copies of incoming MIDI messages longer than 8 bytes.
#include "processor/HostPosition.h"
#include "engine/Maths.h"
#include "processor/TalvekProcessor.h"

#include <algorithm>
#include <cmath>

namespace
{
using talvek::isOn;

// Pattern length from the "steps" knob: nearest integer, 1..32.
int patternLength(const talvek::Knobs& k) noexcept
{
    return talvek::roundedInt(k[talvek::kSteps], 1, 32, 16);
}

// Map key of a note message in the MIDI map: notes sit above the 2048 controller keys.
int noteKey(const juce::MidiMessage& m) noexcept
{
    return m.getNoteNumber() + 128 * (m.getChannel() - 1) + 2048;
}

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

constexpr int ticksPerQuarter = 24;
constexpr int ticksPerStep = 6;
} // namespace

void TalvekProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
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
    keyInput.followSwitch(samplePos);
    const int clockMode = isStandalone ? std::clamp(int(talvek::load(cache.clockMode)), 0, 3) : 0;
    const bool externalClock = clockMode == 1 || clockMode == 3;
    if (externalClock)
        readClockInput(midi, clockMode);
    // The Launchpad's own input queue is read here once the Launchpad connection exists.
    readHostInput(midi);
    for (size_t i = 0; i < momentary.size(); ++i)
        momentary[i] = lpMomentary[i] || pageMomentary[i];
    midi.clear();

    // Tempo and position.
    double bpm = double(internalBpm.load());
    talvek::HostPosition host;
    if (!isStandalone)
        if (auto* head = getPlayHead())
            if (const auto pos = head->getPosition())
                host = talvek::hostPosition(*pos, sampleRate);
    if (host.sync)
        bpm = host.bpm;
    if (externalClock && clockIn.tickInterval > 0.0)
        bpm = sampleRate * 60.0 / (clockIn.tickInterval * ticksPerQuarter);
    bpm = std::isfinite(bpm) ? std::clamp(bpm, 20.0, 400.0) : 126.0;
    effectiveBpm = float(bpm);
    advanceThrows(n);
    readSound(bpm);

    const juce::SpinLock::ScopedLockType lock(engineLock);
    // The Launchpad LED frames take the host's MIDI output here once the Launchpad exists.
    const bool shouldRun = talvek::load(cache.midiPlay) < 0.5f && playRequest.load()
                           && !(host.sync && !host.playing) && (!externalClock || clockIn.running);
    transport(shouldRun);
    // A host that gives a tempo but no position at all would pin every block to quarter note 0
    // and replay its first step each block; the internal clock runs at the host's tempo instead.
    if (running)
        scheduleSteps(n, bpm, clockMode, host.sync && host.hasPosition, host.ppq);
    writeMidiOutput(midi, n, bpm, clockMode);
    // The Launchpad LED send follows here once the Launchpad exists.

    renderSound(buffer, n);
    samplePos += n;
    publishedRunning = running;
}

void TalvekProcessor::readClockInput(const juce::MidiBuffer& in, int clockMode)
{
    auto& c = clockIn;
    c.tickCount = 0;
    auto& thruBuffer = midiOut.thru();
    thruBuffer.clear();
    const bool thru = clockMode >= 3;
    for (const auto meta : in)
    {
        if (meta.numBytes < 1)
            continue;
        const juce::uint8 status = meta.data[0];
        if (thru && (status == 0xF8 || status == 0xFA || status == 0xFB || status == 0xFC))
            thruBuffer.addEvent(meta.data, 1, meta.samplePosition);
        switch (status)
        {
        case 0xF8:
        {
            const juce::int64 t = samplePos + meta.samplePosition;
            if (c.lastTickTime >= 0 && c.lastTickTime < t)
            {
                const double d = double(t - c.lastTickTime);
                c.tickInterval = c.tickInterval <= 0.0 ? d : c.tickInterval + 0.1 * (d - c.tickInterval);
            }
            c.lastTickTime = t;
            if (c.tickCount < talvek::ClockInput::maxTicks)
                c.ticks[size_t(c.tickCount++)] = meta.samplePosition;
            break;
        }
        case 0xFA:
            c.running = true;
            c.tickIndex = 0;
            c.tickCount = 0; // ticks before the Start in this block belong to the old run
            c.lastTickTime = -1;
            break;
        case 0xFB: c.running = true; break;
        case 0xFC: c.running = false; break;
        default: break;
        }
    }
}

void TalvekProcessor::readHostInput(const juce::MidiBuffer& in)
{
    const bool keyboard = isOn(cache.midiPlay) && learnTarget.load() < 0;
    for (const auto meta : in)
    {
        // A channel message whose data bytes have the top bit set is malformed (a broken driver
        // or a host passing garbage): it is dropped before any of it can index a table.
        if (!wellFormedChannelMessage(meta.data, meta.numBytes))
            continue;
        const juce::MidiMessage m = meta.getMessage();
        const juce::int64 t = samplePos + meta.samplePosition;
        // Launchpad messages arriving through the host are taken out here once the Launchpad
        // input handling exists; until then they are ordinary MIDI.

        const bool mappedNote = m.isNoteOnOrOff() && mapState.midiMap[size_t(noteKey(m))].load() >= 0;
        if (keyboard && keyInput.play(m, mappedNote, t, sampleRate))
            continue;

        // MIDI learn (press detection, capture, mapped controls, momentary throws) takes
        // controllers and mapped notes here once the MIDI map is applied.
        if (m.isNoteOn() && learnTarget.load() < 0 && !mappedNote && !isOn(cache.midiPlay) && isOn(cache.rootIn))
            offerRoot(keyInput.rootKey(m.getNoteNumber(), running));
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

void TalvekProcessor::transport(bool shouldRun)
{
    if (!shouldRun && running)
    {
        offerRoot(keyInput.takePendingRoot());
        releaseAll(samplePos);
        running = false;
        engine.morphStep(1.0); // an unfinished slot morph lands on its target
        publishedStep = -1;
        publishedDubStep = -1;
        for (auto& o : lfoOffsets)
            o = 0.0f;
    }
    else if (shouldRun && !running)
    {
        running = true;
        engine.loops = 0;
        engine.unlockedLoops = 0;
        engine.chainPos = -1;
        engine.chainBars = 0;
        stepCounter = 0;
        stepClock.globalStep = 0;
        stepClock.nextStepTime = double(samplePos);
        stepClock.internalEnd = samplePos;
        stepClock.expectedPpq = -1.0;
        midiOut.restartClock();
        lpLedCache.fill(0xFFFF);
        player.restartRootSequence();
    }
}

void TalvekProcessor::nextCounterStep(juce::int64 time, double sps)
{
    const int len = patternLength(readKnobs());
    if (stepCounter >= len || stepCounter < 0)
        stepCounter = 0;
    playStep(stepCounter, time, sps, stepClock.globalStep);
    ++stepClock.globalStep;
    stepCounter = (stepCounter + 1) % len;
}

void TalvekProcessor::scheduleSteps(int numSamples, double bpm, int clockMode, bool hostSync, double ppq)
{
    const double sps = sampleRate * 60.0 / bpm * 0.25;
    auto& clock = stepClock;
    if (hostSync)
    {
        const double beatsPerSample = bpm / 60.0 / sampleRate;
        const bool jump = clock.expectedPpq >= 0.0 && std::abs(ppq - clock.expectedPpq) > 0.01;
        if (jump)
            releaseAll(samplePos);
        juce::int64 i = juce::int64(std::ceil(ppq * 4.0 - 1e-7));
        if (!jump && clock.expectedPpq >= 0.0)
            i = std::max<juce::int64>(i, clock.lastHostStep + 1); // never play a step twice
        for (;;)
        {
            const double offset = (double(i) * 0.25 - ppq) / beatsPerSample;
            if (!(offset < double(numSamples)))
                break;
            const int len = patternLength(readKnobs());
            playStep(int(talvek::floorMod(i, len)), samplePos + std::max<juce::int64>(std::llround(offset), 0), sps, i);
            clock.lastHostStep = i;
            ++i;
        }
        clock.expectedPpq = ppq + double(numSamples) * beatsPerSample;
        return;
    }

    if (clockMode == 1 || clockMode == 3)
    {
        for (int k = 0; k < clockIn.tickCount; ++k)
        {
            const bool step = clockIn.tickIndex % ticksPerStep == 0;
            ++clockIn.tickIndex;
            if (step)
                nextCounterStep(samplePos + clockIn.ticks[size_t(k)], sps);
        }
        return;
    }

    // Internal clock. The next step is kept as an absolute time, so where a block boundary
    // falls never changes how a step time rounds. Blocks run by another clock in between move
    // it along: the internal clock resumes with the distance to its next step it had.
    if (clock.internalEnd >= 0 && clock.internalEnd != samplePos)
        clock.nextStepTime += double(samplePos - clock.internalEnd);
    clock.internalEnd = samplePos + numSamples;
    const double blockEnd = double(samplePos + numSamples);
    while (clock.nextStepTime < blockEnd)
    {
        nextCounterStep(std::max(samplePos, juce::int64(std::floor(clock.nextStepTime))), sps);
        clock.nextStepTime += sps;
    }
}

void TalvekProcessor::writeMidiOutput(juce::MidiBuffer& out, int numSamples, double bpm, int clockMode)
{
    const talvek::MidiBlock block { samplePos, numSamples, sampleRate, bpm, clockMode, running, isStandalone };
    // The Launchpad LEDs may take the host output over once the Launchpad exists; controllers
    // then stay off.
    const bool hostOutputTaken = false;
    if (talvek::load(cache.ccParams[0]) >= 0.5f && !hostOutputTaken)
    {
        talvek::ControllerFrame frame;
        readControllerFrame(frame);
        midiOut.writeBlock(out, block, portSettings.voiceChannels, &frame, lfoTimeline);
    }
    else
        midiOut.writeBlock(out, block, portSettings.voiceChannels, nullptr, lfoTimeline);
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
    releaseAll(samplePos);
    midiOut.endAllNotes(midi, samplePos, n, portSettings.voiceChannels);
}
