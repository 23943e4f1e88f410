#pragma once
// The probe's Launchpad scene: the surface played through the host's MIDI input (no direct
// port), every pad and every button pressed and let go in turn, the shift held at times, and the
// switch going off and on again so that what the surface holds is let go on the audio thread.
// tests/support/AllocProbeScenes.h lists it among its own.

#include "support/AllocProbeScenes.h"

#include <vector>

namespace talvek::test
{
inline std::vector<Scene> launchpadProbeScenes()
{
    std::vector<Scene> s;
    s.push_back({ "Launchpad through the host", 4.0,
                  [](SceneHost& h) {
                      everythingOn(h.proc);
                      setParam(h.proc, "launchpad", 1);
                  },
                  [](SceneHost& h) {
                      // Off for one block in every 64: the surface lets go of its own holds.
                      setParam(h.proc, "launchpad", h.blocks % 64 == 63 ? 0.0f : 1.0f);
                  },
                  [](SceneHost& h, juce::MidiBuffer& midi) {
                      const int i = int(h.blocks % 512);
                      const int n = h.block;
                      const int pad = 11 + 10 * ((i / 8) % 8) + i % 8; // the 8 x 8 grid, row by row
                      const int button = 1 + i % 99;                  // every controller a button may be
                      const bool shift = (i / 64) % 2 == 1;
                      if (shift)
                          midi.addEvent(juce::MidiMessage::controllerEvent(1, 90, 127), 0);
                      midi.addEvent(juce::MidiMessage::noteOn(1, pad, juce::uint8(100)), 0);
                      midi.addEvent(juce::MidiMessage::controllerEvent(1, button, 127), 0);
                      midi.addEvent(juce::MidiMessage::aftertouchChange(1, pad, 64), n / 2);
                      midi.addEvent(juce::MidiMessage::channelPressureChange(1, 40), n / 2);
                      midi.addEvent(juce::MidiMessage::controllerEvent(1, button, 0), n - 1);
                      midi.addEvent(juce::MidiMessage::noteOff(1, pad), n - 1);
                      if (shift)
                          midi.addEvent(juce::MidiMessage::controllerEvent(1, 90, 0), n - 1);
                  } });
    return s;
}
} // namespace talvek::test
