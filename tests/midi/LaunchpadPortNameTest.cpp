// Which port of the Launchpad is its main one, by name, as ALSA and other systems name them.
#include "midi/LaunchpadPortName.h"

#include <gtest/gtest.h>

TEST(LaunchpadPortName, TheMainPortAndNeverTheDawOrDinPort)
{
    struct Case
    {
        const char* name;
        bool launchpad;
    };
    const Case cases[] = {
        // ALSA's sequencer port names, as JUCE lists them.
        { "Launchpad Pro MK3 LPProMK3 MIDI", true },
        { "Launchpad Pro MK3 LPProMK3 DIN", false },
        { "Launchpad Pro MK3 LPProMK3 DAW", false },
        // Other systems' names; the numbered ports are the DAW and DIN ports.
        { "LPProMK3 MIDI", true },
        { "lpPROmk3 midi", true },
        { "MIDIIN2 (LPProMK3 MIDI)", false },
        { "MIDIOUT2 (LPProMK3 MIDI)", false },
        { "midiin3 (LPProMK3 MIDI)", false },
        { "Launchpad Pro", true },
        { "LAUNCHPAD PRO MK3", true },
        { "Launchpad Pro MK3 DAW", false },
        { "Launchpad Pro MK3 din", false },
        // Not a Launchpad Pro.
        { "Launchpad X LPX MIDI", false },
        { "Midi Through Port-0", false },
        { "", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(talvek::isLaunchpadPort(c.name), c.launchpad) << '"' << c.name << '"';
}
