#pragma once
// The plug-in's audio processor: owns the host parameters, the generative engine, the sound
// engine, the drum machine, the recorder, the MIDI state and the UI store of one instance.

#include <juce_audio_processors/juce_audio_processors.h>

#include "engine/Beat.h"
#include "engine/Engine.h"
#include "engine/PatternDna.h"
#include "processor/ParamCache.h"
#include "processor/ParameterLayout.h"
#include "sound/Recorder.h"
#include "sound/Synth.h"

#include <array>
#include <atomic>

class TalvekProcessor : public juce::AudioProcessor, public juce::ChangeBroadcaster, public juce::Timer
{
public:
    enum SlotMode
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
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }
    bool isMidiEffect() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}
    void getStateInformation(juce::MemoryBlock& destData) override;
    void setStateInformation(const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;
    void timerCallback() override;

    // The knobs as the engine should see them: the engine's own decided values while the timer
    // has not yet written them to the host parameters, else the 30 knob parameters. The caller
    // holds engineLock.
    talvek::Knobs readKnobs() const;

    // The knobs that are played: sway, the Fill pad and energy laid over k. Caller holds engineLock.
    talvek::Knobs perfKnobs(talvek::Knobs k) const;

    // The sound half of a block (processor/SoundBlock.cpp). readSound turns the sound parameters,
    // LFO offsets and performance effects into the synth's settings for this block (called
    // before the engine lock is taken); renderSound renders the drums, voices, effects and master
    // into the output and feeds the meters and the recorder (called with the lock held).
    void readSound(double bpm);
    void renderSound(juce::AudioBuffer<float>& buffer, int numSamples);

    // Index of a parameter id in paramList, or -1.
    int paramIndex(const juce::String& id) const;

    // The one instance in the process that owns the Launchpad ports (null when none).
    static std::atomic<TalvekProcessor*> lpOwner;

    // The 24 parameters of the Launchpad's three fader pages.
    static const char* const lpFaderIds[3][8];

    static constexpr int maxIndexedParams = 256;
    static constexpr int mapSize = 4096;

    // ---- Group 1: parameters and mode
    juce::AudioProcessorValueTreeState parameters;
    bool isStandalone = false;
    talvek::Recorder recorder;

    // ---- Group 2: parameter hand-over and MIDI learn
    std::array<std::atomic<juce::int32>, mapSize> midiMap;
    std::array<juce::uint8, mapSize> lastControllerValue {};
    std::array<std::atomic<float>, maxIndexedParams> pendingValues; // normalised 0..1, -1 = none
    juce::Array<juce::RangedAudioParameter*> paramList;
    std::array<juce::int32, maxIndexedParams> paramKind {}; // choices: count; switch 2; int -1; float 0
    std::atomic<juce::int32> learnTarget { -1 }, learnResult { -1 }, mapRevision { 0 }, learnCounter { 0 },
        learnCandidate { -1 };
    std::atomic<juce::uint32> learnCandidateTime { 0 };
    juce::String lastLearned;

    // ---- Group 3: engine
    juce::SpinLock engineLock;
    talvek::Engine engine;

    // ---- Group 4: parameter value cache
    talvek::ParamCache cache;
    talvek::dsp::Synth synth;

    // ---- Group 5: sequencer, performance and LFO state
    struct KeyboardPlay
    {
        std::array<juce::int32, 16> heldNotes {};
        juce::int32 heldCount = 0;
        juce::int64 lastChordTime = -1;
        bool midiPlayState = false;
    } keys;
    std::atomic<juce::int32> pendingRoot { -1 };
    juce::int32 rootIndex = -1, chainOnIndex = -1, algoIndex = -1;
    std::array<bool, 6> momentary {}, lpMomentary {}, pageMomentary {};
    juce::int32 lastStep = -1, stepCounter = 0, lastDubStep = -1; // step-playback counters
    // Parameter index table (-1 when the layout lacks the id).
    juce::int32 stepsIndex = -1, chordIndex = -1, acidOctIndex = -1, acidOnIndex = -1, dubOnIndex = -1,
                bassOnIndex = -1, acid2OnIndex = -1, percOnIndex = -1, xfadeIndex = -1, xfAIndex = -1,
                xfBIndex = -1, triggerIndex = -1, feelIndex = -1, cellIndex = -1, dubOctIndex = -1,
                scaleIndex = -1, energyIndex = -1, rootSeqOnIndex = -1, dubRateIndex = -1;
    juce::Random diceRandom;
    std::array<std::array<juce::int32, 8>, 3> lpFaderIndex {};
    std::atomic<bool> acid2Enabled { false };
    std::atomic<bool> throwAcidHeld { false }, throwDubHeld { false };
    double throwAcidLevel = 0.0, throwDubLevel = 0.0;
    std::array<std::atomic<float>, maxIndexedParams> armedValues; // normalised, -1 = none
    std::atomic<bool> armedPending { false }, armedBeatClear { false };
    std::array<std::atomic<float>, 10> lfoOffsets;
    std::array<std::array<std::atomic<float>, 16>, 2> lfoDrawPoints;
    std::array<std::atomic<bool>, 2> lfoDrawSteps;
    std::atomic<double> lfoPosition { 0.0 };

    // ---- Group 6: Launchpad connection and MIDI ports
    std::atomic<bool> lpRefreshRequest { true };
    bool lpInitialised = false;
    juce::uint8 lpPage = 0;
    std::array<juce::uint16, 128> lpLedCache {};
    juce::SpinLock lpOutLock;
    juce::MidiBuffer lpSendBuffer;
    juce::int32 lpScanCountdown = 60, lpOffTicks = 0;
    std::atomic<bool> lpOutOpen { false }, lpInOpen { false };
    std::array<std::atomic<juce::int32>, 8> rootSeq;
    juce::int32 rootSeqPos = -1, rootSeqCounter = 0;
    float lastXfade = -1.0f;
    juce::int32 lastXfadeA = -1, lastXfadeB = -1;
    juce::String clockPortName { "auto" };
    std::array<juce::String, 4> voicePortNames;
    std::array<juce::int32, 4> voiceChannels { 1, 2, 3, 6 };
    juce::int32 slideCc = -1;
    std::array<std::atomic<juce::int32>, 2> slideHeld;
    juce::SpinLock inFilterLock;
    juce::StringArray inputNames;
    juce::Array<juce::int32> inputMasks;
    std::array<juce::MidiBuffer, 10> portSendBuffers;
    juce::int32 portReopenCountdown = 60;
    juce::uint32 jitterState = 0x9E3779B9u;

    // ---- Group 7: drum machine and queues
    talvek::mod::Beat beat;
    std::array<talvek::BeatSlot, 8> beatSlots {};
    juce::int32 currentBeatSlot = -1;

    // ---- Group 8: services
    bool servicesOff = false;
    juce::var updateInfo;
    std::shared_ptr<std::atomic<bool>> updateReady = std::make_shared<std::atomic<bool>>(false);
    juce::File dataFolder;

    // ---- Group 9: transport and published values
    double sampleRate = 44100.0;
    std::atomic<float> bandLow { 0.0f }, bandHigh { 0.0f };
    juce::int64 samplePos = 0;
    bool running = false;
    double expectedPosition = -1.0;
    std::atomic<bool> playRequest { true };
    std::atomic<float> internalBpm { 126.0f }, effectiveBpm { 126.0f };
    std::atomic<juce::int32> publishedStep { -1 }, publishedDubStep { -1 };
    std::atomic<bool> publishedRunning { false };
    juce::CriticalSection uiStoreLock;
    juce::DynamicObject::Ptr uiStore { new juce::DynamicObject() };

private:
    void buildIndexTables();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TalvekProcessor)
};
