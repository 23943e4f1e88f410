#pragma once
// Measurements on rendered buffers for the sound tests: RMS in a window, the magnitude of one
// frequency (Hann-windowed Goertzel) and a fine peak search.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace talvek::test
{
inline double rms(const std::vector<float>& x, size_t begin, size_t end)
{
    double s = 0.0;
    for (size_t i = begin; i < end; ++i)
        s += static_cast<double>(x[i]) * x[i];
    return end > begin ? std::sqrt(s / static_cast<double>(end - begin)) : 0.0;
}

inline double peakAbs(const std::vector<float>& x, size_t begin, size_t end)
{
    double p = 0.0;
    for (size_t i = begin; i < end; ++i)
        p = std::max(p, std::abs(static_cast<double>(x[i])));
    return p;
}

// Amplitude of the component at freq Hz in x[begin, end) (Hann window, so a pure sine of
// amplitude A reads about A).
inline double magnitudeAt(const std::vector<float>& x, size_t begin, size_t end, double freq,
                          double sampleRate)
{
    const double pi = 3.14159265358979323846;
    const size_t n = end - begin;
    double re = 0.0, im = 0.0, wsum = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        const double w = 0.5 - 0.5 * std::cos(2.0 * pi * static_cast<double>(i) / static_cast<double>(n));
        const double ph = 2.0 * pi * freq * static_cast<double>(i) / sampleRate;
        re += w * x[begin + i] * std::cos(ph);
        im -= w * x[begin + i] * std::sin(ph);
        wsum += w;
    }
    return 2.0 * std::sqrt(re * re + im * im) / wsum;
}

// The frequency of the strongest component between lo and hi Hz, searched in steps of `step` Hz.
inline double peakFrequency(const std::vector<float>& x, size_t begin, size_t end, double lo,
                            double hi, double step, double sampleRate)
{
    auto scan = [&](double from, double to, double by) {
        double best = from, bestMag = -1.0;
        for (double f = from; f <= to; f += by)
        {
            const double m = magnitudeAt(x, begin, end, f, sampleRate);
            if (m > bestMag)
            {
                bestMag = m;
                best = f;
            }
        }
        return best;
    };
    // Coarse steps a fraction of the window's main lobe wide, then the fine search around them.
    const double lobe = sampleRate / static_cast<double>(end - begin);
    const double coarse = std::max(step, 0.5 * lobe);
    const double c = scan(lo, hi, coarse);
    return scan(std::max(lo, c - coarse), std::min(hi, c + coarse), step);
}

// Times (in samples, fractional) of the upward zero crossings in x[begin, end).
inline std::vector<double> upwardCrossings(const std::vector<float>& x, size_t begin, size_t end)
{
    std::vector<double> t;
    for (size_t i = begin + 1; i < end; ++i)
        if (x[i - 1] < 0.0f && x[i] >= 0.0f)
            t.push_back(static_cast<double>(i - 1) + x[i - 1] / (x[i - 1] - x[i]));
    return t;
}
} // namespace talvek::test
