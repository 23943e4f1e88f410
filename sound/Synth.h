#pragma once
// Owner of every voice and effect of the instrument's sound: the acid, chord, pad and sub
// voices, the drum voices, the delay, hat echo, noise floor, reverb, ensemble, the master stage
// and the band meters. The processor hands it one SoundParams record per block (setParams),
// queues notes through the voices' trigger calls and renders each block with renderBlock.
// Everything is sized in prepare; nothing here allocates afterwards. Audio thread, except
// prepare (host thread while processing is held off).

#include "engine/BeatTypes.h"
#include "sound/Acid303.h"
#include "sound/Delay.h"
#include "sound/Drums.h"
#include "sound/Dsp.h"
#include "sound/Dub.h"
#include "sound/Ensemble.h"
#include "sound/Master.h"
#include "sound/Meters.h"
#include "sound/NoiseFloor.h"
#include "sound/Pad.h"
#include "sound/Reverb.h"
#include "sound/SoundParams.h"
#include "sound/Sub.h"

#include <array>
#include <cstdint>
#include <vector>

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

    // One block of the whole sound. Every buffer is the caller's; the synth keeps no pointer.
    struct Block
    {
        int numFrames = 0;
        int64_t startTime = 0; // absolute sample index of frame 0 (the voices' and drums' clock)

        // The drum machine's settings and pending hits; hits due inside the block are consumed.
        // Null: no drums this block.
        const mod::BeatSettings* drumSettings = nullptr;
        mod::BeatTriggers* drumTriggers = nullptr;
        double energy = 0.0; // performance energy -1..1 (thins the drums below 0)

        // Line input (standalone). The input channels may be the output channels themselves:
        // they are read before any output is written.
        const float* const* inputs = nullptr;
        int numInputs = 0;
        bool lineOn = false;
        int lineMode = 0; // 0 Mono L, 1 Mono R, 2 Stereo
        double lineLevel = 0.0, lineSend = 0.0;

        bool soundOn = true; // false: only the line input is heard
        float* const* outputs = nullptr;
        int numOutputs = 0; // 1: a mono bus gets (left + right) / 2; channels from 2 on are cleared
    };

    // RMS levels of the block's output below about 150 Hz and above about 2 kHz, smoothed
    // over 60 ms, for the page's meters.
    struct BandLevels
    {
        float low = 0.0f, high = 0.0f;
    };

    static constexpr int scratchFrames = 8192; // longer blocks skip the line input and the drums
    enum LineMode : int
    {
        lineMonoLeft = 0,
        lineMonoRight = 1,
        lineStereo = 2
    };

    // Ready for the voices at 44.1 kHz; the effect lines and scratch buffers wait for prepare,
    // and until then renderBlock is silent.
    Synth() noexcept;

    // Sizes and clears everything for the sample rate (44100 when not positive): voices, drums,
    // effect lines and scratch buffers (each allocated only when its size changes), sets the
    // fixed coefficients and snaps every smoothed value to the targets of the current record.
    void prepare(double sampleRate);
    bool isPrepared() const noexcept { return delay.isPrepared(); }

    // The line input, the drums, the voices, the effects and the master into the outputs, then
    // the line monitoring and the band meters. Audio thread; never allocates.
    BandLevels renderBlock(const Block& block) noexcept;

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

    // The five voice levels of one sample, after their smoothing step.
    struct VoiceLevels
    {
        double acid1 = 0.0, acid2 = 0.0, chord = 0.0, pad = 0.0, sub = 0.0;
    };

    // Runs every voice for sample t and advances the level smoothing.
    VoiceFrame renderVoiceFrame(int64_t t) noexcept;
    // Runs every voice for sample t at the given levels; the smoothing is the caller's.
    VoiceFrame voiceFrameAt(int64_t t, const VoiceLevels& levels) noexcept;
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

    // Effects, master, drums and meters.
    Reverb reverb {};
    TapeDelay delay {};
    HatEcho hatEcho {};
    NoiseFloor noise {};
    Ensemble chorus {};
    Master master {};
    Drums drums {};
    BandMeters meters {};

    // Smoothed values and their targets (30 ms unless noted).
    Smoothed acidLevel, acid2Level, chordLevel, padLevel;
    Smoothed subLevel; // 150 ms
    Smoothed acidSend, chordSend, lineSend;
    Smoothed delayFeedback, delayTime, delayAge, delayPing, delayFreeze;
    Smoothed delayTone, delayLowCut; // Hz
    Smoothed reverbSend, volume, ensemble, noiseFloor, percLevel;

    // Targets that are not smoothed.
    double driveGain = 1.0;       // acidDriveGain
    double driveNormaliser = 1.0; // 1 / tanh(driveGain)
    bool subSaw = false;
    double reverbDecay = 2.6;     // seconds
    double reverbDamping = 7000.0; // Hz

    bool firstParams = true;
    double smooth30 = 0.0, smooth150 = 0.0; // per-sample smoothing steps
    double lineMonitorGain = 0.0;           // reached at the end of the last block

    // Everything sounding and every effect back to silence, without allocating: the response to
    // a non-finite output sample.
    void recover() noexcept;

