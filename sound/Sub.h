#pragma once
// The sub bass: four monophonic slots, each a sine with a quarter-level second harmonic or a
// filtered, shaped saw, followed by a shared tone stage that adds drive and upper harmonics to
// the sine sum. Audio thread only.

#include "sound/Dsp.h"

#include <cmath>
#include <cstdint>

namespace talvek::dsp
{
class Sub
{
public:
    static constexpr int numSlots = 4;

    struct Slot
    {
        bool active = false;
        bool saw = false;
        int64_t start = 0;
        int64_t length = 0;   // samples before the release
        double phase = 0.0;     // the saw's, in cycles
        double increment = 0.0; // cycles per sample
        // sin and cos of the oscillator's phase, turned on by one sample's step (turnCos,
        // turnSin) and set again from the phase every resyncPeriod samples, so that rounding
        // never builds up.
        double sine = 0.0, cosine = 1.0;
        double turnCos = 1.0, turnSin = 0.0;
        double releaseLevel = -1.0; // -1 until the release begins
        double env = 1.0, envDecay = 1.0;
        double filterEnv = 1.0, filterEnvDecay = 1.0;
        SvfLowPass filter {};
    };

    Slot slots[numSlots] {};
    double toneTarget = 0.0;   // 0..1, from the sound settings
    double tone = 0.0;         // smoothed (50 ms)
    double toneLowpass = 0.0;
    double toneCoef = 0.0, toneCoefFor = -1.0; // the tone low-pass step and the tone it is for
    double toneShapeGain = 1.0;                 // 0.6 / tanh(0.6 k)
    double sampleRate = 44100.0;
    double releaseFactor = 0.0, toneSmoothing = 0.0;
    int64_t attackSamples = 220; // 5 ms

    // Host thread before playback: silences every slot.
    void prepare(double sampleRate) noexcept;

    // Starts a note in the first free slot (else the one that started first) at sample `time`,
    // lasting `lengthSamples` before its 30 ms release. decaySeconds <= 0 holds the level for the
    // whole length (the Pedal style); filterSeconds is the saw's filter envelope time.
    void start(int64_t time, int64_t lengthSamples, double frequencyHz, double decaySeconds,
               double filterSeconds, bool saw) noexcept;

    // The sub signal at sample t, before the sub level. With no slot active, the tone stage's
    // low-pass at 0 and the tone settled, the result is 0 and nothing moves: that is checked
    // inline, before any work.
    double render(int64_t t) noexcept
    {
        if (rests())
            return 0.0;
        return renderSounding(t);
    }

    // The sub signal of samples from..from + n - 1 into out, the same values as n calls of
    // render. Only start wakes a resting sub, so once it rests with the tone settled the rest is 0.
    void render(int64_t from, int n, double* out) noexcept;
    // One step of the tone's 50 ms glide towards toneTarget (every rendered sample takes one;
    // nothing once it is there).
    void glideTone() noexcept
    {
        if (tone != toneTarget)
        {
            tone += (toneTarget - tone) * toneSmoothing;
            // The glide's tail below 1e-9 would go on for seconds of steps nobody hears (and keep
            // the sub from resting): it ends here.
            if (std::abs(toneTarget - tone) < 1e-9)
                tone = toneTarget;
        }
    }

    void clear() noexcept;
    int activeCount() const noexcept;

    static constexpr int64_t resyncPeriod = 1024; // a power of two

private:
    bool rests() const noexcept { return resting && tone == toneTarget; }
    double renderSounding(int64_t t) noexcept;
    double soundingSample(int64_t t) noexcept;
    double sawSample(Slot& s, double a) noexcept;
    void resync(Slot& s, int64_t d) noexcept;

    unsigned activeMask = 0; // bit i: slots[i].active
    bool resting = true;     // no slot active and the tone low-pass at 0
};

// Curves of the sub's tone knob (0..1).

// Drive into the tone stage's saturation: 1 to 9.
inline double subToneDrive(double tone) noexcept { return 1.0 + 8.0 * tone; }
// The tone stage's low-pass: 300 Hz to 2.8 kHz.
inline double subToneLowpassHz(double tone) noexcept { return 2500.0 * tone + 300.0; }
// The saw's cutoff: 70 Hz to 1120 Hz by the tone, opened by up to 3.5 octaves more by its
// filter envelope (1 at the note's start).
inline double subSawCutoffHz(double tone, double filterEnv) noexcept
{
    return 70.0 * std::exp2(4.0 * tone) * std::exp2(3.5 * filterEnv);
}
} // namespace talvek::dsp
