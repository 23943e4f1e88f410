#pragma once
// A float ring buffer for the effects' delay lines: sized once on the host thread, then read
// with linear interpolation and written one sample at a time on the audio thread.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace talvek::dsp
{
class FloatLine
{
public:
    // Sizes the line to n samples (at least 1) and clears it. Allocates only when the size
    // changes, so calling it again with the same size is safe on the audio thread.
    void setSize(std::size_t n)
    {
        n = std::max<std::size_t>(n, 1);
        if (buffer.size() != n)
            buffer.assign(n, 0.0f);
        else
            clear();
    }

    void clear() noexcept { std::fill(buffer.begin(), buffer.end(), 0.0f); }
    bool empty() const noexcept { return buffer.empty(); }
    int size() const noexcept { return static_cast<int>(buffer.size()); }
    const float* data() const noexcept { return buffer.data(); }

    float get(int index) const noexcept { return buffer[static_cast<std::size_t>(index)]; }
    void set(int index, double v) noexcept { buffer[static_cast<std::size_t>(index)] = static_cast<float>(v); }

    // The value delaySamples (1 .. size - 1, fractional) behind writeIndex, linear between the
    // two neighbouring samples.
    double readBehind(int writeIndex, double delaySamples) const noexcept
    {
        const int n = size();
        double pos = static_cast<double>(writeIndex) - delaySamples;
        if (pos < 0.0)
            pos += n;
        int i0 = static_cast<int>(pos);
        const double frac = pos - i0;
        if (i0 >= n)
            i0 -= n;
        const int i1 = i0 + 1 < n ? i0 + 1 : 0;
        const double a = buffer[static_cast<std::size_t>(i0)];
        const double b = buffer[static_cast<std::size_t>(i1)];
        return a + (b - a) * frac;
    }

    // Index after i, wrapped.
    int next(int i) const noexcept { return i + 1 < size() ? i + 1 : 0; }

private:
    std::vector<float> buffer;
};
} // namespace talvek::dsp