private:
    void prepareVoices(double sampleRate) noexcept;
    void snapSmoothed() noexcept;
    static constexpr int numSmoothed = 20;
    std::array<Smoothed*, numSmoothed> smoothedValues() noexcept;
    // Copies the line input into the line scratch; false when there is none this block.
    bool captureLine(const Block& b) noexcept;
    // The per-sample loop into left and right (each numFrames long); a null right is a mono
    // bus, which gets (left + right) / 2. Drum channels beyond drumFrames count as absent.
    void renderMix(const float* const* drumChannels, int drumFrames, bool hasLine, int numFrames,
                   int64_t startTime, float* left, float* right) noexcept;

    // The smoothed settings of one sample of the mix.
    struct MixSettings
    {
        double acidSend = 0.0, chordSend = 0.0, lineSend = 0.0;
        DelaySettings delay {};
        double toneHz = 0.0, lowCutHz = 0.0; // the delay's filters
        double reverbSend = 0.0, volume = 0.0, ensemble = 0.0, noise = 0.0;
    };
    // One sample of the drum channels; absent drums read as silence with no ducking.
    struct DrumFrame
    {
        bool present = false;
        double left = 0.0, right = 0.0, duck = 1.0, spaceSend = 0.0, hatSend = 0.0;
    };
    // Every smoothed value of one sample of the mix loop. The values that are settled at the
    // block's start (Smoothed::isSettled) are read once; only the others step, once a sample,
    // which gives the same values as stepping all of them.
    struct MixSmoothing
    {
        struct Moving
        {
            Smoothed* smoothed = nullptr;
            double* value = nullptr; // where this sample's value goes, inside this record
            double coef = 0.0;
        };
        VoiceLevels levels {};
        MixSettings settings {};
        double percLevel = 0.0; // stepped with the rest, never heard
        std::array<Moving, numSmoothed> moving {};
        int numMoving = 0;

        MixSmoothing() = default;
        MixSmoothing(const MixSmoothing&) = delete; // it points into itself
        MixSmoothing& operator=(const MixSmoothing&) = delete;

        void step() noexcept
        {
            for (int k = 0; k < numMoving; ++k)
                *moving[k].value = moving[k].smoothed->step(moving[k].coef);
        }
    };
    // Reads every smoothed value into m and lists the ones that still move. Again after
    // recover(), which may snap values.
    void beginMixSmoothing(MixSmoothing& m) noexcept;
    VoiceFrame frameOf(float acid1, float acid2, double chords, double padSignal, double subSignal,
                       const VoiceLevels& levels) const noexcept;
    // The mix loop takes its frames a stretch at a time (for the master); the voices render
    // each stretch ahead of it.
    static constexpr int stretch = 256;
    // Every voice's output over one stretch (indices from the stretch's first frame).
    struct VoiceOutputs
    {
        float acid1[stretch], acid2[stretch];
        double chords[stretch], pad[stretch], sub[stretch];
        int renderedFrom = 0;   // the first frame of the last render
        int64_t padCount = 0;   // the pad's sample count there
        double subTone = 0.0;   // the sub's tone there
        void render(Synth& s, int64_t from, int begin, int end) noexcept;
        void renderAfterRecovery(Synth& s, int64_t from, int i, int end) noexcept;
    };
    // Frame i of the drum channels, of which the first drumFrames were rendered.
    static DrumFrame drumFrameAt(const float* const* channels, int drumFrames, int i) noexcept;
    // The master over n frames of the mix (in place), then into the outputs; a null right is
    // a mono bus.
    void masterInto(double* mixL, double* mixR, int n, float* left, float* right) noexcept;
    // The effects fed by the voices, the drums and the line (mono), and the mix before the master.
    Master::Frame effectsAndMix(const VoiceFrame& v, const MixSettings& s, const DrumFrame& drum, double line) noexcept;

    std::vector<float> drumScratch; // Drums::numChannels x scratchFrames
    std::vector<float> lineScratch; // 2 x scratchFrames
};
} // namespace talvek::dsp
