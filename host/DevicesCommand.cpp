// talvek-host devices: the machine's MIDI devices as the processor's device layer lists them.
#include "host/Commands.h"
#include "host/DeviceList.h"

#include "midi/DeviceLayer.h"
#include "midi/LaunchpadPortName.h"

#include <iostream>

#if defined(__linux__)
#include <alsa/asoundlib.h>
#endif

namespace
{
#if defined(__linux__)
// ALSA's library reports a machine without a sequencer on standard error itself; for this
// command that machine simply has no devices.
void quiet(const char*, int, const char*, int, const char*, ...) {}
#endif
} // namespace

juce::String deviceList(talvek::DeviceLayer& layer)
{
    juce::String text;
    for (auto [kind, list] : { std::pair { "out", layer.outputs() }, std::pair { "in", layer.inputs() } })
        for (const auto& d : list)
        {
            text << kind << "\t" << d.identifier << "\t" << d.name;
            if (talvek::isLaunchpadPort(d.name))
                text << "\tlaunchpad";
            text << "\n";
        }
    return text;
}

int devicesCommand(const Args&)
{
#if defined(__linux__)
    snd_lib_error_set_handler(quiet);
#endif
    std::cout << deviceList(talvek::deviceLayer());
#if defined(__linux__)
    snd_lib_error_set_handler(nullptr);
#endif
    return 0;
}
