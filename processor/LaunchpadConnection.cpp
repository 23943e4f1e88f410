#include "processor/LaunchpadConnection.h"

#include "midi/LaunchpadPortName.h"

#include <algorithm>

namespace talvek
{
namespace
{
// Half a second of ticks with the switch off before the ports go: a quick off and on again
// (a host automating the switch, a preset load) keeps the device as it is.
constexpr int offTicksBeforeClose = 30;
// Once a second at 60 ticks a second.
constexpr int ticksPerScan = 60;

const MidiPortInfo* firstLaunchpad(const std::vector<MidiPortInfo>& ports)
{
    const auto it = std::find_if(ports.begin(), ports.end(), [](const MidiPortInfo& p) { return isLaunchpadPort(p.name); });
    return it == ports.end() ? nullptr : &*it;
}

bool listed(const std::vector<MidiPortInfo>& ports, const juce::String& identifier)
{
    return std::any_of(ports.begin(), ports.end(), [&](const MidiPortInfo& p) { return p.identifier == identifier; });
}
} // namespace

// The direct input's messages, on the layer's input thread, into the ring: never waits, and a
// message that finds the ring full is dropped.
class LaunchpadConnection::LpInCallback final : public juce::MidiInputCallback
{
public:
    explicit LpInCallback(lp::LaunchpadInputRing& r) noexcept : ring(r) {}

    void handleIncomingMidiMessage(juce::MidiInput*, const juce::MidiMessage& message) override
    {
        ring.push(message.getRawData(), message.getRawDataSize());
    }

private:
    lp::LaunchpadInputRing& ring;
};

LaunchpadConnection::LaunchpadConnection(std::atomic<TalvekProcessor*>& o, TalvekProcessor* s, std::atomic<bool>& reinit) noexcept
    : owner(o), self(s), lpReinit(reinit)
{
}

LaunchpadConnection::~LaunchpadConnection()
{
    closePorts();
    // An owner that never opened a port must not leave the slot pointing at a freed instance.
    giveUpOwnership();
}

bool LaunchpadConnection::ownsOrTakes() noexcept
{
    TalvekProcessor* expected = nullptr;
    return owner.load() == self || owner.compare_exchange_strong(expected, self);
}

void LaunchpadConnection::giveUpOwnership() noexcept
{
    TalvekProcessor* expected = self;
    owner.compare_exchange_strong(expected, nullptr);
}

void LaunchpadConnection::tick(bool switchOn)
{
    if (switchOn && ownsOrTakes())
    {
        offTicks = 0;
        if (scanCountdown++ >= ticksPerScan - 1)
        {
            scanCountdown = 0;
            scan();
        }
        return;
    }

    const int t = offTicks;
    offTicks = std::min(offTicks + 1, offTicksBeforeClose); // counts no further than it needs
    scanCountdown = ticksPerScan;
    if (t < offTicksBeforeClose)
        return;
    if (lpOutOpen.load() || lpInOpen.load())
        closePorts();
    else
        giveUpOwnership(); // an owner without ports would otherwise keep the device from the others
}

void LaunchpadConnection::scan()
{
    auto& layer = deviceLayer();
    const auto outs = layer.outputs();
    if (lpOut != nullptr && !(listed(outs, lpOut->info().identifier) && lpOut->alive()))
    {
        closePorts();
        // The close gave the device up; open nothing more unless it is ours again.
        if (!ownsOrTakes())
            return;
    }

    if (lpOut == nullptr)
    {
        // Only the first Launchpad listed is tried; a failed open is tried again next scan.
        const auto* port = firstLaunchpad(outs);
        if (port == nullptr)
            return;
        auto opened = layer.openOutput(port->identifier);
        if (opened == nullptr)
            return;
        {
            const juce::SpinLock::ScopedLockType lock(lpOutLock);
            lpOut = std::move(opened);
            lpOutOpen = true;
        }
        lpReinit = true;
    }

    if (lpIn != nullptr)
        return;
    const auto ins = layer.inputs();
    const auto* port = firstLaunchpad(ins);
    if (port == nullptr)
        return;
    auto callback = std::make_unique<LpInCallback>(ring);
    auto opened = layer.openInput(port->identifier, *callback);
    if (opened == nullptr)
        return;
    lpInCallback = std::move(callback);
    lpIn = std::move(opened);
    lpIn->start();
    lpInOpen = true;
}

void LaunchpadConnection::closePorts()
{
    {
        const juce::SpinLock::ScopedLockType lock(lpOutLock);
        if (lpOut != nullptr && beforeClose)
            beforeClose(*lpOut);
        lpOut.reset();
        lpOutOpen = false;
    }
    if (lpIn != nullptr)
        lpIn->stop();
    lpIn.reset();
    lpInCallback.reset();
    lpInOpen = false;
    giveUpOwnership();
}
} // namespace talvek
