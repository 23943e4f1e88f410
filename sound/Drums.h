#pragma once
// The eight synthesised drum voices (kick, closed hat, open hat, rim, snare, tom, zap, shaker)
// and the rumble space fed by the kick. Once per block the drum section turns the queued hits
// into five per-sample channels: left, right, a ducking gain for the rest of the mix, the
// effects send and the hat-echo send. prepare on the host thread; render on the audio thread,
// never allocating.

#include "engine/BeatTypes.h"
#include "sound/Dsp.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace talvek::dsp
{
class Drums
{
public:
    static constexpr int maxFrames = 8192; // longer blocks render no drums
    enum Channel : int
    {
        channelLeft = 0,
        channelRight = 1,
        channelDuck = 2,      // gain for the non-drum mix, 1 = no ducking
        channelSpaceSend = 3, // to the delay and the reverb
        channelHatSend = 4,   // to the hat echo
        numChannels = 5
    };

    Drums() noexcept;

    // Sets the rate (44100 when not positive), the fixed coefficients and the rumble space's
    // four lines (allocated only when their length changes), and returns every voice to rest.
    // Forgets the cached snare decay so that the next block computes it for this rate.
    void prepare(double sampleRate);

    // Every voice, the noise generator and the rumble space back to their initial state.
    void reset() noexcept;

    // True when the block needs rendering: drums on, a hit queued, or something still sounding.
    bool isActive(const mod::BeatSettings& s, const mod::BeatTriggers& triggers) const noexcept;

    // Renders up to numFrames samples from the absolute sample index startTime into
    // channels[0..4] (each at least numFrames long), applying and removing every hit that falls
    // due. energy is the performance energy -1..1 (below 0 it lowers the level and the duck).
    // Returns how many frames were written: 0 when the block is longer than maxFrames, the drums
    // are idle or prepare has not run; fewer than numFrames when the drums fall idle inside the
    // block (switched off and every tail below -80 dB). The channels are absent after that.
    // The idle point is decided per sample, so it does not depend on the block size.
    int render(const mod::BeatSettings& s, double energy, mod::BeatTriggers& triggers, int64_t startTime,
               int numFrames, float* const* channels) noexcept;

    // The same render with libm's tanh and sin in place of the cheap ones of FastMath.h: the
    // reference the tests measure the render's error against. Not for the audio thread's use.
    int renderExactMath(const mod::BeatSettings& s, double energy, mod::BeatTriggers& triggers, int64_t startTime,
                        int numFrames, float* const* channels) noexcept;

    // Forgets the cached snare decay factors, so that the next block computes them afresh (also
    // for a snare decay of exactly 0, and for a new sample rate).
    void invalidateSnareDecay() noexcept { snare.decayValid = false; }

    double getSampleRate() const noexcept { return sr; }

private:
    struct Setup; // per-block values from the settings
    struct Kick; // the kick's state, below
    using LaneLevels = std::array<double, numBeatLanes>;

    // White noise w and its 2 kHz high-passed copy h, shared by the voices of one sample.
    struct Noise
    {
        double white = 0.0, highPassed = 0.0;
    };
    // One sample of each voice, before the master level.
    struct Voices
    {
        double kick = 0.0, hats = 0.0, rim = 0.0, snare = 0.0, tom = 0.0, zap = 0.0, shaker = 0.0, rumble = 0.0;
    };
    // One sample of the five channels.
    struct Frame
    {
        double left = 0.0, right = 0.0, duck = 1.0, spaceSend = 0.0, hatSend = 0.0;
    };

    Setup blockSetup(const mod::BeatSettings& s, double energy) noexcept;
    // Applies and removes every hit due at t; returns the time of the earliest one left.
    int64_t applyDueHits(mod::BeatTriggers& triggers, int64_t t) noexcept;
    // render with the tanh and sin of Math (the cheap ones, or libm's for the reference).
    template <class Math>
    int renderWith(const mod::BeatSettings& s, double energy, mod::BeatTriggers& triggers, int64_t startTime,
                   int numFrames, float* const* channels) noexcept;
    // Every voice, the space and the mix for one sample, in the order their state moves.
    template <class Math>
    Frame renderFrame(const Setup& b, const LaneLevels& level) noexcept;
    Noise nextNoise() noexcept;
    template <class Math>
    double kickSample(Kick& k, const Setup& b, double h) noexcept;
    // The kick's state for one sample; false when it is silent (its output is 0), else the
    // shaper's input is click + sin(phase) x body.
    bool kickStep(Kick& k, const Setup& b, double h, double& click, double& body) noexcept;
    double hatsSample(const LaneLevels& level) noexcept;
    template <class Math>
    double rimSample(const Setup& b, double h, double level) noexcept;
    template <class Math>
    double snareSample(const Setup& b, double w, double level) noexcept;
    template <class Math>
    double tomSample(const Setup& b, double w, double level) noexcept;
    double zapSample(const Setup& b, const Noise& n, double level) noexcept;
    double shakerSample(double w, double level) noexcept;
    template <class Math>
    double rumbleSample(const Setup& b, double kickOut, double duckEnv) noexcept;
    // The stereo mix and the sends of one sample at master level L (the duck left at 1).
    static Frame mix(const Setup& b, double L, const Voices& v) noexcept;
    void stepDuck(Kick& k) noexcept; // the kick's duck envelope, once a sample after the voices

    // A block in which no state can turn non-finite and the drums stay on, lane by lane: each
    // voice over a stretch of frames at a time, then the mix. The voices of one sample share
    // only the noise, the master level and the kick's signal and duck into the space, so the
    // result is the same as rendering all of them sample by sample.
    template <class Math>
    void renderLanes(const Setup& b, const LaneLevels& level, mod::BeatTriggers& triggers, int64_t startTime,
                     int numFrames, float* const* channels) noexcept;
    template <class Math>
    void renderChunk(const Setup& b, const LaneLevels& level, int chunkStart, int frames, int& nextHit) noexcept;
    // Runs run(from, to) over the chunk's frames between the hits of the lanes a and b, applying
    // each hit before its frame.
    template <class Run>
    void forStretches(int laneA, int laneB, int chunkStart, int frames, int firstHit, Run&& run) noexcept;

    void applyHit(const mod::BeatTrigger& hit) noexcept;
    void computeSnareDecay(double snareDecay) noexcept;
    bool statesFinite() const noexcept;
    // True when this block's settings, its pending hits and the voices' gains are finite and
    // moderate, so that no state or output can turn non-finite in it and the per-sample check
    // can be left out.
    bool staysFinite(const Setup& b, const mod::BeatSettings& s, const mod::BeatTriggers& triggers) const noexcept;
    bool isQuiet() const noexcept; // every envelope and the space's tail below the idle levels

    // The hits of a lane-by-lane block in the order they are applied, with their frame.
    struct TimedHit
    {
        int frame = 0;
        mod::BeatTrigger hit;
    };
    std::array<TimedHit, mod::BeatTriggers::capacity> dueHits {};
    int numDueHits = 0;
    // One chunk of a lane-by-lane block: the shared signals and each voice's output.
    static constexpr int chunkFrames = 256;
    struct Chunk
    {
        std::array<double, chunkFrames> white {}, highPassed {}, master {}, kick {}, duckEnv {}, duckGain {};
        std::array<double, chunkFrames> hats {}, rim {}, snare {}, tom {}, zap {}, shaker {}, rumble {};
        std::array<double, chunkFrames> envA {}, envB {}, envC {}, envD {}; // a voice's envelopes, frame by frame
    } chunk;
    void hatsStretch(int from, int to, const LaneLevels& level) noexcept;
    template <class Math>
    void rumbleStretch(const Setup& b, int frames) noexcept;
    void zapStretch(const Setup& b, int from, int to, double level) noexcept;

    double sr = 44100.0;
    bool prepared = false;
    bool resting = true; // in the initial state since the last reset

    // Fixed coefficients.
    double masterSmooth = 0.0, clickHighPassCoef = 0.0, duckAttackSmooth = 0.0;
    double kickPitchDecay = 0.0, kickClickDecay = 0.0, boomSmooth = 0.0;
    double closedDecay = 0.0, openDecay = 0.0, chokeDecay = 0.0;
    double rimDecay1 = 0.0, rimDecay2 = 0.0, rimNoiseDecay = 0.0;
    double snarePitchDecay = 0.0, tomPitchDecay = 0.0, zapClickDecay = 0.0;
    double shakerAttackSmooth = 0.0, shakerDecay = 0.0;
    double spaceDampCoef = 0.0, spaceDampIn = 1.0, rumbleSmooth = 0.0; // spaceDampIn = 1 - spaceDampCoef

    // Shared.
    XorShift32 noise {};
    double previousWhite = 0.0, clickNoise = 0.0; // 2 kHz high-passed noise h
    double masterLevel = 0.0;

    struct Kick
    {
        double phase = 0.0, pitchEnv = 0.0, ampEnv = 0.0, clickEnv = 0.0, boomEnv = 0.0, boomAmount = 0.0;
        double attackPos = 1.0, fadeFrom = 0.0, gain = 0.0;
        double duckEnv = 0.0, duckTarget = 0.0, duckDecay = 0.0;
        bool duckAttack = false;
    } kick;

    // Six band-limited squares summed and divided by 6: the metallic source of the hats and the
    // zap. Away from its edges a square is exactly +1 or -1 and its phase cannot wrap, so each
    // square keeps the phase up to which that holds and works out its edges only near them.
    struct SquareCluster
    {
        std::array<double, 6> phases {}, dt {};
        std::array<double, 6> plainUntil {}, plainValue {}; // the phase the value holds up to, and it
        double plainSum = 0.0; // of plainValue
        std::array<double, 6> highFrom {}, highTo {}, lowFrom {}, lowTo {}; // the plain stretches
        void prepare(const std::array<double, 6>& hz, double sampleRate) noexcept;
        void reset(const std::array<double, 6>& initialPhases) noexcept;
        double next() noexcept;
        // The next n values into out: the same values as n calls of next.
        void render(double* out, int n) noexcept;
        struct Step
        {
            double phase, value;
        };
        Step edgeStep(std::size_t i, double p) noexcept;
    };

    struct Hats
    {
        SquareCluster cluster;
        double closedEnv = 0.0, openEnv = 0.0, closedGain = 0.0, openGain = 0.0;
        bool lastClosed = false;
        Biquad bandPass, highPass1, highPass2;
    } hats;

    struct Rim
    {
        double phase1 = 0.0, phase2 = 0.0, env1 = 0.0, env2 = 0.0, noiseEnv = 0.0, gain = 0.0;
    } rim;

    struct Snare
    {
        double phase = 0.0, pitchEnv = 0.0, toneEnv = 0.0, noiseEnv = 0.0, gain = 0.0;
        Biquad lowPass, highPass;
        double noiseDecay = 0.0, toneDecay = 0.0;
        double decayFor = 0.0;   // the snare-decay setting the two factors belong to
        bool decayValid = false; // false until computed for the current rate
    } snare;

    struct Tom
    {
        double phase = 0.0, pitchEnv = 0.0, ampEnv = 0.0, gain = 0.0, variant = 1.0;
    } tom;

    struct Zap
    {
        SquareCluster cluster;
        double mainEnv = 0.0, pingEnv = 0.0, clickEnv = 0.0, gain = 0.0;
        Biquad brightBandPass, brightHighPass, pingBandPass;
    } zap;

    struct Shaker
    {
        double decayEnv = 0.0, soundEnv = 0.0, gain = 0.0;
        Biquad bandPass, highPass;
    } shaker;

    struct Space
    {
        std::array<std::vector<double>, 4> lines;
        std::array<int, 4> lineLength {}; // of lines, set with them
        std::array<int, 4> positions {};
        std::array<double, 4> damp {};
        Biquad lowPass1, lowPass2, highPass;
        double amount = 0.0, peak = 0.0;
    } space;
};

// Knob-to-unit curves of the drum voices. Knobs run 0..1 and each curve clamps its knob where
// the voice needs it; times are the time constants of per-sample decays.

// A hit's gain from its velocity 0..1: 0.35 for the softest hit, 1 for the hardest.
inline double drumVelocityGain(double velocity) noexcept { return 0.35 + 0.65 * velocity; }
// How far negative energy (-1..0) thins the drums out, 0..1; a non-finite energy counts as 0.
inline double drumCalm(double energy) noexcept
{
    return std::isfinite(energy) ? std::clamp(-energy, 0.0, 1.0) : 0.0;
}
// The drum master level's target: the level knob lowered by calm, 0 while the drums are off.
inline double drumMasterTarget(bool on, double level, double calm) noexcept
{
    return on ? level * (1.0 - calm) : 0.0;
}
// The duck's depth D: the rest of the mix is scaled by 1 + D x the kick's duck envelope.
inline double drumDuckDepth(double duck, double calm) noexcept { return -0.85 * clamp01(duck) * (1.0 - calm); }

// Kick pitch: the key frequency when the kick follows the key (keyHz above 0), else 40 .. 65 Hz.
inline double kickFrequencyHz(double tune, double keyHz) noexcept
{
    return keyHz > 0.0 ? keyHz : 40.0 + 25.0 * clamp01(tune);
}
inline double kickDecaySeconds(double decay) noexcept { return 0.5 * std::pow(clamp01(decay), 1.3) + 0.08; }
// Share of the high-passed noise in the kick's attack.
inline double kickClickAmount(double click) noexcept { return std::min(2.0 * clamp01(click), 1.0); }
// Depth of the downward pitch sweep, a multiple of the kick's frequency at the sweep's start.
inline double kickSweepDepth(double click) noexcept { return (1.7 * clamp01(click) + 0.15) * 3.2; }
// Length of the attack ramp: 6 ms for a soft kick, 1 ms from click 0.5 on.
inline double kickAttackSeconds(double click) noexcept
{
    return std::max(1.0 - 2.0 * clamp01(click), 0.0) * 0.005 + 0.001;
}
inline double kickBoomSeconds(double boom) noexcept { return 0.9 * clamp01(boom) + 0.15; }
inline double kickBoomAmount(double boom) noexcept { return 0.85 * clamp01(boom); }
// The kick's saturation drive and the gain that brings it back to the level of click 0.5.
inline double kickDrive(double boom, double click) noexcept
{
    return 1.2 * clamp01(boom) + 1.8 * (clamp01(click) + 0.5);
}
inline double kickNormaliser(double click) noexcept { return std::tanh(1.8) / std::tanh(1.8 * (clamp01(click) + 0.5)); }
// Per-sample factor of the duck's recovery: it falls to 1/e over 0.9 of the hit's step.
inline double kickDuckDecay(double stepSamples) noexcept { return std::exp(-1.0 / std::max(0.9 * stepSamples, 1.0)); }

// Snare tone: 185 Hz at tune 0.5, three quarters of an octave either way.
inline double snareFrequencyHz(double tune) noexcept { return 185.0 * std::exp2(1.5 * (tune - 0.5)); }
inline double snareNoiseSeconds(double decay) noexcept { return 0.13 * std::exp2(3.0 * (decay - 0.5)); }
inline double snareToneSeconds(double decay) noexcept { return 0.05 * std::exp2(2.0 * (decay - 0.5)); }

// The rim's two tones: 500 and 1700 Hz at tune 0.5, three quarters of an octave either way.
struct RimTones
{
    double lowHz = 500.0, highHz = 1700.0;
};
inline RimTones rimTonesHz(double tune) noexcept
{
    const double r = std::exp2(1.5 * (tune - 0.5));
    return { 500.0 * r, 1700.0 * r };
}

// The tom's base pitch for a root frequency: folded by octaves into 87 .. 175 Hz.
double tomBaseHz(double rootHz) noexcept;
// The tom's tune as octaves off the base pitch, -1..1 (0 at tune 0.5).
inline double tomTuneOctaves(double tune) noexcept
{
    const double o = tune < 0.0 ? -1.0 : std::clamp(2.0 * (tune - 0.5), -1.0, 1.0);
    return std::isfinite(o) ? o : 0.0;
}
inline double tomFrequencyHz(double rootHz, double tune) noexcept
{
    return tomBaseHz(rootHz) * std::exp2(tomTuneOctaves(tune));
}
inline double tomDecaySeconds(double decay) noexcept { return 0.44 * std::pow(clamp01(decay), 1.5) + 0.06; }
// Soft hits (ghost notes) play a fifth up.
inline double tomPitchVariant(double velocity) noexcept { return velocity < 0.6 ? 1.5 : 1.0; }

// The zap's tone knob: longer, more ringing and brighter as it rises.
inline double zapMainSeconds(double tone) noexcept { return 0.95 * clamp01(tone) + 0.25; }
inline double zapPingSeconds(double tone) noexcept { return 0.17 * clamp01(tone) + 0.08; }
inline double zapPingWeight(double tone) noexcept { return 0.6 * clamp01(tone) + 0.25; }
inline double zapBrightWeight(double tone) noexcept { return 0.35 * clamp01(tone) + 0.75; }
} // namespace talvek::dsp
