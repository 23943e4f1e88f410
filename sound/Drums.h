#pragma once
// The eight synthesised drum voices (kick, closed hat, open hat, rim, snare, tom, zap, shaker)
// and the rumble space fed by the kick. Once per block the drum section turns the queued hits
// into five per-sample channels: left, right, a ducking gain for the rest of the mix, the
// effects send and the hat-echo send. prepare on the host thread; render on the audio thread,
// never allocating.

#include "engine/BeatTypes.h"
#include "sound/Dsp.h"

#include <array>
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

    // Forgets the cached snare decay factors, so that the next block computes them afresh (also
    // for a snare decay of exactly 0, and for a new sample rate).
    void invalidateSnareDecay() noexcept { snare.decayValid = false; }

    double getSampleRate() const noexcept { return sr; }

private:
    struct Setup; // per-block values from the settings

    void applyHit(const mod::BeatTrigger& hit) noexcept;
    void computeSnareDecay(double snareDecay) noexcept;
    bool statesFinite() const noexcept;
    bool isQuiet() const noexcept; // every envelope and the space's tail below the idle levels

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
    double spaceDampCoef = 0.0, rumbleSmooth = 0.0;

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

    struct Hats
    {
        std::array<double, 6> phases {};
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
        std::array<double, 6> phases {};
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
        std::array<int, 4> positions {};
        std::array<double, 4> damp {};
        Biquad lowPass1, lowPass2, highPass;
        double amount = 0.0, peak = 0.0;
    } space;
};

// The tom's base pitch for a root frequency: folded by octaves into 87 .. 175 Hz.
double tomBaseHz(double rootHz) noexcept;
} // namespace talvek::dsp
