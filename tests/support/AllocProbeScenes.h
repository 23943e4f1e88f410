#pragma once
// Scenes that drive a TalvekProcessor the way a host does: a play head, blocks of a given size,
// the 60 Hz timer between blocks (the host's message thread), and per scene parameter automation,
// incoming MIDI and engine commands. Used by the allocation probe, the sanitizer scenes and the
// fuzz targets, so all of them exercise the same paths.

#include <juce_audio_processors/juce_audio_processors.h>

#include "processor/TalvekProcessor.h"

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace talvek::test
{
// A play head the scene moves by hand: tempo, playing and the quarter-note position.
class ScenePlayHead : public juce::AudioPlayHead
{
public:
    double bpm = 126.0, ppq = 0.0, sampleRate = 48000.0;
    bool playing = true;
    juce::int64 samples = 0;

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm(bpm);
        info.setIsPlaying(playing);
        info.setPpqPosition(ppq);
        info.setTimeInSamples(samples);
        info.setTimeInSeconds(double(samples) / sampleRate);
        return info;
    }

    void advance(int n)
    {
        samples += n;
        if (playing)
            ppq += double(n) / sampleRate * bpm / 60.0;
    }
};

struct SceneHost;

// What one scene does. The message-thread part runs between blocks, outside the probe; the
// audio-thread part runs inside the probed region just before processBlock, as a host's
// automation and MIDI input do.
struct Scene
{
    const char* name;
    double seconds; // rendered time measured after the warm-up
    std::function<void(SceneHost&)> setup;
    std::function<void(SceneHost&)> messageThread;                  // between blocks (may be empty)
    std::function<void(SceneHost&, juce::MidiBuffer&)> audioThread; // before processBlock (may be empty)
    bool standalone = false; // the processor is built as the standalone app's
};

inline void setParam(TalvekProcessor& p, const char* id, float plain)
{
    if (auto* param = p.parameters.getParameter(id))
        param->setValueNotifyingHost(param->convertTo0to1(plain));
}

// A host's automation write on the audio thread, as the processor sees it: the value it polls.
// (JUCE's wrappers then call sendValueChangedMessageToListeners, which takes JUCE's own listener
// lock; the processor listens to no parameter, so that part is the wrapper's, not the block's.)
inline void automate(juce::RangedAudioParameter& param, float normalised)
{
    param.setValue(normalised);
}

struct SceneHost
{
    TalvekProcessor& proc;
    ScenePlayHead head;
    double sampleRate;
    int block;
    juce::int64 blocks = 0;           // blocks rendered so far
    double lastTick = -1.0;           // rendered time of the last timer tick
    juce::Random rng { 20951 };
    juce::int64 mark = -1; // a scene's own memory between blocks
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    // What a scene's setup keeps alive for the scene (stand-in devices), and what it undoes before
    // that goes (ports opened on them).
    std::shared_ptr<void> keep;
    std::function<void(SceneHost&)> teardown;

    SceneHost(TalvekProcessor& p, double sr, int blockSize) : proc(p), sampleRate(sr), block(blockSize)
    {
        head.sampleRate = sr;
        proc.setPlayHead(&head);
        proc.enableAllBuses();
        proc.setRateAndBufferSizeDetails(sr, blockSize);
        proc.prepareToPlay(sr, blockSize);
        buffer.setSize(juce::jmax(2, proc.getTotalNumOutputChannels()), blockSize);
        midi.ensureSize(4096);
    }
    ~SceneHost()
    {
        if (teardown)
            teardown(*this);
        proc.setPlayHead(nullptr);
    }

    double now() const { return double(head.samples) / sampleRate; }

    // The timer at 60 Hz of rendered time, as the host's message thread would run it.
    void tick()
    {
        if (lastTick < 0.0 || now() - lastTick >= 1.0 / 60.0)
        {
            lastTick = now();
            proc.timerCallback();
        }
    }
};

// Renders one block; the audio-thread part of the scene and processBlock run inside wrap, which
// takes a callable (the probe's scope, or a plain call).
template <typename Wrap>
void renderBlock(SceneHost& h, const Scene& scene, Wrap&& wrap)
{
    h.tick();
    if (scene.messageThread)
        scene.messageThread(h);
    h.midi.clear();
    wrap([&] {
        if (scene.audioThread)
            scene.audioThread(h, h.midi);
        h.proc.processBlock(h.buffer, h.midi);
    });
    h.head.advance(h.block);
    ++h.blocks;
}

// The parameter values of the scene with every voice, effect and modulation switched on.
inline void everythingOn(TalvekProcessor& p)
{
    const std::pair<const char*, float> values[] = {
        { "acidOn", 1 },      { "dubOn", 1 },         { "bassOn", 1 },       { "bassLevel", 0.7f },
        { "acid2On", 1 },     { "percOn", 1 },        { "beatOn", 1 },       { "padLevel", 0.5f },
        { "warm", 0.6f },     { "ens", 0.7f },        { "verb", 0.6f },      { "fb", 0.7f },
        { "dlyPing", 1 },     { "dlyAge", 0.5f },     { "dlyLow", 0.3f },    { "noise", 0.3f },
        { "lfo1Depth", 0.8f }, { "lfo2Depth", -0.6f }, { "lfo1Dest", 3 },    { "lfo2Dest", 5 },
        { "sway", 0.5f },     { "energy", 0.6f },     { "jitter", 0.4f },    { "swing", 0.3f },
        { "drift", 0.8f },    { "pumpAcid", 1 },      { "beatKickDens", 0.8f }, { "beatHatDens", 0.8f },
        { "beatOpenDens", 0.6f }, { "beatRimDens", 0.6f }, { "beatSnareDens", 0.6f }, { "beatTomDens", 0.5f },
        { "beatZapDens", 0.5f }, { "beatShakerDens", 0.5f }, { "beatSnare", 0.7f }, { "beatTom", 0.6f },
        { "beatZap", 0.5f },  { "beatShaker", 0.5f }, { "beatOpen", 0.6f },  { "beatRumble", 0.5f },
        { "beatBoom", 0.5f }, { "beatKey", 1 },       { "beatHatSend", 0.4f }, { "rootSeqOn", 1 },
        { "ccOut", 1 },       { "subFollow", 1 },     { "bassStyle", 5 },    { "dubSpread", 2 },
        { "acidSend", 0.6f }, { "beatFillEvery", 1 }, { "dubRate", 1 },      { "chainOn", 1 },
    };
    for (const auto& [id, v] : values)
        setParam(p, id, v);
}

