#include "processor/HostPosition.h"

#include <cmath>

namespace talvek
{
HostPosition hostPosition(const juce::AudioPlayHead::PositionInfo& info, double sampleRate) noexcept
{
    HostPosition h;
    const auto bpm = info.getBpm();
    if (!bpm.hasValue() || !std::isfinite(*bpm) || *bpm <= 0.0)
        return h;
    h.sync = true;
    h.bpm = *bpm;
    h.playing = info.getIsPlaying();
    if (const auto ppq = info.getPpqPosition(); ppq.hasValue() && std::isfinite(*ppq))
        h.ppq = *ppq;
    else if (const auto samples = info.getTimeInSamples(); samples.hasValue() && sampleRate > 0.0)
        h.ppq = double(*samples) / sampleRate * h.bpm / 60.0;
    else
        return h;
    h.hasPosition = true;
    return h;
}
} // namespace talvek
