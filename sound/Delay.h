#pragma once
// The tape-style stereo delay with its widener, and the hat echo that shares its timing.
// Both are driven one sample at a time by the synth's mix loop with already smoothed settings.
// prepare runs on the host thread (or, with an unchanged rate, in the audio thread's
// recovery); everything else is audio-thread only and never allocates.

#include "sound/Dsp.h"
#include "sound/FloatLine.h"

namespace talvek::dsp
{
// The smoothed delay settings of one sample.
struct DelaySettings
{
    double feedback = 0.0;     // may exceed 1 with tape age
    double timeSamples = 1.0;  // nominal delay in samples
    double age = 0.0;          // 0..1: wow, flutter and tape saturation
    double ping = 0.0;         // 0 or 1 (smoothed in between): ping-pong
    double freeze = 0.0;       // 0 or 1 (smoothed in between): hold the loop
};

class TapeDelay
{
public:
    struct Frame
    {
        double input = 0.0;        // the input after the freeze mute (the reverb hears it)
        double left = 0.0;         // the channels' outputs before the widener
        double right = 0.0;
        double stereoLeft = 0.0;   // what the mix adds
        double stereoRight = 0.0;
        double delaySamples = 1.0; // the modulated delay read this sample (the hat echo reads it too)
    };

    // Lines of floor(4.1 sr) + 4 samples, the widener of floor(0.017 sr) + 1; clears
    // everything and sets the low-cut to 220 Hz and the tone to toneHz.
    void prepare(double sampleRate, double toneHz = 11314.0);
    // Clears the lines, the widener and the filter states (non-finite recovery).
    void reset() noexcept;
    bool isPrepared() const noexcept { return !left.empty(); }

    // Designs both channels' filters at once (first settings after prepare).
    void setFilters(double toneHz, double lowCutHz) noexcept;
    // Every 32nd call: redesigns a filter whose smoothed frequency is still more than 0.5 Hz
    // from its target, at the smoothed frequency.
    void trackFilters(double toneHz, double toneTargetHz, double lowCutHz, double lowCutTargetHz) noexcept;

    // One sample: rawInput is the summed send before the freeze mute.
    Frame process(double rawInput, const DelaySettings& s) noexcept;

    int lineLength() const noexcept { return left.size(); }

private:
    void advance() noexcept
    {
        writeIndex = left.next(writeIndex);
        widenerIndex = widener.next(widenerIndex);
    }

    double sr = 44100.0;
    FloatLine left, right, widener;
    int writeIndex = 0, widenerIndex = 0;
    double wowPhase = 0.0, flutterPhase = 0.0; // 0..1
    Biquad lowCut[2], tone[2];
    unsigned filterCounter = 0;
};

// Echo of the drums' hat send: the delay's time, its own line, a 1.5 kHz .. 9 kHz band and a
// widener of its own. Skips its filters while nothing is sent and the line has died away.
class HatEcho
{
public:
    struct Frame
    {
        double input = 0.0; // send x 4 x (1 - freeze)
        double echo = 0.0;  // the filtered read (he)
        double stereoLeft = 0.0;
        double stereoRight = 0.0;
    };

    // Line and widener of the same lengths as the delay's; clears them and designs the band.
    void prepare(double sampleRate);
    void reset() noexcept;

    // hasSend: the drums rendered this block; send: their hat send this sample;
    // delaySamples: the delay's modulated read; feedback: the smoothed delay feedback.
    Frame process(bool hasSend, double send, double delaySamples, double feedback, double freeze) noexcept;

    bool isSilent() const noexcept { return quietSamples >= silentAfter; }

private:
    FloatLine line, widener;
    int writeIndex = 0, widenerIndex = 0;
    Biquad highPass, lowPass;
    int quietSamples = 0; // samples in a row with everything below 1e-7
    int silentAfter = 1;  // a whole pass through both lines
};

// Knob-to-unit curves of the delay (knobs 0..1).

// Delay time in samples for delay index dly (1/8 .. 1 bar), tempo bpm and sample rate sr:
// at most 3.9 s, tempos below 20 bpm count as 20.
double delayTimeSamples(int dly, double bpm, double sampleRate) noexcept;
// The feedback knob with the tape age's lift: x 0.95 new, x 1.15 fully aged (may exceed 1).
inline double delayFeedbackWithAge(double fb, double age) noexcept { return fb * (0.95 + 0.2 * clamp01(age)); }
// The low-cut knob: 220 Hz to 3520 Hz.
inline double delayLowCutHz(double low) noexcept { return 220.0 * std::exp2(4.0 * clamp01(low)); }
// The echo tone knob as the low-pass frequency: 500 Hz to 11314 Hz.
inline double delayToneHz(double tone) noexcept { return 500.0 * std::exp2(4.5 * tone); }
// Drive of the tape saturation for the age 0..1: tanh(k v) / k with k from 1 to 4.
inline double tapeSaturationDrive(double age) noexcept { return 1.0 + 3.0 * age; }
} // namespace talvek::dsp
