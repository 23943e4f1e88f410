// The port manager's share of the timer: it counts ticks to the next scan, lists the inputs one
// tick before it and hands the scan the port settings as they are now. A setter or a state load
// sets the countdown to 60 from any thread, so it is read and written as an atomic.

#include "processor/TalvekProcessor.h"

#include <algorithm>
#include <atomic>

void TalvekProcessor::clockPortTick()
{
    if (!isStandalone || !portManagerEnabled)
        return;
    std::atomic_ref<juce::int32> countdown(portReopenCountdown);
    juce::int32 c = countdown.load();
    auto& layer = talvek::deviceLayer();
    if (c == 59)
        portManager.listInputs(layer);
    // A setter that moved the countdown meanwhile keeps its value: the next tick scans again.
    if (c <= 58)
    {
        countdown.compare_exchange_strong(c, c + 1);
        return;
    }
    countdown.compare_exchange_strong(c, 0);

    talvek::PortScanInput in;
    in.clockPort = getClockPort();
    in.voicePorts = getVoicePortNames();
    in.portNotes = talvek::load(cache.portNotes) >= 0.5f;
    const int clockMode = std::clamp(int(talvek::load(cache.clockMode)), 0, 3);
    in.clockNeedsPort = clockMode >= 2; // clock out, or clock in passed through
    portManager.scan(layer, std::move(in));
}
