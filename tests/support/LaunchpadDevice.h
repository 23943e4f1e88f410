#pragma once
// The Launchpad as the tests plug it into the stand-in device layer: the name of its main port,
// and the processor's switch for the surface.

#include "processor/TalvekProcessor.h"

namespace talvek::test
{
inline const juce::String launchpadMainPort = "Launchpad Pro MK3 LPProMK3 MIDI";

inline void setLaunchpadSwitch(TalvekProcessor& p, bool on)
{
    p.parameters.getParameter("launchpad")->setValueNotifyingHost(on ? 1.0f : 0.0f);
}
} // namespace talvek::test
