#pragma once
// Measurements on rendered buffers for the sound tests: RMS in a window, the magnitude of one
// frequency (Hann-windowed Goertzel) and a fine peak search.

#include <algorithm>
#include <cmath>
#include <complex>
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

// Magnitudes of the Hann-windowed spectrum of x[begin, begin + n), n a power of two: bin i is
// i x sampleRate / n Hz, scaled like magnitudeAt (a pure sine of amplitude A reads about A).
inline std::vector<double> magnitudeSpectrum(const std::vector<float>& x, size_t begin, size_t n)
{
    const double pi = 3.14159265358979323846;
    std::vector<std::complex<double>> a(n);
    double wsum = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        const double w = 0.5 - 0.5 * std::cos(2.0 * pi * static_cast<double>(i) / static_cast<double>(n));
        a[i] = w * static_cast<double>(x[begin + i]);
        wsum += w;
    }
    for (size_t i = 1, j = 0; i < n; ++i) // bit-reversed order, then iterative radix-2
    {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1)
    {
        const std::complex<double> step = std::polar(1.0, -2.0 * pi / static_cast<double>(len));
        for (size_t i = 0; i < n; i += len)
        {
            std::complex<double> w(1.0);
            for (size_t k = 0; k < len / 2; ++k, w *= step)
            {
                const auto u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
    std::vector<double> m(n / 2);
    for (size_t i = 0; i < n / 2; ++i)
        m[i] = 2.0 * std::abs(a[i]) / wsum;
    return m;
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
