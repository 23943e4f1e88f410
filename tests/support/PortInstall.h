#pragma once
// Ports on the device stand-in installed into a processor as the port manager installs them:
// opened first, swapped in under the port lock, what was there closed after the lock is let go.
// Message thread.

#include "processor/TalvekProcessor.h"
#include "support/FakeDeviceLayer.h"

#include <array>
#include <vector>

namespace talvek::test
{
// Opens the stand-in's device of that name, adding it when it is not plugged in.
inline std::unique_ptr<MidiOutPort> openFakeOutput(FakeDeviceLayer& fake, const juce::String& name)
{
    for (const auto& d : fake.outputs())
        if (d.name == name)
            return fake.openOutput(d.identifier);
    return fake.openOutput(fake.add({ name }));
}

// mainName empty: no main port. places per voice: -2 no port, -1 main, 0..3 extra.
inline void installPorts(TalvekProcessor& proc, FakeDeviceLayer& fake, const juce::String& mainName,
                         const std::vector<juce::String>& extras, std::array<int32_t, 4> places)
{
    std::unique_ptr<MidiOutPort> main = mainName.isEmpty() ? nullptr : openFakeOutput(fake, mainName);
    std::array<std::unique_ptr<MidiOutPort>, numExtraPorts> ex;
    std::array<juce::String, numExtraPorts> names;
    for (size_t k = 0; k < extras.size() && k < ex.size(); ++k)
    {
        ex[k] = openFakeOutput(fake, extras[k]);
        names[k] = extras[k];
    }
    const juce::SpinLock::ScopedLockType lock(proc.ports.portLock);
    std::swap(proc.ports.mainPort, main);
    proc.ports.mainPortOpenName = proc.ports.mainPort != nullptr ? mainName : juce::String();
    for (size_t k = 0; k < ex.size(); ++k)
    {
        std::swap(proc.ports.extraPorts[k], ex[k]);
        proc.ports.extraPortNames[k] = names[k];
        proc.ports.extraPresent[k] = proc.ports.extraPorts[k] != nullptr;
    }
    proc.ports.voicePortIndex = places;
    // main and ex now hold the ports swapped out; they close when this returns, after the lock.
}

inline void removePorts(TalvekProcessor& proc)
{
    std::unique_ptr<MidiOutPort> main;
    std::array<std::unique_ptr<MidiOutPort>, numExtraPorts> ex;
    const juce::SpinLock::ScopedLockType lock(proc.ports.portLock);
    std::swap(proc.ports.mainPort, main);
    proc.ports.mainPortOpenName = {};
    for (size_t k = 0; k < ex.size(); ++k)
    {
        std::swap(proc.ports.extraPorts[k], ex[k]);
        proc.ports.extraPresent[k] = false;
    }
}
} // namespace talvek::test
