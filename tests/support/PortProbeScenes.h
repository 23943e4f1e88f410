#pragma once
// The probe's hardware port scenes, in the standalone app on the device stand-in: clock out and
// notes to five ports, an all-notes-off asked for every block, and the notes to the ports switched
// on and off while the port lock is now and then held, the voices move and devices vanish.
// tests/support/AllocProbeScenes.h lists them among its own.

#include "support/AllocProbeScenes.h"
#include "support/PortInstall.h"

#include <memory>
#include <vector>

namespace talvek::test
{
struct ProbePorts
{
    FakeDeviceLayer fake;
    ScopedDeviceLayer scoped { fake };
};

inline ProbePorts& probePorts(SceneHost& h)
{
    return *static_cast<ProbePorts*>(h.keep.get());
}

// Five ports: the drums, the pad notes and the clock on the main port, each voice on a port of
// its own. The names are also the settings, so a port manager running on the timer keeps them.
inline void fivePorts(SceneHost& h)
{
    auto devices = std::make_shared<ProbePorts>();
    auto& fake = devices->fake;
    h.keep = devices;
    h.teardown = [](SceneHost& host) { removePorts(host.proc); };
    everythingOn(h.proc);
    setParam(h.proc, "clockMode", 2);
    setParam(h.proc, "portNotes", 1);
    const std::vector<juce::String> voices { "Synth A", "Synth B", "Synth C", "Synth D" };
    h.proc.setClockPort("Main Synth");
    for (int v = 0; v < 4; ++v)
        h.proc.setVoicePort(v, voices[size_t(v)]);
    installPorts(h.proc, fake, "Main Synth", voices, { 0, 1, 2, 3 });
    h.proc.sequencer.requestPlay(true);
}

inline std::vector<Scene> portProbeScenes()
{
    std::vector<Scene> s;
    s.push_back({ "ports: clock and five", 4.0, fivePorts, [](SceneHost& h) { probePorts(h).fake.takeLog(); }, {},
                  true });
    s.push_back({ "ports: panic every block", 3.0, fivePorts,
                  [](SceneHost& h) {
                      probePorts(h).fake.takeLog();
                      if (h.blocks % 50 == 0)
                          h.proc.setVoiceChannel(int(h.blocks / 50) % 4, 1 + int(h.blocks % 16));
                  },
                  [](SceneHost& h, juce::MidiBuffer&) { h.proc.panicRequest = true; }, true });
    s.push_back({ "ports: notes toggling", 4.0,
                  [](SceneHost& h) {
                      fivePorts(h);
                      h.teardown = [](SceneHost& host) {
                          if (host.mark == 1)
                              host.proc.ports.portLock.exit();
                          removePorts(host.proc);
                      };
                  },
                  [](SceneHost& h) {
                      auto& fake = probePorts(h).fake;
                      fake.takeLog();
                      // The lock held through one block in every five, as a scan swapping ports.
                      // Not through a block whose end brings a timer tick: the manager's scan on
                      // this thread would wait for the lock for ever.
                      const bool tickNext = h.now() + double(h.block) / h.sampleRate - h.lastTick >= 1.0 / 60.0 - 1e-9;
                      if (h.mark == 1)
                      {
                          h.proc.ports.portLock.exit();
                          h.mark = 0;
                      }
                      else if (h.blocks % 5 == 0 && !tickNext)
                      {
                          h.proc.ports.portLock.enter();
                          h.mark = 1;
                      }
                      if (h.blocks % 37 == 0)
                          setParam(h.proc, "portNotes", (h.blocks / 37) % 2 == 0 ? 0.0f : 1.0f);
                      // A device pulled out and plugged back in; the voices move round.
                      if (h.blocks % 97 == 0 && h.mark == 0)
                      {
                          fake.remove("Synth B");
                          fake.add({ "Synth B" });
                      }
                      if (h.blocks % 211 == 0 && h.mark == 0)
                      {
                          const int r = int(h.blocks / 211) % 4;
                          installPorts(h.proc, fake, "Main Synth", { "Synth A", "Synth B", "Synth C", "Synth D" },
                                       { r, (r + 1) % 4, -1, -2 });
                          h.proc.panicRequest = true;
                      }
                  },
                  {}, true });
    return s;
}
} // namespace talvek::test
