#pragma once
// The probe's Launchpad scenes: the surface played through the host's MIDI input (no direct
// port), every pad and every button pressed and let go in turn, the shift held at times, and the
// switch going off and on again so that what the surface holds is let go on the audio thread;
// the LED frames on the device's own port (the stand-in device layer) and through a host's
// 2048-byte MIDI buffer, with the darkening frame, new set-ups and full redraws after the warm-up.
// tests/support/AllocProbeScenes.h lists them among its own.

#include "support/AllocProbeScenes.h"
#include "support/FakeDeviceLayer.h"

#include <vector>

namespace talvek::test
{
// The stand-in the scenes plug their Launchpad into, installed for the rest of the process on
// first use: it outlives every processor that opens a port through it.
inline FakeDeviceLayer& sceneDevices()
{
    static FakeDeviceLayer fake;
    static const ScopedDeviceLayer installed { fake };
    return fake;
}

inline const char* const sceneLaunchpad = "Launchpad Pro MK3 LPProMK3 MIDI";

// The scene's Launchpad plugged in (out, in, answering the programmer-mode switch) or not there.
inline void plugSceneLaunchpad(bool plugged)
{
    auto& fake = sceneDevices();
    while (fake.remove(sceneLaunchpad))
    {
    }
    fake.takeLog();
    if (plugged)
        fake.add({ sceneLaunchpad, "", true, true, true });
}

// Every so often in rendered time (at least one block apart), for the message-thread parts.
inline bool every(const SceneHost& h, double seconds)
{
    const auto period = juce::jmax<juce::int64>(1, juce::int64(seconds * h.sampleRate / h.block));
    return h.blocks % period == 0;
}

inline std::vector<Scene> launchpadProbeScenes()
{
    std::vector<Scene> s;
    s.push_back({ "Launchpad through the host", 4.0,
                  [](SceneHost& h) {
                      plugSceneLaunchpad(false);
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

    // The device's own ports: pads pressed on it, its queue drained as a device takes it (the
    // stand-in answers each programmer-mode switch with its layout report), the switch off for a
    // moment (the darkening frame, then a new set-up), the transport restarted (a full redraw)
    // and the device pulled out and plugged back (its ports closed, darkened first, and opened).
    s.push_back({ "Launchpad on its port", 4.0,
                  [](SceneHost& h) {
                      plugSceneLaunchpad(true);
                      everythingOn(h.proc);
                      setParam(h.proc, "launchpad", 1);
                  },
                  [](SceneHost& h) {
                      auto& fake = sceneDevices();
                      if (every(h, 0.005))
                          fake.takeLog();
                      if (every(h, 0.02))
                      {
                          const int i = int(h.blocks % 64);
                          const juce::uint8 pad = juce::uint8(11 + 10 * ((i / 8) % 8) + i % 8);
                          fake.play(sceneLaunchpad, { 0x90, pad, 100 });
                          fake.play(sceneLaunchpad, { 0x80, pad, 0 });
                      }
                      setParam(h.proc, "launchpad", every(h, 0.5) ? 0.0f : 1.0f);
                      h.head.playing = !every(h, 0.7);
                      if (every(h, 1.3))
                      {
                          fake.remove(sceneLaunchpad);
                          h.proc.timerCallback(); // the scan sees it gone
                          fake.add({ sceneLaunchpad, "", true, true, true });
                      }
                  },
                  {} });

    // No direct port: the frames go into a host's MIDI buffer of 2048 bytes, the device answering
    // through the host's input (its layout report asks for a new set-up once the answer window has
    // passed), the switch off for a block now and then and the transport restarted.
    s.push_back({ "Launchpad via a 2048-byte host buffer", 4.0,
                  [](SceneHost& h) {
                      plugSceneLaunchpad(false);
                      everythingOn(h.proc);
                      setParam(h.proc, "launchpad", 1);
                      h.midi = juce::MidiBuffer();
                      h.midi.ensureSize(2048);
                  },
                  [](SceneHost& h) {
                      setParam(h.proc, "launchpad", every(h, 0.6) ? 0.0f : 1.0f);
                      h.head.playing = !every(h, 0.9);
                  },
                  [](SceneHost& h, juce::MidiBuffer& midi) {
                      const int n = h.block;
                      const int i = int(h.blocks % 64);
                      const int pad = 11 + 10 * ((i / 8) % 8) + i % 8;
                      midi.addEvent(juce::MidiMessage::noteOn(1, pad, juce::uint8(100)), 0);
                      midi.addEvent(juce::MidiMessage::noteOff(1, pad), n - 1);
                      // The report only while the switch is on: switched off it is ordinary MIDI,
                      // which JUCE copies to the heap when longer than 8 bytes.
                      if (every(h, 0.4) && !every(h, 0.6))
                      {
                          const juce::uint8 report[] { 0xF0, 0x00, 0x20, 0x29, 0x02, 0x0E, 0x00, 0x11, 0x00, 0x00, 0xF7 };
                          midi.addEvent(report, int(sizeof(report)), 0);
                      }
                  } });
    return s;
}
} // namespace talvek::test
