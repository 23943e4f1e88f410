#pragma once
// Owner of every voice and effect of the instrument's sound. The processor hands it one
// SoundParams record per block (setParams), queues notes through the voices' trigger calls and
// runs the per-sample loop. Everything is sized in prepare; nothing here allocates afterwards.
// Audio thread, except prepare (host thread while processing is held off).

#include "sound/Acid303.h"
#include "sound/Dsp.h"
#include "sound/Dub.h"
#include "sound/Pad.h"
#include "sound/SoundParams.h"
#include "sound/Sub.h"

#include <cstdint>

namespace talvek::dsp
{
class Synth
{
public:
    // One sample of each voice group, after its level (and, for acid 1, its drive): the pieces
    // the mix and the effect sends are built from.
    struct VoiceFrame
    {
        double acid1 = 0.0;
        double acid2 = 0.0;
        double chordBus = 0.0; // (pad x pad level + chord sum x chord level) x 2.5
        double sub = 0.0;
    };

    Synth() noexcept;

    // Sizes and clears everything for the sample rate (44100 when not positive), sets the fixed
    // coefficients and snaps every smoothed value to the targets of the current record.
    void prepare(double sampleRate) noexcept;

    // Copies the record and recomputes every target. The first call after prepare also snaps
    // the smoothed values to their targets.
    void setParams(const SoundParams& p) noexcept;

    // Note entry for the first acid voice (keyboard play and step playback); the second acid
    // voice takes events through acid2 directly.
    bool acidOn(int64_t time, int note, bool accent, bool slide, double cutoffHz) noexcept;
    bool acidOff(int64_t time) noexcept;
    // A sub note with the current wave setting; decaySeconds <= 0 holds (Pedal).
    void subNote(int64_t time, int64_t lengthSamples, double frequencyHz, double decaySeconds,
                 double filterSeconds) noexcept;
    // Ends everything sounding: empties both acid queues (the notes fade out) and releases the pad.
    void releaseVoices(int64_t time) noexcept;

    // Runs every voice for sample t and advances the level smoothing.
    VoiceFrame renderVoiceFrame(int64_t t) noexcept;
    // The dry voice mix (acid 1 + acid 2 + chord bus + sub) into both channels, from sample
    // startTime on; right may be null.
    void renderVoices(float* left, float* right, int numFrames, int64_t startTime) noexcept;

    double getSampleRate() const noexcept { return sampleRate; }
    const SoundParams& getParams() const noexcept { return params; }

    double sampleRate = 44100.0;
    SoundParams params {};
    Acid303 acid {};
    Acid303 acid2 {};
    Dub dub {};
    Pad pad {};
    Sub sub {};

    // The effects section (delay, hat echo, noise floor, reverb, ensemble, master) plugs in here.

    // Smoothed values and their targets (30 ms unless noted).
    Smoothed acidLevel, acid2Level, chordLevel, padLevel;
    Smoothed subLevel; // 150 ms
    Smoothed acidSend, chordSend, lineSend;
    Smoothed delayFeedback, delayTime, delayAge, delayPing, delayFreeze;
    Smoothed delayToneHz, delayLowCutHz;
    Smoothed reverbSend, volume, ensemble, noiseFloor, percLevel;

    // Targets that are not smoothed.
    double driveGain = 1.0;       // 1 + 18 x drive
    double driveNormaliser = 1.0; // 1 / tanh(driveGain)
    bool subSaw = false;
    double reverbDecaySeconds = 2.6;
    double reverbDampingHz = 7000.0;

    bool firstParams = true;
    double smooth30 = 0.0, smooth150 = 0.0; // per-sample smoothing steps

private:
    void snapSmoothed() noexcept;
};

// Delay time in samples for delay index dly (1/8 .. 1 bar), tempo bpm and sample rate sr:
// at most 3.9 s, tempos below 20 bpm count as 20.
double delayTimeSamples(int dly, double bpm, double sampleRate) noexcept;
} // namespace talvek::dsp
