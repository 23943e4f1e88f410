#pragma once
// The plug-in's audio processor: the face the host sees (the overrides, the parameters) and the
// owner of everything one instance does. Its parts keep their own state behind small interfaces:
//   recorder      the WAV recorder and its writer thread (processor/Recorder.h)
//   keyInput      keyboard play and root input from the host's MIDI (processor/KeyboardInput.h)
//   midiOut       the note-out queue, controllers, clock out and the block's MIDI (processor/MidiOutput.h)
//   housekeeping  the 60 Hz timer's stages and the pending host values (processor/Housekeeping.h)
//   hostGestures  the change gestures the host sees open, the page's drags (processor/HostGestures.h)
//   player        step playback, one sixteenth at a time (processor/StepPlayer.h)
//   sequencer     the transport and the step clock that drives the player (processor/Sequencer.h)
//   portManager   the standalone app's hardware MIDI ports, scanned once a second (processor/PortManager.h)
// The plain records (MIDI map, port settings, LFO drawing, root sequence, drum slots, crossfade
// memory, UI store) are what the state layer converts; the members left besides are what several
// jobs share: the engine and its lock, the sound engine, the performance state, the published values.

#include <juce_audio_processors/juce_audio_processors.h>

#include "engine/Beat.h"
#include "engine/Engine.h"
#include "engine/Lfo.h"
#include "engine/LfoDrawing.h"
#include "engine/PatternDna.h"
#include "midi/LaunchpadFrame.h"
#include "midi/LaunchpadInput.h"
#include "midi/LearnHandshake.h"
#include "midi/MapState.h"
#include "midi/PortSettings.h"
#include "processor/HardwarePorts.h"
#include "processor/CrossfadeMemory.h"
#include "processor/DrumSlots.h"
#include "processor/EngineAction.h"
#include "processor/Housekeeping.h"
#include "processor/HostGestures.h"
#include "processor/KeyboardInput.h"
#include "processor/LaunchpadConnection.h"
#include "processor/MidiOutput.h"
#include "processor/ParamCache.h"
#include "processor/ParamIndices.h"
#include "processor/PortManager.h"
#include "processor/ParameterLayout.h"
#include "processor/Sequencer.h"
#include "processor/SequencerTypes.h"
#include "processor/StepPlayer.h"
#include "processor/Recorder.h"
#include "processor/RootSequence.h"
#include "sound/Synth.h"
#include "state/EngineView.h"
#include "state/OnlineServices.h"
#include "state/UiStore.h"

#include <array>
#include <atomic>
#include <functional>
#include <memory>

namespace talvek
{
struct BeatImage;
}

namespace juce
{
class AudioDeviceManager;
class MidiInputCallback;
} // namespace juce

class TalvekProcessor : public juce::AudioProcessor, public juce::ChangeBroadcaster, public juce::Timer
{
public:
    enum SlotMode : int
    {
        slotRecall = 0,
        slotSave = 1,
        slotClear = 2,
        slotToggle = 3
    };

    TalvekProcessor();
    ~TalvekProcessor() override;

