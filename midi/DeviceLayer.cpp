#include "midi/DeviceLayer.h"

#include "midi/SystemDeviceLayer.h"

#include <atomic>

namespace talvek
{
namespace
{
std::atomic<DeviceLayer*> installed { nullptr };

DeviceLayer& systemLayer() noexcept
{
    // Making it touches no device: JUCE's MIDI system is first reached by a listing or an open.
    static SystemDeviceLayer layer;
    return layer;
}
} // namespace

DeviceLayer& deviceLayer() noexcept
{
    if (auto* layer = installed.load(std::memory_order_acquire))
        return *layer;
    return systemLayer();
}

ScopedDeviceLayer::ScopedDeviceLayer(DeviceLayer& layer) noexcept
    : previous(installed.exchange(&layer, std::memory_order_acq_rel))
{
}

ScopedDeviceLayer::~ScopedDeviceLayer()
{
    installed.store(previous, std::memory_order_release);
}
} // namespace talvek
