// The sound half of block processing: the sound settings of each block, then one render of the
// line input, drums, voices, effects and master, the meters' publication and the recorder feed.
#include "processor/SoundSettings.h"
#include "processor/TalvekProcessor.h"

#include <algorithm>

void TalvekProcessor::prepareSound()
{
    // Sizes every line and scratch buffer, clears the voices and effects and forgets the drum
    // voices' cached snare decay, so a new rate computes it afresh.
    synth.prepare(sampleRate);
    readSound(double(internalBpm.load()));
}

void TalvekProcessor::readSound(double bpm)
{
    talvek::SoundInputs in;
    for (std::size_t i = 0; i < lfoOffsets.size() && i < in.lfo.size(); ++i)
        in.lfo[i] = double(lfoOffsets[i].load(std::memory_order_relaxed));
    in.filterHeld = momentary[5];
    in.throwAcid = throwAcidLevel;
    in.throwDub = throwDubLevel;
    in.throwBeat = beatThrowLevel;
    in.bpm = bpm;
    {
        // The engine's pending knobs are written under the lock by the message thread, and this
        // runs before the block takes it: hold it just for the copy.
        const juce::SpinLock::ScopedLockType sl(engineLock);
        const talvek::Knobs k = readKnobs();
        in.rootKnob = k[talvek::kRoot];
        in.bassStyleKnob = k[talvek::kBassStyle];
    }
    talvek::dsp::SoundParams p = synth.getParams();
    talvek::readSoundSettings(cache, in, p, beat.settings);
    synth.setParams(p);
}

void TalvekProcessor::renderSound(juce::AudioBuffer<float>& buffer, int numSamples)
{
    const int n = std::min(numSamples, buffer.getNumSamples());
    const int numOutputs = std::min(getTotalNumOutputChannels(), buffer.getNumChannels());
    if (n <= 0 || numOutputs <= 0)
        return;

    talvek::dsp::Synth::Block io;
    io.numFrames = n;
    io.startTime = sequencer.samplePosition();
    io.drumSettings = &beat.settings;
    io.drumTriggers = &beat.triggers;
    using talvek::paramValue;
    io.energy = std::clamp(paramValue(cache.energy, 0.0), -1.0, 1.0);
    // The host hands the line input in place, in the first channels of the buffer.
    io.inputs = buffer.getArrayOfReadPointers();
    io.numInputs = std::min(getTotalNumInputChannels(), buffer.getNumChannels());
    io.lineOn = paramValue(cache.lineIn, 0.0) >= 0.5;
    io.lineMode = int(std::clamp(paramValue(cache.lineMode, 0.0), 0.0, 2.0));
    io.lineLevel = paramValue(cache.lineLevel, 0.7);
    io.lineSend = paramValue(cache.lineSend, 0.0);
    io.soundOn = paramValue(cache.sound, 1.0) >= 0.5;
    io.outputs = buffer.getArrayOfWritePointers();
    io.numOutputs = numOutputs;
    const auto levels = synth.renderBlock(io);
    // Channels the output bus does not have (a host's wider buffer, the line input's copy on a
    // mono bus) carry nothing out.
    for (int ch = numOutputs; ch < buffer.getNumChannels(); ++ch)
        buffer.clear(ch, 0, n);

    // Read by the editor's timer; no ordering needed.
    bandLow.store(levels.low, std::memory_order_relaxed);
    bandHigh.store(levels.high, std::memory_order_relaxed);

    recorder.feed(buffer.getReadPointer(0), numOutputs > 1 ? buffer.getReadPointer(1) : nullptr, n);
}