    const juce::String getName() const override { return "TALVEK"; }
    void prepareToPlay(double sampleRate, int samplesPerBlock) override;
    void releaseResources() override {}
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    // A host's bypass: silence, and the notes sounding at the moment bypass began are ended.
    void processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }
    bool isMidiEffect() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    // One program, the instrument as it is: hosts list it (the LV2 bundle as a factory preset),
    // so it carries a name; choosing it changes nothing.
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return "Default"; }
    void changeProgramName(int, const juce::String&) override {}
    void getStateInformation(juce::MemoryBlock& destData) override;
    void setStateInformation(const void* data, int sizeInBytes) override;
    // setStateInformation, telling whether the chunk was taken: false, with nothing changed,
    // for one that is refused (too short, another magic, XML that does not parse, another root).
    bool loadStateChunk(const void* data, int sizeInBytes);
    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;
    // The standalone build adds its one line-input bus through these; plug-ins keep none.
    bool canAddBus(bool isInput) const override;
    bool canApplyBusCountChange(bool isInput, bool isAdding, BusProperties& out) override;
    void timerCallback() override;

    // The knobs as the engine should see them: the engine's own decided values while the timer
    // has not yet written them to the host parameters, else the 30 knob parameters. The caller
    // holds engineLock.
    talvek::Knobs readKnobs() const;

    // The knobs that are played: sway, the Fill pad and energy laid over k. Caller holds engineLock.
    talvek::Knobs perfKnobs(talvek::Knobs k) const;

    // ---- Engine commands (processor/EngineCommands.cpp). While `running`, whatever would
    // replace the pattern becomes the engine's pending action for the next launch point; when
    // stopped it happens at once with an undo entry. doAction (except play and the throws),
    // doSlot and armPreset take engineLock themselves: call them without it.
    void doAction(int action);
    void doSlot(int slot, SlotMode mode); // slots 0..7; others do nothing
    void armPreset(juce::uint32 seed, const talvek::Knobs& knobs);
    // Loads the active slot's drum data into the drum module when the active slot changed.
    // Caller holds engineLock (the slot records live under it).
    void beatSlotSync();
    // Moves every armed parameter value to the pending host values and performs an armed drum
    // clear: what lands with a preset. Any thread.
    void landArmedValues();

    // Both LFOs' settings from the parameters; sets[i].drawn points into points[i]. No lock.
    using LfoPoints = std::array<std::array<double, talvek::numLfoPoints>, 2>;
    void lfoSets(std::array<talvek::LfoSet, 2>& sets, LfoPoints& points) const;
    // The drawn shapes as the list [{pts, steps}, {pts, steps}]; a missing or malformed entry
    // gives that LFO the default sine. No lock (the points are atomics).
    void setLfoDraw(const juce::var& value);
    void setLfoDrawOne(int lfo, const juce::var& shape);

    // The sound half of a block (processor/SoundBlock.cpp). readSound turns the sound parameters,
    // LFO offsets and performance effects into the synth's settings for this block (called
    // without the engine lock: it takes the lock itself just to copy the knobs); renderSound
    // renders the drums, voices, effects and master into the output, publishes the band levels
    // and feeds the recorder (called with the lock held).
    void readSound(double bpm);
    void renderSound(juce::AudioBuffer<float>& buffer, int numSamples);
    // prepareToPlay's sound half: sizes and clears the voices, effects, drums and scratch
    // buffers for sampleRate and makes the sound settings current.
    void prepareSound();

    // ---- Step playback: `player` (processor/StepPlayer.h) with this processor's knobs and
    // parameters (processor/StepPlayback.cpp), audio thread with engineLock held.
    // One sixteenth: launch points, chain, drift, root sequence, morph, LFOs, drums and every
    // line's voice events and MIDI. step counts inside the pattern; time is absolute samples.
    void playStep(int step, juce::int64 time, double samplesPerStep, juce::int64 globalStep);
    void releaseAcid(juce::int64 time); // ends both acid lines
    void releaseAll(juce::int64 time);  // ends everything (stop, position jump)
    // What a step reads of the parameters, the pads and the MIDI setup, taken at the step.
    talvek::StepSettings stepSettings() const;

    // ---- The page's actions (processor/ActionOps.cpp), message thread. action is the page's
    // object {"op": name, keys...}; an op that names nothing here, in any other letter case
    // included, or a value that is no object, changes nothing.
    void handleAction(const juce::var& action);

    // ---- Port settings the page changes (processor/PortSetters.cpp), message thread. Every
    // call restarts the port scan or raises the panic as the port manager expects.
    void setClockPort(const juce::String& name); // "" means "auto"
    void setVoicePort(int voice, const juce::String& name); // voices 0..3; "" main port, "-" none
    void setVoiceChannel(int voice, int channel);             // voices 0..3; channel 1..16
    void setSlideCc(int cc);                                  // -1 none, else 0..127
    void setInputFilter(const juce::String& name, int mask);  // mask 0..7; 7 passes everything
    // Puts the input filter in front of player, which hears every enabled input of manager;
    // nothing when a filter is already in place. The timer does this for JUCE's standalone
    // holder (processor/StandaloneInputs.cpp); an app of its own may call it for its player.
    // Message thread; manager and player outlive this processor.
    void filterInputs(juce::AudioDeviceManager& manager, juce::MidiInputCallback& player);
    // The hardware port manager's tick (processor/ClockPortTick.cpp), every timer tick; only the
    // standalone app has ports. Inputs are listed one tick before each scan; a scan runs every
    // 60 ticks, and on the next tick after a port setting changed.
    void clockPortTick();

    // Index of a parameter id in paramList, or -1; the id at an index, "" beyond the list.
    int paramIndex(const juce::String& id) const;
    juce::String paramIdAt(int index) const;

    // ---- MIDI learn (processor/LearnInput.cpp). learnEvent is the page's and the headless
    // host's one way in, message thread: "target" arms a learn target text ("k:cutoff",
    // "a:regen", "s:3"; one that names nothing disarms), "off" disarms, "clear" unbinds every
    // source of the target; other ops do nothing. Arming or disarming drops a learn in flight.
    void learnEvent(const juce::String& op, const juce::String& target);
    // What a bound message does, audio thread: a parameter gets its new value through the
    // pending host values; an action (doAction) or a slot (doSlot, toggle) fires on a press.
    void applyMapped(int target, int kind, bool isController, int value, bool pressed);
    // The timer's learn stage: a candidate that waited long enough completes, and a completed
    // learn is written into the map.
    void commitLearn();
    // The processor's millisecond clock: msClock when set, else the system's counter.
    juce::uint32 nowMs() const;

    // ---- Persistence: lock, copy, convert. The host's state chunk (processor/ChunkSaveLoad.cpp)
    // and the project object (processor/ProjectSaveLoad.cpp) are built from the engine
    // (processor/EngineSaveLoad.cpp) and the records below (processor/RecordSaveLoad.cpp); the
    // JSON forms are the state layer's. Loaders read and check everything before they change
    // anything: a rejected chunk or project leaves the instrument as it was.
    // Project object: message thread. loadProject is false, changing nothing, unless "format"
    // is "talvek".
    juce::var getProject();
    bool loadProject(const juce::var& project);
    // The engine state object of a copy taken under engineLock; reads internalBpm.
    juce::var engineToVar(const talvek::Engine& copy) const;
    bool engineFromVar(talvek::Engine& e, const juce::var& v) const;
    // Rebuilds the live engine from an engine state object, or without one from the UI store's
    // "talv.params", "talv.home" and "talv.slots". Takes engineLock twice, only to copy.
    void loadEngineState(const juce::var& v);
    juce::var getBeatState() const; // takes engineLock for the slot records
    void setBeatState(const juce::var& v);
    // The live lanes by atomics, then the slot records and currentBeatSlot under engineLock.
    void applyBeatImage(const talvek::BeatImage& image);
    juce::var getRootSeq() const;
    void setRootSeq(const juce::var& v);
    void applyRootSeq(const std::array<juce::int32, 8>& seq); // by atomic exchanges
    juce::var getLfoDraw() const;
    // Drawn shapes into the live drawing, one atomic at a time; a shape for an LFO other than
    // 0 or 1 is ignored.
    void applyLfoShape(int lfo, const talvek::DrawnShape& shape);
    void applyLfoShapes(const talvek::DrawnShapes& shapes);
    // MIDI map text forms and map object (message thread).
    static juce::String keyString(int key, int kind);
    int targetCode(const juce::String& text) const;
    juce::String targetString(int code) const;
    juce::var getMidiMap() const;
    void setMapFromVar(const juce::var& v);
    // Writes every map entry once with its final code, then bumps mapRevision.
    void applyMapCodes(const std::array<juce::int32, 4096>& codes);
    // Port settings as the state chunk and the engine view carry them. The names are handed
    // over under portNamesLock: a host may load state on any thread.
    juce::var getVoicePorts() const;
    juce::var getMidiSetup() const; // takes inFilterLock for the inputs
    juce::String getClockPort() const;
    std::array<juce::String, 4> getVoicePortNames() const;
    void setPortNames(const juce::String& clockPort, const std::array<juce::String, 4>& voicePorts);
    // Channels and slide controller by atomic exchanges, the input lists swapped in under
    // inFilterLock (setup's lists are left with the old ones).
    void applyMidiSetup(talvek::MidiSetup& setup);
    // UI store: a deep copy under uiStoreLock; refreshExtras re-reads the keys the native side
    // acts on ("talv.acid2").
    juce::var getUiStore() const;
    void refreshExtras();
    // After a load: the timer's crossfade stage takes the loaded "xfade", "xfA" and "xfB" as
    // already applied, so its next tick does not blend the slots over what was loaded.
    void noteLoadedCrossfade();
    // The page's usage-statistics switch. The engine view shows it at once; ping.json keeps it
    // (as "off", beside the services' other keys) for the services' next start.
    void setStatsOn(bool on);
    bool statsOn() const noexcept { return !servicesOff.load(); }

    // ---- The engine view (processor/EngineViewCapture.cpp): the snapshot the page draws from,
    // message thread only. The capture holds engineLock just to copy the engine's side into
    // out (allocating nothing, the undo records only when their key differs from keptHistoryKey);
    // every pattern, list and text is made after the release, by the state layer.
    juce::var getEngineView();
    void captureEngineView(talvek::ViewEngineCopy& out, juce::int32 keptHistoryKey);
    // The hardware port manager's state as the view shows it; before the first scan, the default.
    talvek::PortStatus getPortStatus() const;
    // The newer version on offer ({v, url, note}), void when none is known; message thread. The
    // engine view shows it and the page's Download button opens its url.
    const juce::var& getUpdateInfo() const noexcept { return updateInfo; }
    void setUpdateInfo(const juce::var& info) { updateInfo = info; }

    // One Launchpad LED frame (enabled: the surface's; else the darkening frame) appended at
    // position 0 of out; true when it begins with the programmer-mode switch. Audio thread, with
    // the engine lock and the Launchpad output lock held (processor/LaunchpadLedSend.cpp).
    bool sendLaunchpad(juce::MidiBuffer& out, bool enabled);

    // The one instance in the process that owns the Launchpad ports (null when none).
    static std::atomic<TalvekProcessor*> lpOwner;

    // The 24 parameters of the Launchpad's three fader pages.
    static const char* const lpFaderIds[3][8];

    static constexpr int maxIndexedParams = talvek::Housekeeping::maxIndexedParams;
    static constexpr int mapSize = 4096;

    // Members in the order they are built; the destructor takes them down in reverse. Each
    // comment names the thread that writes; "any thread" members are atomics.

    // Held while an instance is built or destroyed off the message thread (an LV2 host makes and
    // tears down plug-ins on its own thread), so that no timer callback of this instance or of its
    // parameter tree runs on a half-built or freed object: the tree starts its timer before it
    // has all its parameters. Declared first: taken before any member is built, and on teardown
    // let go only after every member below is gone.
    std::unique_ptr<juce::MessageManagerLock> offThreadLock;

    // Host parameters and mode: the tree is the host's; isStandalone is fixed at construction.
    juce::AudioProcessorValueTreeState parameters;
    talvek::HostGestures hostGestures; // the gestures the host sees open (message thread)
    bool isStandalone = false;
    talvek::Recorder recorder; // fed by the audio thread, drained by its own thread

    // MIDI map and learn: written on the message thread, read by the audio thread.
    talvek::MapState mapState; // midiMap, mapRevision, learnCounter, lastLearned
    juce::Array<juce::RangedAudioParameter*> paramList; // parameter index = position; built once
    std::array<juce::int32, maxIndexedParams> paramKind {}; // choices: count; switch 2; int -1; float 0
    // learnTarget, learnResult, learnCandidate, learnCandidateTime, lastControllerValue
    talvek::LearnHandshake learn;

    // The engine: any thread, always with engineLock held.
    juce::SpinLock engineLock;
    talvek::Engine engine;

    talvek::ParamCache cache; // parameter value pointers, filled once at construction
    talvek::dsp::Synth synth; // audio thread; sized on the host's thread before playing

    talvek::KeyboardInput keyInput { synth, cache }; // audio thread

    // Sequencer, performance and LFO state: audio thread, except the atomics (any thread) and
    // the page's pads (message thread).
    // The pads in force: the Launchpad's (audio thread) or the page's (message thread), merged by
    // block processing and read by the knob readers under engineLock from either thread.
    std::array<std::atomic<bool>, 6> momentary {}, pageMomentary {};
    std::array<bool, 6> lpMomentary {};
    // The Launchpad surface's page, view and held pads and buttons (audio thread), and the
    // indices of the parameters it sets, in its Param order (-1 when the layout lacks one).
    talvek::lp::LaunchpadInput lpInput;
    std::array<juce::int32, size_t(talvek::lp::Param::count)> lpParamIndex {};
    // Parameter indices by name (rootIndex, chainOnIndex, ..., laneDensityIndex, lpFaderIndex),
    // made from the parameter table; -1 when the layout lacks the id.
    talvek::ParamIndices indices;
    juce::Random diceRandom;
    std::atomic<bool> acid2Enabled { false };
    std::atomic<bool> throwAcidHeld { false }, throwDubHeld { false }, beatThrowHeld { false };
    double throwAcidLevel = 0.0, throwDubLevel = 0.0, beatThrowLevel = 0.0;
    std::array<std::atomic<float>, maxIndexedParams> armedValues; // normalised, -1 = none
    std::atomic<bool> armedPending { false }, armedBeatClear { false };
    std::array<std::atomic<float>, 10> lfoOffsets;
    talvek::LfoDrawing lfoDrawing; // lfoDrawPoints, lfoDrawSteps
    std::atomic<double> lfoPosition { 0.0 };

    // Launchpad, root sequence, crossfade memory and MIDI port settings: from the message thread
    // or a state load; the LED cache from the audio thread.
    std::atomic<bool> lpReinit { true }; // the next LED frame sets the device up again
    // The LED frames' memory: what each LED last showed (lpLedCache) and whether the device is set
    // up (lpInitialised). Built on the audio thread, and by a close's darkening frame, only under
    // the Launchpad output lock; the set-up flag is read anywhere.
    talvek::lp::LedFrame lpFrame;
    // The Launchpad's own ports and the process-wide ownership of them (message thread), the
    // input ring and the output the audio thread sends to.
    talvek::LaunchpadConnection lpPorts { lpOwner, this, lpReinit };
    // One frame as bytes and as the buffer sent to the device: under the output lock only.
    // prepareMidi sizes the buffer for the largest frame.
    juce::MidiBuffer lpSendBuffer;
    talvek::lp::FrameBytes lpFrameBytes;
    // The audio thread's own: the snapshot and colours of this block's frame, and the sample time
    // of the last programmer-mode switch this instance sent (-1 none; the device's answer to it
    // is not a change of layout).
    talvek::lp::LaunchpadShown lpShown;
    talvek::lp::LedValues lpLedValues {};
    juce::int64 lpSetUpAt = -1;
    // A close darkened the device (message thread): the surface's view goes back to the grid.
    std::atomic<bool> lpDarkened { false };
    // What block processing last saw of the switch and the direct input: when either goes, the
    // surface lets go of what it holds (audio thread).
    bool lpSwitchWasOn = false, lpDirectWasOpen = false;
    talvek::RootSequence rootSequence; // rootSeq
    talvek::CrossfadeMemory xfadeMemory; // lastXfade, lastXfadeA, lastXfadeB
    // portNamesLock, clockPortName, voicePortNames, voiceChannels, slideCc, inFilterLock,
    // inputNames, inputMasks
    talvek::PortSettings portSettings;
    juce::int32 portReopenCountdown = 60; // written through atomic_ref: a state load may run off the message thread
    // Asks block processing for an all-notes-off on every used port (a voice channel changed).
    std::atomic<bool> panicRequest { false };
    // The hardware ports the manager has open and the voices' places among them.
    talvek::HardwarePorts ports;
    // The standalone app's input filter (processor/InFilter.h), in front of the app's player
    // from the first timer tick that finds the app playing this instance; empty elsewhere.
    class InFilter;
    std::unique_ptr<InFilter> inFilter;
    // The manager that opens and closes them (message thread). A headless host that has no
    // stand-in devices switches it off, so a render never reaches the machine's devices.
    talvek::PortManager portManager { ports, panicRequest };
    bool portManagerEnabled = true;

    // The drum machine (lanes in atomics) and the drum data beside the slots.
    talvek::mod::Beat beat;
    talvek::DrumSlots drumSlots; // beatSlots, currentBeatSlot (under engineLock)

    juce::File dataFolder; // the product's folder for service state, set at construction
    // Both online services switched off: ping.json's "off" at construction, then the page's
    // switch (message thread); the engine view reads it.
    std::atomic<bool> servicesOff { false };
    // The update check and the usage ping of this instance (message thread). Their threads
    // belong to the library's service owner: destroying this never waits for the network.
    std::unique_ptr<talvek::OnlineServices> services;
    bool servicesStarted = false;

    // Transport, block processing and published values: audio thread; the atomics are read
    // (internalBpm written) elsewhere.
    double sampleRate = 44100.0;
    std::atomic<float> bandLow { 0.0f }, bandHigh { 0.0f };
    // samplePos, running, stepCounter, the clock input and step clocks, playRequest (any
    // thread), publishedRunning (read elsewhere).
    talvek::Sequencer sequencer;
    talvek::LfoTimeline lfoTimeline; // this block's steps, for the controllers
    talvek::MidiOutput midiOut;
    std::atomic<juce::int32> publishedBeatStep { 0 };
    std::atomic<int64_t> publishedGlobalStep { 0 };
    bool bypassReleased = false; // the notes were ended when the host's bypass began
    std::atomic<float> internalBpm { 126.0f }, effectiveBpm { 126.0f };
    std::atomic<juce::int32> publishedStep { -1 }, publishedDubStep { -1 };
    talvek::UiStore uiState; // uiStoreLock, uiStore

    // The engine view's own: what it keeps between builds, the processor's millisecond clock
    // (the view samples the sent-notes counter by it, MIDI learn times its candidates; tests and
    // the headless host set it before running, empty reads the system's), and the note-ons
    // routed to the hardware ports (counted by the port routing, audio thread).
    talvek::EngineViewMemory viewMemory;
    std::function<juce::uint32()> msClock;
    std::atomic<juce::int32> portSentNotes { 0 };

    // The timer's stages (message thread) and the pending host values that any thread leaves.
    talvek::Housekeeping housekeeping { { engineLock, engine, cache, xfadeMemory, parameters, paramList, hostGestures } };

    // Step playback, on the parts above (audio thread with engineLock held).
    talvek::StepPlayer player { { engine, synth, beat, midiOut.noteQueue(), lfoTimeline, keyInput.pendingRootSlot(),
                                  armedPending, rootSequence.rootSeq,
                                  { publishedStep, publishedDubStep, publishedBeatStep, publishedGlobalStep,
                                    lfoPosition, lfoOffsets } } };

