#pragma once
// The two band meters of the page: the level below about 150 Hz and above about 2 kHz of the
// final output, as RMS values smoothed over 60 ms. Audio thread, once per block; the caller
// publishes low() and high() to the message thread.

namespace talvek::dsp
{
class BandMeters
{
public:
    void prepare(double sampleRate) noexcept;
    void reset() noexcept;

    // Measures one block; right may be null (mono output: the left channel alone).
    void process(const float* left, const float* right, int numFrames) noexcept;

    float low() const noexcept;
    float high() const noexcept;

private:
    double sr = 44100.0;
    double lowCoef = 0.0, highCoef = 0.0; // one-pole low-pass steps at 150 Hz and 2000 Hz
    double lowState = 0.0, highState = 0.0;
    double lowMeanSquare = 0.0, highMeanSquare = 0.0;
};
} // namespace talvek::dsp
