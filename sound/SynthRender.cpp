// The block render of the synth: line input, drums, the per-sample voice and effect loop, the
// master stage, line monitoring and the band meters.
#include "sound/Synth.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace talvek::dsp
{
namespace
{
void clearChannel(float* p, int n) noexcept
{
    if (p != nullptr && n > 0)
        std::memset(p, 0, sizeof(float) * static_cast<std::size_t>(n));
}
} // namespace

bool Synth::captureLine(const Block& b) noexcept
{
    if (!b.lineOn || b.inputs == nullptr || b.numInputs < 1 || b.numFrames > scratchFrames
        || lineScratch.size() < static_cast<std::size_t>(2 * scratchFrames))
        return false;
    const float* first = b.inputs[0];
    const float* second = b.numInputs > 1 && b.inputs[1] != nullptr ? b.inputs[1] : first;
    if (first == nullptr)
        return false;
    const float* left = first;
    const float* right = first;
    switch (b.lineMode)
    {
        case lineMonoRight:
            left = right = second;
            break;
        case lineStereo:
            right = second;
            break;
        default: // Mono L
            break;
    }
    // A non-finite input sample (a faulty interface driver) becomes silence: the line goes
    // straight to the output through the monitoring and would bypass the master's recovery.
    float* outL = lineScratch.data();
    float* outR = lineScratch.data() + scratchFrames;
    for (int i = 0; i < b.numFrames; ++i)
    {
        outL[i] = std::isfinite(left[i]) ? left[i] : 0.0f;
        outR[i] = std::isfinite(right[i]) ? right[i] : 0.0f;
    }
    return true;
}

Synth::BandLevels Synth::renderBlock(const Block& b) noexcept
{
    const int n = b.numFrames;
    if (n <= 0 || b.outputs == nullptr || b.numOutputs < 1 || b.outputs[0] == nullptr)
        return { meters.low(), meters.high() };

    // Before anything is written: the inputs may share the outputs' memory.
    const bool hasLine = captureLine(b);
    const double lineLevel = std::isfinite(b.lineLevel) ? b.lineLevel : 0.0;
    const double lineSendParam = std::isfinite(b.lineSend) ? b.lineSend : 0.0;
    lineSend.target = hasLine ? 1.5 * lineLevel * lineSendParam : 0.0;

    float* left = b.outputs[0];
    float* right = b.numOutputs > 1 ? b.outputs[1] : nullptr;

    if (!isPrepared())
    {
        clearChannel(left, n);
        clearChannel(right, n);
    }
    else
    {
        float* drumChannels[Drums::numChannels] {};
        int drumFrames = 0;
        if (b.drumSettings != nullptr && b.drumTriggers != nullptr && n <= scratchFrames
            && drumScratch.size() >= static_cast<std::size_t>(Drums::numChannels * scratchFrames))
        {
            for (int c = 0; c < Drums::numChannels; ++c)
                drumChannels[c] = drumScratch.data() + static_cast<std::size_t>(c * scratchFrames);
            drumFrames = drums.render(*b.drumSettings, b.energy, *b.drumTriggers, b.startTime, n, drumChannels);
        }
        renderMix(drumChannels, drumFrames, hasLine, n, b.startTime, left, right);
    }

    if (!b.soundOn)
    {
        clearChannel(left, n);
        clearChannel(right, n);
    }

    // Line monitoring, ramped from the last block's gain so that a level change never clicks.
    const double monitorGain = hasLine ? 1.5 * lineLevel : 0.0;
    if (hasLine)
    {
        const float* lineL = lineScratch.data();
        const float* lineR = lineScratch.data() + scratchFrames;
        const double step = (monitorGain - lineMonitorGain) / n;
        for (int i = 0; i < n; ++i)
        {
            const double g = lineMonitorGain + step * i;
            if (right != nullptr)
            {
                left[i] += static_cast<float>(g * lineL[i]);
                right[i] += static_cast<float>(g * lineR[i]);
            }
            else
            {
                left[i] += static_cast<float>(g * 0.5 * (static_cast<double>(lineL[i]) + lineR[i]));
            }
        }
    }
    lineMonitorGain = monitorGain;

    meters.process(left, right, n);
    for (int c = 2; c < b.numOutputs; ++c)
        clearChannel(b.outputs[c], n);
    return { meters.low(), meters.high() };
}

void Synth::beginMixSmoothing(MixSmoothing& m) noexcept
{
    const double s30 = smooth30;
    MixSettings& s = m.settings;
    const MixSmoothing::Moving all[] = {
        { &acidLevel, &m.levels.acid1, s30 },
        { &acid2Level, &m.levels.acid2, s30 },
        { &chordLevel, &m.levels.chord, s30 },
        { &padLevel, &m.levels.pad, s30 },
        { &subLevel, &m.levels.sub, smooth150 },
        { &acidSend, &s.acidSend, s30 },
        { &chordSend, &s.chordSend, s30 },
        { &lineSend, &s.lineSend, s30 },
        { &delayFeedback, &s.delay.feedback, s30 },
        { &delayTime, &s.delay.timeSamples, s30 },
        { &delayAge, &s.delay.age, s30 },
        { &delayPing, &s.delay.ping, s30 },
        { &delayFreeze, &s.delay.freeze, s30 },
        { &delayTone, &s.toneHz, s30 },
        { &delayLowCut, &s.lowCutHz, s30 },
        { &reverbSend, &s.reverbSend, s30 },
        { &volume, &s.volume, s30 },
        { &ensemble, &s.ensemble, s30 },
        { &noiseFloor, &s.noise, s30 },
        { &percLevel, &m.percLevel, s30 },
    };
    static_assert(std::size(all) == numSmoothed);
    m.numMoving = 0;
    for (const MixSmoothing::Moving& v : all)
    {
        *v.value = v.smoothed->value;
        if (!v.smoothed->isSettled(v.coef))
            m.moving[static_cast<std::size_t>(m.numMoving++)] = v;
    }
}

inline Synth::DrumFrame Synth::drumFrameAt(const float* const* channels, int drumFrames, int i) noexcept
{
    DrumFrame f;
    if (i >= drumFrames)
        return f;
    f.present = true;
    f.left = channels[Drums::channelLeft][i];
    f.right = channels[Drums::channelRight][i];
    f.duck = channels[Drums::channelDuck][i];
    f.spaceSend = channels[Drums::channelSpaceSend][i];
    f.hatSend = channels[Drums::channelHatSend][i];
    return f;
}

inline Master::Frame Synth::effectsAndMix(const VoiceFrame& v, const MixSettings& s, const DrumFrame& drum,
                                          double line) noexcept
{
    // Delay input (muted while frozen, inside the delay).
    const double rawInput
        = drum.spaceSend + (v.acid1 + v.acid2) * s.acidSend + v.chordBus * s.chordSend + line * s.lineSend;
    delay.trackFilters(s.toneHz, delayTone.target, s.lowCutHz, delayLowCut.target);
    const TapeDelay::Frame d = delay.process(rawInput, s.delay);
    const HatEcho::Frame he
        = hatEcho.process(drum.present, drum.hatSend, d.delaySamples, s.delay.feedback, s.delay.freeze);
    const NoiseFloor::Frame nf = noise.process(s.noise);
    const double reverbIn = 0.3 * (nf.left + nf.right)
        + s.reverbSend * (he.input + he.echo + 0.9 * d.left + 0.9 * d.right * s.delay.ping + d.input);
    const Reverb::Output rv = reverb.process(reverbIn);
    const Ensemble::Frame ch = chorus.process(v.chordBus, s.ensemble);

    // The drum duck acts on the sub and the chords only.
    const double common = v.acid1 + v.acid2;
    const double mixL = s.volume
        * (nf.left + d.stereoLeft + he.stereoLeft + 2.4 * rv.left + drum.left + common
           + drum.duck * (v.sub + ch.dry + ch.wetLeft));
    const double mixR = s.volume
        * (nf.right + d.stereoRight + he.stereoRight + 2.4 * rv.right + drum.right + common
           + drum.duck * (v.sub + ch.dry + ch.wetRight));
    return { mixL, mixR };
}

void Synth::renderMix(const float* const* drumChannels, int drumFrames, bool hasLine, int numFrames,
                      int64_t startTime, float* left, float* right) noexcept
{
    const float* lineL = lineScratch.data();
    const float* lineR = lineScratch.data() + scratchFrames;
    MixSmoothing m;
    beginMixSmoothing(m);

    for (int i = 0; i < numFrames; ++i)
    {
        m.step();
        const VoiceFrame v = voiceFrameAt(startTime + i, m.levels);
        const DrumFrame drum = drumFrameAt(drumChannels, drumFrames, i);
        const double line = hasLine ? 0.5 * (static_cast<double>(lineL[i]) + lineR[i]) : 0.0;
        const Master::Frame mix = effectsAndMix(v, m.settings, drum, line);

        // Compressor and soft clip; a non-finite sample resets everything instead of spreading.
        // The master's finite output is within +-1, so the sum is finite exactly when both are.
        Master::Frame out = master.process(mix.left, mix.right);
        if (!std::isfinite(out.left + out.right))
        {
            recover();
            beginMixSmoothing(m);
            out = {};
        }

        if (right != nullptr)
        {
            left[i] = static_cast<float>(out.left);
            right[i] = static_cast<float>(out.right);
        }
        else
        {
            left[i] = static_cast<float>(0.5 * (out.left + out.right));
        }
    }
}
} // namespace talvek::dsp