private:
    juce::var updateInfo; // message thread

    void buildIndexTables();
    // The online services (processor/OnlineServicesGlue.cpp): the stored state read at
    // construction; the timer's first tick starts what is due, later ones pick up a finished
    // update check.
    void makeServices();
    void runServices();
    // The timer's look for the standalone holder's player (processor/StandaloneInputs.cpp).
    void findStandaloneInputs();

    // Stages of processBlock before the engine lock (processor/BlockProcess.cpp).
    void readClockInput(const juce::MidiBuffer& in, int clockMode);
    void readHostInput(const juce::MidiBuffer& in);
    // A controller or note on its way to MIDI learn: captured for a learn, or its binding carried
    // out. True for an unmapped note-on outside a learn, which is root input.
    bool learnOrApply(const juce::MidiMessage& m);
    void advanceThrows(int numSamples);
    // The Launchpad surface (processor/LaunchpadSurface.cpp): the direct input's ring, a host
    // message that is the device's (true when it is taken from the ordinary MIDI), one message
    // through the surface's handler, its commands carried out, and letting go of what it holds
    // once the switch or the direct input goes.
    void drainLaunchpad();
    bool takeHostLaunchpad(const juce::uint8* data, int numBytes);
    void handleLaunchpad(const juce::uint8* data, int numBytes);
    void forwardLaunchpad(const talvek::lp::Commands& commands);
    void releaseLaunchpadHolds();
    // A layout report from the device: a new set-up, unless it answers this instance's own
    // switch into programmer mode (within 250 ms of sample time).
    void layoutReported();
    // The LED frames (processor/LaunchpadLedSend.cpp). The block's last stage sends the frame
    // (sendLaunchpad) to the device's own output, or into the host's output when none is open.
    // Audio thread with the engine lock held.
    void launchpadLedStage(juce::MidiBuffer& hostOut);
    void captureShown(talvek::lp::LaunchpadShown& shown);
    // What the host's output passes this block while the LED frames may use it.
    talvek::HostNotes launchpadHostNotes() const noexcept;
    // A close of the device's output, under the output lock: a set-up device is darkened through
    // it and then counts as not set up. Message thread.
    void darkenOnClose(talvek::MidiOutPort& out);
    // prepareToPlay's MIDI half: the output buffers sized for blocks of up to samplesPerBlock.
    void prepareMidi(int samplesPerBlock);
    // A root for the host's "root" parameter (0..11; -1 none), set by the next timer tick.
    void offerRoot(int root);
    // Stages with the lock held. The sequencer plays its steps through SequencerTarget, which
    // also calls the processor's side of play start and stop.
    class SequencerTarget;
    void transportStarted(bool fromTop);
    void transportStopped();
    void writeMidiOutput(juce::MidiBuffer& out, int numSamples, double bpm, int clockMode, talvek::HostNotes hostNotes);
    void readControllerFrame(talvek::ControllerFrame& frame) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TalvekProcessor)
};
