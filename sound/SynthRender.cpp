// The block render of the synth: the voices' frame, line input, drums, the per-sample voice and
// effect loop, the master stage, line monitoring and the band meters.
#include "sound/Synth.h"

#include "sound/FastMath.h"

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

Synth::VoiceFrame Synth::renderVoiceFrame(int64_t t) noexcept
{
    VoiceLevels l;
    l.acid1 = acidLevel.step(smooth30);
    l.acid2 = acid2Level.step(smooth30);
    l.chord = chordLevel.step(smooth30);
    l.pad = padLevel.step(smooth30);
    l.sub = subLevel.step(smooth150);
    return voiceFrameAt(t, l);
}

// The frame from the voices' own outputs of one sample.
[[gnu::always_inline]] inline Synth::VoiceFrame Synth::frameOf(float acid1, float acid2, double chords,
                                                               double padSignal, double subSignal,
                                                               const VoiceLevels& l) const noexcept
{
    VoiceFrame f;
    // The drive's saturation by the rational tanh: within 4e-6 of tanh, relative. A silent
    // voice (exactly 0, as tanh would keep it) skips it.
    const double driven = static_cast<double>(acid1) * driveGain;
    f.acid1 = (driven == 0.0 ? driven : fastTanh(driven)) * driveNormaliser * l.acid1;
    f.acid2 = static_cast<double>(acid2) * l.acid2;
    f.chordBus = (padSignal * l.pad + chords * l.chord) * 2.5;
    f.sub = subSignal * l.sub;
    return f;
}

Synth::VoiceFrame Synth::voiceFrameAt(int64_t t, const VoiceLevels& l) noexcept
{
    const float a1 = acid.tick(t);
    const float a2 = acid2.tick(t);
    const double chords = dub.render(t);
    const double padSignal = pad.render(t);
    return frameOf(a1, a2, chords, padSignal, sub.render(t), l);
}

// Each voice over its own stretch of samples: none of them reads anything the mix loop changes
// (levels, sends, the duck and the smoothing act on their outputs only, and notes are queued
// before the block), so these are the values the per-sample calls give.
void Synth::VoiceOutputs::render(Synth& s, int64_t from, int begin, int end) noexcept
{
    renderedFrom = begin;
    padCount = s.pad.counter;
    subTone = s.sub.tone;
    const int n = end - begin;
    s.acid.render(from, n, acid1 + begin);
    s.acid2.render(from, n, acid2 + begin);
    s.dub.render(from, n, chords + begin);
    s.pad.render(from, n, pad + begin);
    s.sub.render(from, n, sub + begin);
}

// After recover() at frame i: the voices had gone on past it. recover() resets what they hold
// but the pad's sample count and the sub's tone glide, which are put where they stood after
// frame i; the rest of the stretch is rendered again from there.
void Synth::VoiceOutputs::renderAfterRecovery(Synth& s, int64_t from, int i, int end) noexcept
{
    const int done = i + 1 - renderedFrom;
    s.pad.counter = padCount + done;
    s.sub.tone = subTone;
    for (int k = 0; k < done; ++k)
        s.sub.glideTone();
    render(s, from, i + 1, end);
}

void Synth::renderVoices(float* left, float* right, int numFrames, int64_t startTime) noexcept
{
    for (int i = 0; i < numFrames; ++i)
    {
        const VoiceFrame f = renderVoiceFrame(startTime + i);
        const auto v = static_cast<float>(f.acid1 + f.acid2 + f.chordBus + f.sub);
        left[i] = v;
        if (right != nullptr)
            right[i] = v;
    }
}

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

// Always inlined into the mix loop: with the delay's running path inline in it, GCC otherwise
// leaves it a call a sample.
[[gnu::always_inline]] inline Master::Frame Synth::effectsAndMix(const VoiceFrame& v, const MixSettings& s,
                                                                 const DrumFrame& drum, double line) noexcept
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

    // The mix of a stretch of frames waits here for the master, which then takes them in one go.
    double mixL[stretch], mixR[stretch];
    VoiceOutputs voices;
    for (int first = 0; first < numFrames; first += stretch)
    {
        const int end = std::min(numFrames, first + stretch);
        voices.render(*this, startTime + first, 0, end - first);
        int waiting = first; // the first frame not yet through the master
        for (int i = first; i < end; ++i)
        {
            m.step();
            const int k = i - first;
            const VoiceFrame v = frameOf(voices.acid1[k], voices.acid2[k], voices.chords[k], voices.pad[k],
                                         voices.sub[k], m.levels);
            const DrumFrame drum = drumFrameAt(drumChannels, drumFrames, i);
            const double line = hasLine ? 0.5 * (static_cast<double>(lineL[i]) + lineR[i]) : 0.0;
            const Master::Frame mix = effectsAndMix(v, m.settings, drum, line);
            // x - x is 0 for a finite x and NaN otherwise.
            if (!((mix.left - mix.left) + (mix.right - mix.right) == 0.0))
            {
                // A non-finite sample resets everything instead of spreading, and is silent.
                // The master still takes the frames before it.
                masterInto(mixL + (waiting - first), mixR + (waiting - first), i - waiting, left + waiting,
                           right != nullptr ? right + waiting : nullptr);
                recover();
                voices.renderAfterRecovery(*this, startTime + i + 1, k, end - first);
                beginMixSmoothing(m);
                left[i] = 0.0f;
                if (right != nullptr)
                    right[i] = 0.0f;
                waiting = i + 1;
                continue;
            }
            mixL[i - first] = mix.left;
            mixR[i - first] = mix.right;
        }
        masterInto(mixL + (waiting - first), mixR + (waiting - first), end - waiting, left + waiting,
                   right != nullptr ? right + waiting : nullptr);
    }
}

void Synth::masterInto(double* mixL, double* mixR, int n, float* left, float* right) noexcept
{
    if (n <= 0)
        return;
    master.process(mixL, mixR, n);
    if (right != nullptr)
    {
        for (int i = 0; i < n; ++i)
        {
            left[i] = static_cast<float>(mixL[i]);
            right[i] = static_cast<float>(mixR[i]);
        }
    }
    else
    {
        for (int i = 0; i < n; ++i)
            left[i] = static_cast<float>(0.5 * (mixL[i] + mixR[i]));
    }
}
} // namespace talvek::dsp
