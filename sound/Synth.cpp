#include "sound/Synth.h"

namespace talvek::dsp
{
namespace
{
// A target from a host value; a non-finite value keeps the previous target.
void setTarget(Smoothed& s, double v) noexcept
{
    if (std::isfinite(v))
        s.target = v;
}
} // namespace

Synth::Synth() noexcept
{
    prepareVoices(44100.0);
    firstParams = true;
    setParams(params);
}

void Synth::prepareVoices(double sr) noexcept
{
    sampleRate = sr > 0.0 && std::isfinite(sr) ? sr : 44100.0;
    smooth30 = smoothingCoef(0.03, sampleRate);
    smooth150 = smoothingCoef(0.15, sampleRate);

    acid.prepare(sampleRate);
    acid2.prepare(sampleRate);
    dub.prepare(sampleRate);
    pad.prepare(sampleRate);
    sub.prepare(sampleRate);
}

void Synth::prepare(double sr)
{
    prepareVoices(sr);

    reverb.prepare(sampleRate);
    delay.prepare(sampleRate);
    hatEcho.prepare(sampleRate);
    noise.prepare(sampleRate);
    chorus.prepare(sampleRate);
    master.prepare(sampleRate);
    meters.prepare(sampleRate);
    drums.prepare(sampleRate); // also forgets the cached snare decay

    const auto drumSize = static_cast<std::size_t>(Drums::numChannels * scratchFrames);
    if (drumScratch.size() != drumSize)
        drumScratch.assign(drumSize, 0.0f);
    const auto lineSize = static_cast<std::size_t>(2 * scratchFrames);
    if (lineScratch.size() != lineSize)
        lineScratch.assign(lineSize, 0.0f);
    std::fill(lineScratch.begin(), lineScratch.end(), 0.0f);
    lineMonitorGain = 0.0;
    lineSend.target = 0.0;

    firstParams = true;
    setParams(params);
}

void Synth::recover() noexcept
{
    acid.reset();
    acid2.reset();
    dub.silence();
    pad.silence();
    sub.clear();
    delay.reset();
    hatEcho.reset();
    noise.reset();
    chorus.reset();
    master.reset();
    // Same rate, same line lengths: prepare only clears. The user's decay is put back at once
    // rather than waiting for the next block's settings.
    reverb.prepare(sampleRate);
    reverb.setDecay(reverbDecay, reverbDamping);
    // Targets are always finite (setParams keeps the old one otherwise); a smoothed value that
    // is not would fail every following sample too.
    for (Smoothed* s : smoothedValues())
        if (!std::isfinite(s->value))
            s->snap();
}

void Synth::setParams(const SoundParams& p) noexcept
{
    params = p;
    const double sr = sampleRate;

    // Acid voices: the waveform, the filter model and warmth are shared.
    acid.reso = p.reso;
    acid.envmod = p.envmod;
    acid.decaySeconds = acidDecaySeconds(p.decay);
    acid2.reso = p.acid2Reso;
    acid2.envmod = p.acid2Env;
    acid2.decaySeconds = acidDecaySeconds(p.acid2Decay);
    for (Acid303* a : { &acid, &acid2 })
    {
        a->wave = p.wave;
        a->filterMode = p.filt;
        a->warm = p.warm;
    }

    driveGain = acidDriveGain(p.drive);
    driveNormaliser = 1.0 / std::tanh(driveGain);

    setTarget(acidLevel, p.acidOn ? p.acidLevel : 0.0);
    setTarget(acid2Level, p.acid2On ? p.acid2Level : 0.0);
    setTarget(chordLevel, p.dubOn ? p.dubLevel : 0.0);
    setTarget(padLevel, p.dubOn ? p.padLevel : 0.0);

    // In auto mode the sub gives way to an audible acid line: a Pedal sub is muted, the other
    // styles lose their tone stage and play as a plain sine.
    const bool acidAudible = p.acidOn && p.acidLevel >= 0.05;
    const bool subYields = p.bassMode == 2 && acidAudible;
    if (subYields && p.bassStyle == 0)
        setTarget(subLevel, 0.0);
    else
        setTarget(subLevel, p.bassMode != 0 ? p.bassLevel : 0.0);
    sub.toneTarget = subYields ? 0.0 : clamp01(p.bassTone);
    subSaw = p.bassWave == 1 && !subYields;

    setTarget(acidSend, p.acidSend);
    setTarget(chordSend, p.dubSend);

    dub.q = chordFilterQ(p.dubReso);
    dub.envDepth = chordEnvDepth(p.dubEnv);
    dub.attack = chordAttackSeconds(p.dubAttack);

    setTarget(delayFeedback, delayFeedbackWithAge(p.fb, p.dlyAge));
    setTarget(delayAge, clamp01(p.dlyAge));
    setTarget(delayPing, clamp01(p.dlyPing));
    setTarget(delayFreeze, clamp01(p.dlyFreeze));
    setTarget(delayLowCut, delayLowCutHz(p.dlyLow));
    setTarget(noiseFloor, clamp01(p.noise));
    reverbDecay = reverbDecaySeconds(p.verbSize);
    reverbDamping = reverbDampingHz(p.verbDark);
    setTarget(delayTone, delayToneHz(p.tone));
    setTarget(delayTime, delayTimeSamples(p.dly, p.bpm, sr));
    setTarget(reverbSend, p.verb);
    setTarget(volume, p.volume);
    setTarget(ensemble, p.ens);
    setTarget(percLevel, p.percOn ? p.percLevel : 0.0);

    reverb.setDecay(reverbDecay, reverbDamping);

    if (firstParams)
    {
        firstParams = false;
        snapSmoothed();
        if (delay.isPrepared())
            delay.setFilters(delayTone.target, delayLowCut.target);
    }
}

std::array<Smoothed*, 20> Synth::smoothedValues() noexcept
{
    return { &acidLevel, &acid2Level, &chordLevel, &padLevel, &subLevel, &acidSend, &chordSend,
             &lineSend, &delayFeedback, &delayTime, &delayAge, &delayPing, &delayFreeze, &delayTone,
             &delayLowCut, &reverbSend, &volume, &ensemble, &noiseFloor, &percLevel };
}

void Synth::snapSmoothed() noexcept
{
    for (Smoothed* s : smoothedValues())
        s->snap();
    sub.tone = sub.toneTarget;
}

bool Synth::acidOn(int64_t time, int note, bool accent, bool slide, double cutoffHz) noexcept
{
    return acid.noteOn(time, noteToHz(static_cast<double>(note)), accent, slide, cutoffHz);
}

bool Synth::acidOff(int64_t time) noexcept
{
    return acid.noteOff(time);
}

void Synth::subNote(int64_t time, int64_t lengthSamples, double frequencyHz, double decaySeconds,
                    double filterSeconds) noexcept
{
    sub.start(time, lengthSamples, frequencyHz, decaySeconds, filterSeconds, subSaw);
}

void Synth::releaseVoices(int64_t time) noexcept
{
    acid.flush();
    acid2.flush();
    pad.releaseAll(time);
}

} // namespace talvek::dsp
