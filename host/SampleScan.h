#pragma once
// Counts the output samples a host must never receive: non-finite and subnormal values, and
// values above full scale.

#include <juce_audio_basics/juce_audio_basics.h>

#include <bit>
#include <cmath>
#include <cstdint>

struct SampleScan
{
    juce::int64 nonFinite = 0, subnormal = 0, overFullScale = 0;
    float peak = 0.0f;
    // Where the first bad sample was seen: scanned samples before it, and its channel.
    juce::int64 scanned = 0, firstBadAt = -1;
    int firstBadChannel = -1;

    // Read from the bits: under denormals-are-zero a subnormal would compare equal to 0.
    static bool isSubnormal(float x)
    {
        const auto bits = std::bit_cast<std::uint32_t>(x);
        return (bits & 0x7f800000u) == 0 && (bits & 0x007fffffu) != 0;
    }

    // Scans n samples of every channel; true when this block was clean of non-finite and
    // subnormal values.
    bool scan(const juce::AudioBuffer<float>& buffer, int n)
    {
        bool clean = true;
        for (int c = 0; c < buffer.getNumChannels(); ++c)
        {
            const float* x = buffer.getReadPointer(c);
            for (int i = 0; i < n; ++i)
            {
                const float v = x[i];
                const bool bad = !std::isfinite(v) || isSubnormal(v);
                if (!std::isfinite(v))
                    ++nonFinite;
                else
                {
                    if (isSubnormal(v))
                        ++subnormal;
                    const float a = std::abs(v);
                    peak = std::max(peak, a);
                    if (a > 1.0f)
                        ++overFullScale;
                }
                if (bad && firstBadAt < 0)
                {
                    firstBadAt = scanned + i;
                    firstBadChannel = c;
                }
                clean = clean && !bad;
            }
        }
        scanned += n;
        return clean;
    }

    bool finiteAndNormal() const { return nonFinite == 0 && subnormal == 0; }
};
