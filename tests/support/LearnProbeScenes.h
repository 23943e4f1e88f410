#pragma once
// The probe's MIDI-learn scenes: learning while controllers and notes stream in, and a map whose
// every kind of binding (absolute, both relative kinds, notes, buttons on actions, slots and
// throws) is played at once. The learn clock follows rendered time, as the headless host's does.
// tests/support/AllocProbeScenes.h lists them among its own.

#include "state/JsonText.h"
#include "support/AllocProbeScenes.h"

#include <memory>
#include <vector>

namespace talvek::test
{
// The processor's millisecond clock on the scene's rendered samples.
inline void learnClockOnRenderedTime(SceneHost& h)
{
    h.proc.msClock = [&h] { return juce::uint32(juce::int64(double(h.head.samples) * 1000.0 / h.sampleRate)); };
}

// True once every 1/rate seconds of rendered time, whatever the block size (kept in h.mark).
inline bool onceEvery(SceneHost& h, double rate)
{
    const auto slot = juce::int64(h.now() * rate);
    if (slot == h.mark)
        return false;
    h.mark = slot;
    return true;
}

inline std::vector<Scene> learnProbeScenes()
{
    std::vector<Scene> s;
    auto armed = std::make_shared<juce::int64>(-1); // the last tenth of a second that armed
    s.push_back({ "learn under a stream", 4.0,
                  [armed](SceneHost& h) {
                      everythingOn(h.proc);
                      learnClockOnRenderedTime(h);
                      *armed = -1;
                  },
                  [armed](SceneHost& h) {
                      // The page arms a new target ten times a second: parameters (knobs and
                      // encoders decide), an action and a slot.
                      static const char* const targets[] = { "k:cutoff", "k:trigger", "a:mutate", "k:jitter", "s:2" };
                      const auto n = juce::int64(h.now() * 10.0);
                      if (n != *armed)
                      {
                          *armed = n;
                          h.proc.learnEvent("target", targets[size_t(n % 5)]);
                      }
                  },
                  [](SceneHost& h, juce::MidiBuffer& midi) {
                      if (!onceEvery(h, 40.0))
                          return;
                      const int i = int(h.mark % 128);
                      midi.addEvent(juce::MidiMessage::controllerEvent(1, 74, i), 0);              // a knob
                      midi.addEvent(juce::MidiMessage::controllerEvent(1, 16, i % 2 ? 1 : 127), 0); // an encoder
                      midi.addEvent(juce::MidiMessage::controllerEvent(2, 17, 63), 0);             // a centred one
                      midi.addEvent(juce::MidiMessage::noteOn(1, 60 + i % 12, juce::uint8(100)), 0);
                      midi.addEvent(juce::MidiMessage::noteOff(1, 60 + (i + 11) % 12), 0);
                  } });
    s.push_back({ "mapped targets", 4.0,
                  [](SceneHost& h) {
                      everythingOn(h.proc);
                      h.proc.setMapFromVar(parseJson(R"({"cc|1|74": "k:cutoff", "r2|1|16": "k:trigger",
                          "rb|1|17": "k:jitter", "cc|1|18": "k:acidOffset", "r2|1|19": "k:acidOffset",
                          "n|1|60": "k:pumpAcid", "n|1|61": "k:morph", "cc|1|20": "a:regen", "cc|1|21": "a:throwAcid",
                          "n|1|62": "a:mutate", "n|1|63": "a:throwDub", "n|10|36": "s:1", "cc|1|22": "s:3"})"));
                  },
                  {},
                  [](SceneHost& h, juce::MidiBuffer& midi) {
                      if (!onceEvery(h, 40.0))
                          return;
                      const int i = int(h.mark % 128);
                      const bool down = i % 2 == 0;
                      midi.addEvent(juce::MidiMessage::controllerEvent(1, 74, i), 0);
                      midi.addEvent(juce::MidiMessage::controllerEvent(1, 16, down ? 1 : 127), 0);
                      midi.addEvent(juce::MidiMessage::controllerEvent(1, 17, down ? 60 : 70), 0);
                      midi.addEvent(juce::MidiMessage::controllerEvent(1, 18, i), 0);
                      midi.addEvent(juce::MidiMessage::controllerEvent(1, 19, down ? 3 : 125), 0);
                      for (const int button : { 20, 21, 22 })
                          midi.addEvent(juce::MidiMessage::controllerEvent(1, button, down ? 127 : 0), 0);
                      for (const int note : { 60, 61, 62, 63 })
                          midi.addEvent(down ? juce::MidiMessage::noteOn(1, note, juce::uint8(100)) : juce::MidiMessage::noteOff(1, note), 0);
                      if (i % 8 == 0)
                          midi.addEvent(juce::MidiMessage::noteOn(10, 36, juce::uint8(90)), 0);
                  } });
    return s;
}
} // namespace talvek::test