// MIDI learn's scenes (tests/support/LearnProbeScenes.h), the Launchpad's
// (tests/support/LaunchpadProbeScenes.h) and the hardware ports' (tests/support/PortProbeScenes.h).
inline std::vector<Scene> learnProbeScenes();
inline std::vector<Scene> launchpadProbeScenes();
inline std::vector<Scene> portProbeScenes();

// The probe's scenes, in the order the table prints them.
inline std::vector<Scene> probeScenes()
{
    std::vector<Scene> s;
    s.push_back({ "stopped", 2.0, [](SceneHost& h) { h.head.playing = false; }, {}, {} });
    s.push_back({ "playing", 3.0, {}, {}, {} });
    s.push_back({ "internal clock", 3.0, [](SceneHost& h) { h.proc.setPlayHead(nullptr); }, {}, {} });
    s.push_back({ "transport stops and jumps", 4.0, [](SceneHost& h) { everythingOn(h.proc); },
                  [](SceneHost& h) {
                      // The host stops for a quarter of every two seconds and jumps ahead by
                      // seven and a quarter beats every 0.7 s (a loop or a click in the ruler).
                      h.head.playing = std::fmod(h.now(), 2.0) < 1.5;
                      const auto jump = juce::int64(h.now() / 0.7);
                      if (jump != h.mark)
                      {
                          h.mark = jump;
                          h.head.ppq += 7.25;
                      }
                  },
                  {} });
    s.push_back({ "everything on", 4.0, [](SceneHost& h) { everythingOn(h.proc); }, {}, {} });
    s.push_back({ "automation every block", 3.0, [](SceneHost& h) { everythingOn(h.proc); }, {},
                  [](SceneHost& h, juce::MidiBuffer&) {
                      // Every parameter but the transport-changing ones, to a new value each block.
                      for (auto* p : h.proc.getParameters())
                          if (auto* r = dynamic_cast<juce::RangedAudioParameter*>(p))
                              if (r->getParameterID() != "clockMode" && r->getParameterID() != "sound")
                                  automate(*r, h.rng.nextFloat());
                  } });
    s.push_back({ "every action fired", 6.0, [](SceneHost& h) { everythingOn(h.proc); },
                  [](SceneHost& h) {
                      // One engine command every 20 blocks (the page's clicks), cycling through all,
                      // play excepted (it would stop the scene's transport).
                      if (h.blocks % 20 == 0)
                      {
                          const int a = 1 + int((h.blocks / 20) % (numEngineActions - 1));
                          h.proc.doAction(a);
                      }
                  },
                  {} });
    s.push_back({ "slot recall and morph", 8.0,
                  [](SceneHost& h) {
                      for (int slot = 0; slot < 4; ++slot)
                      {
                          h.proc.doAction(actRegen);
                          h.proc.doSlot(slot, TalvekProcessor::slotSave);
                      }
                      setParam(h.proc, "morph", 2);
                      setParam(h.proc, "trigger", 2); // launch at the next beat
                  },
                  [](SceneHost& h) {
                      if (h.blocks % 40 == 0)
                          h.proc.doSlot(int((h.blocks / 40) % 4), TalvekProcessor::slotRecall);
                      // The crossfader sweeps between slots 1 and 2.
                      setParam(h.proc, "xfA", 1);
                      setParam(h.proc, "xfB", 2);
                      setParam(h.proc, "xfade", float(0.5 + 0.5 * std::sin(h.now())));
                  },
                  {} });
    s.push_back({ "incoming MIDI", 3.0, [](SceneHost& h) { setParam(h.proc, "midiPlay", 1); }, {},
                  [](SceneHost& h, juce::MidiBuffer& midi) {
                      // Notes, controllers and clock in every block, as a keyboard and a clock send.
                      const int n = h.block;
                      const int note = 36 + int(h.blocks % 24);
                      midi.addEvent(juce::MidiMessage::noteOn(1, note, juce::uint8(100)), 0);
                      midi.addEvent(juce::MidiMessage::controllerEvent(1, 74, int(h.blocks % 128)), n / 2);
                      midi.addEvent(juce::MidiMessage::midiClock(), n / 2);
                      midi.addEvent(juce::MidiMessage::noteOff(1, note), n - 1);
                  } });
    for (auto& scene : learnProbeScenes())
        s.push_back(std::move(scene));
    for (auto& scene : launchpadProbeScenes())
        s.push_back(std::move(scene));
    for (auto& scene : portProbeScenes())
        s.push_back(std::move(scene));
    return s;
}
} // namespace talvek::test

#include "support/LaunchpadProbeScenes.h"
#include "support/LearnProbeScenes.h"
#include "support/PortProbeScenes.h"
