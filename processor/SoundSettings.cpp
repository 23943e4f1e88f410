/*
 * Works out a block's synth and drum settings in stages: parameters with LFO offsets first, then
 * energy, then the throws, with the cutoffs and the drum block last. Each stage changes the result
 * of the one before, so their order affects the sound. The fields that energy and the throws
 * adjust are first overwritten from the parameters, so nothing builds up from block to block. The
 * caller passes in its current record, and a field not assigned here keeps its value.
 */
#include "processor/SoundSettings.h"

#include "engine/Maths.h"
#include "sound/Dsp.h"

#include <algorithm>
#include <cmath>

namespace talvek
{
namespace
{
double raw(ParamPtr p, double fallback) noexcept
{
    return paramValue(p, fallback);
}

bool on(ParamPtr p, bool fallback) noexcept
{
    return raw(p, fallback ? 1.0 : 0.0) >= 0.5;
}

// Integer settings from a float: truncated toward zero, or rounded to nearest; NaN gives lo.
int truncated(double v, int lo, int hi) noexcept
{
    // Clamping happens before the conversion to int, so a huge value cannot overflow it. 1.9 gives
    // 1, and either infinity gives lo, like NaN.
    return std::isfinite(v) ? int(std::clamp(std::trunc(v), double(lo), double(hi))) : lo;
}

int rounded(double v, int lo, int hi) noexcept
{
    return roundedInt(v, lo, hi, lo);
}

// Parameter plus an LFO offset, limited to the knob range.
double withOffset(ParamPtr p, double fallback, double offset) noexcept
{
    return clamp01(raw(p, fallback) + (std::isfinite(offset) ? offset : 0.0));
}

// Each of these bounds one side only, which is enough for a step that moves a value in one
// direction.
double capped(double v) noexcept { return std::min(v, 1.0); }
double floored(double v) noexcept { return std::max(v, 0.0); }
} // namespace

int rootPitchClass(double rootKnob) noexcept
{
    if (!std::isfinite(rootKnob))
        return 0;
    // fmod keeps the sign of its first argument, so a negative result needs the extra 12: -1
    // becomes 11, while 11.6 rounds to 12 and wraps to 0.
    const double r = std::fmod(std::floor(rootKnob + 0.5), 12.0);
    return int(r < 0.0 ? r + 12.0 : r);
}

double rootFrequencyHz(int pitchClass) noexcept
{
    return dsp::noteToHz(double(48 + pitchClass));
}

double kickKeyFrequencyHz(int pitchClass) noexcept
{
    // The split keeps the twelve keys on adjacent notes: classes 4 to 11 give 28 to 35, and
    // classes 0 to 3 continue with 36 to 39.
    const int note = pitchClass < 4 ? 36 + pitchClass : 24 + pitchClass;
    return dsp::noteToHz(double(note));
}

void readSoundSettings(const ParamCache& c, const SoundInputs& in, dsp::SoundParams& p,
                       mod::BeatSettings& beat) noexcept
{
    // Fallbacks come from a fresh record, not from p, so a setting of the previous block never
    // serves as a default.
    const dsp::SoundParams d {};
    const auto& lfo = in.lfo;
    const double e = std::clamp(raw(c.energy, 0.0), -1.0, 1.0);
    // At most one of the two is above zero: energy -0.5 gives up 0 and down 0.5.
    const double up = std::max(e, 0.0), down = std::max(-e, 0.0);

    p.reso = withOffset(c.reso, d.reso, lfo[lfoReso]);
    p.envmod = withOffset(c.envmod, d.envmod, lfo[lfoEnvMod]);
    p.decay = withOffset(c.decay, d.decay, lfo[lfoDecay]);
    p.drive = withOffset(c.drive, d.drive, lfo[lfoDrive]);
    p.acidLevel = raw(c.acidLevel, d.acidLevel);
    p.acidOn = on(c.acidOn, d.acidOn);
    p.dubOn = on(c.dubOn, d.dubOn);
    p.wave = truncated(raw(c.wave, d.wave), 0, 1);
    p.dly = truncated(raw(c.dly, d.dly), 0, 6);
    p.dubDecay = raw(c.dubDecay, d.dubDecay);
    p.dubLevel = raw(c.dubLevel, d.dubLevel);
    p.padLevel = std::min(1.0, raw(c.padLevel, d.padLevel) + 0.3 * down);
    p.fb = withOffset(c.fb, d.fb, lfo[lfoFeedback]);
    p.tone = withOffset(c.tone, d.tone, lfo[lfoTone]);
    // Both sends follow the same LFO target, so one offset moves them together.
    p.acidSend = withOffset(c.acidSend, d.acidSend, lfo[lfoSend]);
    p.dubSend = withOffset(c.dubSend, d.dubSend, lfo[lfoSend]);
    p.verb = raw(c.verb, d.verb);
    p.volume = raw(c.volume, d.volume);
    p.filt = truncated(raw(c.filt, d.filt), 0, 1);
    p.warm = raw(c.warm, d.warm);
    p.ens = raw(c.ens, d.ens);
    p.bassLevel = raw(c.bassLevel, d.bassLevel);
    p.bassMode = truncated(raw(c.bassMode, d.bassMode), 0, 2);
    // This knob comes through the inputs because the caller copies it from the engine's knobs
    // under the lock. It is rounded, so 1.6 selects 2 where truncation would select 1.
    p.bassStyle = rounded(in.bassStyleKnob, 0, 5);
    p.bassTone = raw(c.bassTone, d.bassTone);
    p.bassWave = rounded(raw(c.bassWave, d.bassWave), 0, 1);
    p.acid2On = on(c.acid2On, d.acid2On);
    p.acid2Level = raw(c.acid2Level, d.acid2Level);
    p.acid2Reso = raw(c.acid2Reso, d.acid2Reso);
    p.acid2Env = raw(c.acid2Env, d.acid2Env);
    p.acid2Decay = raw(c.acid2Decay, d.acid2Decay);
    p.percLevel = raw(c.percLevel, d.percLevel);
    p.percOn = false; // the perc line is shown, never sounded
    p.dubReso = raw(c.dubReso, d.dubReso);
    p.dubEnv = raw(c.dubEnv, d.dubEnv);
    p.dubAttack = raw(c.dubAttack, d.dubAttack);
    p.dlyLow = raw(c.dlyLow, d.dlyLow);
    p.dlyAge = raw(c.dlyAge, d.dlyAge);
    p.dlyPing = on(c.dlyPing, false) ? 1.0 : 0.0;
    p.dlyFreeze = on(c.dlyFreeze, false) ? 1.0 : 0.0;
    p.verbSize = raw(c.verbSize, d.verbSize);
    p.verbDark = raw(c.verbDark, d.verbDark);
    p.noise = raw(c.noise, d.noise);

    // Energy: up opens the acid filter and the sends; down thins the acid line and pushes the
    // rest into the room (the pad already rose above).
    if (e > 0.0)
    {
        p.reso = capped(p.reso + 0.12 * up);
        p.envmod = capped(p.envmod + 0.25 * up);
        p.acidSend = capped(p.acidSend + 0.25 * up);
        p.dubSend = capped(p.dubSend + 0.25 * up);
    }
    else if (e < 0.0)
    {
        p.reso = floored(p.reso - 0.1 * down);
        p.envmod = floored(p.envmod - 0.3 * down);
        // The dry acid line falls while its send rises: at energy -0.5 the level loses 0.2 and the
        // send gains 0.15.
        p.acidLevel = floored(p.acidLevel - 0.4 * down);
        p.acidSend = capped(p.acidSend + 0.3 * down);
        p.dubSend = capped(p.dubSend + 0.3 * down);
        p.verb = capped(p.verb + 0.45 * down);
        p.fb = capped(p.fb + 0.15 * down);
        p.ens = capped(p.ens + 0.4 * down);
    }

    // Throws open a send completely and lift the feedback to at least 0.85, never lowering it.
    const double ta = clamp01(in.throwAcid), td = clamp01(in.throwDub), tb = clamp01(in.throwBeat);
    // The throw covers its share of the distance left to 1, measured after energy: a send of 0.4
    // at throw 0.5 becomes 0.7.
    p.acidSend += (1.0 - p.acidSend) * ta;
    p.dubSend += (1.0 - p.dubSend) * td;
    // The three throws share one feedback, so the strongest counts rather than their sum. Feedback
    // 0.5 at throw 0.5 becomes 0.675; 0.9 stays as it is.
    p.fb += (std::max(0.85, p.fb) - p.fb) * std::max({ ta, td, tb });

    const double filter = in.filterHeld ? 0.35 : 0.0;
    // Only the full sum is clamped, so energy and the pad can offset each other: 0.8 at energy -1
    // with the pad held gives 0.85. No LFO offset is added here; for chord notes,
    // StepPlayer::playStep adds one to its own cutoff.
    p.cutoff = clamp01(raw(c.cutoff, d.cutoff) + 0.3 * up - 0.3 * down + filter);
    p.dubCutoff = clamp01(raw(c.dubCutoff, d.dubCutoff) + 0.3 * up - 0.15 * down + filter);
    p.bpm = std::isfinite(in.bpm) ? in.bpm : d.bpm;

    // The drum module's sound block.
    const mod::BeatSettings bd {};
    // Both tables are indexed by a choice limited to 0..3, which must stay in step with their four
    // entries.
    static constexpr int everyBars[4] = { 1, 2, 4, 8 };
    static constexpr int fillBars[4] = { 0, 4, 8, 16 };
    beat.on = on(c.beatOn, bd.on);
    beat.pattern = truncated(raw(c.beatPattern, bd.pattern), 0, 6);
    beat.tune = raw(c.beatTune, bd.tune);
    beat.decay = raw(c.beatDecay, bd.decay);
    beat.masterLevel = raw(c.beatLevel, bd.masterLevel);
    beat.duck = raw(c.beatDuck, bd.duck);
    for (int lane = 0; lane < numBeatLanes; ++lane)
    {
        const auto i = std::size_t(lane);
        // The kick is fixed at full level and its lane level parameter is not read; its density
        // still is.
        beat.level[i] = lane == laneKick ? 1.0 : raw(c.laneLevelParams[lane], bd.level[i]);
        beat.dens[i] = raw(c.laneDensityParams[lane], bd.dens[i]);
    }
    const double s = raw(c.beatSend, bd.send);
    // The beat throw opens this send the way the acid and dub throws open theirs: 0.2 at throw 0.5
    // becomes 0.6.
    beat.send = s + (1.0 - s) * tb;
    beat.snareTune = raw(c.beatSnareTune, bd.snareTune);
    beat.snareDecay = raw(c.beatSnareDecay, bd.snareDecay);
    beat.rimTune = raw(c.beatRimTune, bd.rimTune);
    beat.drift = raw(c.drift, bd.drift);
    beat.gravity = raw(c.gravity, bd.gravity);
    beat.every = everyBars[truncated(raw(c.every, 1.0), 0, 3)];
    beat.rumble = raw(c.beatRumble, bd.rumble);
    beat.autoFill = fillBars[truncated(raw(c.beatFillEvery, 0.0), 0, 3)];
    beat.boom = raw(c.beatBoom, bd.boom);
    const int r = rootPitchClass(in.rootKnob);
    // The frequency is 0 while the key switch is off. With it on, root 9 gives note 33, 55 Hz, two
    // octaves below the rootHz set from the same pitch class.
    beat.kickKeyHz = on(c.beatKey, false) ? kickKeyFrequencyHz(r) : 0.0;
    beat.hatSend = raw(c.beatHatSend, bd.hatSend);
    beat.click = raw(c.beatClick, bd.click);
    beat.rootHz = rootFrequencyHz(r);
    beat.tomTune = raw(c.beatTomTune, bd.tomTune);
    beat.tomDecay = raw(c.beatTomDecay, bd.tomDecay);
    beat.zapTone = raw(c.beatZapTone, bd.zapTone);
}
} // namespace talvek
