#pragma once
// The devices command's text: a line per output, then per input device, "out" or "in", the
// identifier and the name, tab-separated, and "launchpad" after a Launchpad's main port.

#include <juce_core/juce_core.h>

namespace talvek { class DeviceLayer; }

juce::String deviceList(talvek::DeviceLayer& layer);
