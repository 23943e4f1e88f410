// talvek-host compare: the null test of two renders. What is left when the second is taken from
// the first, as its peak and RMS in dB below the first file's peak, and the first frame that
// differs: how a change meant to be inaudible (a cheaper curve, a float path) is judged.
#include "host/Commands.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <iostream>
#include <memory>

namespace
{
struct Render
{
    juce::AudioBuffer<float> samples;
    double rate = 0.0;
};

// The whole file, or a message saying why not.
std::optional<Render> readRender(const juce::File& file, juce::String& why)
{
    auto stream = file.isDirectory() ? nullptr : file.createInputStream();
    if (stream == nullptr)
    {
        why = "cannot be read";
        return std::nullopt;
    }
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader(wav.createReaderFor(stream.release(), true));
    if (reader == nullptr)
    {
        why = "is no WAV file";
        return std::nullopt;
    }
    if (reader->numChannels < 1 || reader->numChannels > 64 || reader->lengthInSamples > (juce::int64(1) << 31) - 1)
    {
        why = "has a shape this command does not read";
        return std::nullopt;
    }
    Render r;
    r.rate = reader->sampleRate;
    r.samples.setSize(int(reader->numChannels), int(reader->lengthInSamples));
    reader->read(&r.samples, 0, int(reader->lengthInSamples), 0, true, true);
    return r;
}

juce::String decibels(double ratio)
{
    return ratio > 0.0 ? juce::String(20.0 * std::log10(ratio), 1) + " dB" : juce::String("-inf dB");
}
} // namespace

int compareCommand(const Args& args)
{
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    std::optional<Render> renders[2];
    for (int i = 0; i < 2; ++i)
    {
        juce::String why;
        const auto file = cwd.getChildFile(args.words[1 + i]);
        renders[i] = readRender(file, why);
        if (!renders[i])
        {
            std::cerr << "talvek-host: " << file.getFullPathName() << " " << why << "\n";
            return 2;
        }
    }
    const auto& a = renders[0]->samples;
    const auto& b = renders[1]->samples;
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples()
        || renders[0]->rate != renders[1]->rate)
    {
        std::cerr << "talvek-host: the renders differ in shape (" << a.getNumChannels() << " x "
                  << a.getNumSamples() << " at " << renders[0]->rate << " Hz, " << b.getNumChannels() << " x "
                  << b.getNumSamples() << " at " << renders[1]->rate << " Hz)\n";
        return 2;
    }

    double peak = 0.0, residualPeak = 0.0, residualSquares = 0.0;
    juce::int64 firstDifference = -1;
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
        {
            const double x = a.getSample(c, i), d = x - double(b.getSample(c, i));
            peak = std::max(peak, std::abs(x));
            residualPeak = std::max(residualPeak, std::abs(d));
            residualSquares += d * d;
            // A NaN on one side only is a difference too.
            if ((d != 0.0 || std::isnan(d)) && (firstDifference < 0 || i < firstDifference))
                firstDifference = i;
        }
    const double values = double(a.getNumChannels()) * a.getNumSamples();
    const double rms = values > 0.0 ? std::sqrt(residualSquares / values) : 0.0;
    const double reference = peak > 0.0 ? peak : 1.0; // a silent first file: relative to full scale
    const double residualDb = residualPeak > 0.0 ? 20.0 * std::log10(residualPeak / reference) : -HUGE_VAL;

    if (firstDifference < 0)
        std::cout << "identical\n";
    else
        std::cout << "residual peak " << decibels(residualPeak / reference) << ", rms " << decibels(rms / reference)
                  << " (relative to the first file's peak, " << decibels(peak) << "FS); first difference at frame "
                  << firstDifference << "\n";
    if (args.has("max-db"))
    {
        const double limit = args.get("max-db").getDoubleValue();
        if (std::isnan(residualDb) || residualDb > limit)
        {
            std::cerr << "talvek-host: the residual is above " << limit << " dB\n";
            return 1;
        }
    }
    return 0;
}
