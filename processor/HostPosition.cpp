/*
 * Reduces a play head report to tempo, playing flag and quarter-note position, returning as soon
 * as a needed piece is missing so that the remaining fields keep their defaults.
 */
#include "processor/HostPosition.h"

#include <cmath>

namespace talvek
{
HostPosition hostPosition(const juce::AudioPlayHead::PositionInfo& info, double sampleRate,
                          bool flagWithoutTempo) noexcept
{
    HostPosition h;
    h.playing = info.getIsPlaying();
    const auto ppq = info.getPpqPosition();
    const bool givesPpq = ppq.hasValue() && std::isfinite(*ppq);
    const auto samples = info.getTimeInSamples();
    const auto bpm = info.getBpm();
    if (!bpm.hasValue() || !std::isfinite(*bpm) || *bpm <= 0.0)
    {
        h.transport = flagWithoutTempo && (givesPpq || samples.hasValue());
        return h;
    }
    h.sync = true;
    h.transport = true;
    h.bpm = *bpm;
    // The host's own quarter notes win over the sample time. At 48000 Hz and 120 bpm, sample 96000
    // is 2 seconds in, which gives 4.0.
    if (givesPpq)
        h.ppq = *ppq;
    else if (samples.hasValue() && sampleRate > 0.0)
        h.ppq = double(*samples) / sampleRate * h.bpm / 60.0;
    else
        return h;
    h.hasPosition = true;
    return h;
}
} // namespace talvek
