/*
 * Plays a steady sine and a regular note, then spoils them as a fault mask fixed at construction
 * asks. Each processBlock call first writes the well-behaved output, then lets the set faults
 * overwrite a sample, add MIDI or burn time, and only then advances the sample and block counters.
 * Those counters time both the note and the faults, and they run from construction without a
 * reset. The remaining faults act outside the audio path, in the saved state and in one
 * parameter's text conversion.
 */
#pragma once
// A small instrument with switchable faults, to show that the validator's and the soak's checks
// catch what they claim to. Without faults it is well-behaved: a quiet sine, one note per 4800
// samples while the transport plays (each ended), a parameter-tree state.

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>

class FaultyProcessor : public juce::AudioProcessor
{
public:
    // Single bits, so faults can be combined with |, which yields the int the constructor takes.
    // Faults tied to one block use block index 10, the eleventh, since the count starts at 0.
    enum Fault
    {
        none = 0,
        nanOutput = 1 << 0,      // NaN from the third block on
        subnormalOutput = 1 << 1,
        loudOutput = 1 << 2,     // a sample at 1.5
        largeBlockNaN = 1 << 3,  // NaN in blocks longer than prepared
        stuckNote = 1 << 4,      // one note-on that never ends
        doubleNoteOn = 1 << 5,   // a note-on repeated while it sounds
        strayNoteOff = 1 << 6,   // a note-off for a key that is silent
        driftingCost = 1 << 7,   // each block costs more than the one before
        stateCounter = 1 << 8,   // every save in the process differs from the one before
        stateDropsMode = 1 << 9, // the state leaves out the "mode" parameter
        lossyText = 1 << 10,     // the text of "bad" reads back as something else
    };

    explicit FaultyProcessor(int faultMask = none)
        : juce::AudioProcessor(BusesProperties().withOutput("Out", juce::AudioChannelSet::stereo(), true)),
          faults(faultMask), tree(*this, nullptr, "FAULTY", layout())
    {
    }

    const juce::String getName() const override { return "Faulty"; }
    // Neither the phase nor the counters are reset here, so preparing again does not bring back
    // the faults of block 10.
    void prepareToPlay(double sr, int block) override
    {
        sampleRate = sr;
        prepared = block;
    }
    void releaseResources() override {}

    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        const int n = buffer.getNumSamples();
        midi.clear();
        // Without a play head, or with one that gives no position, the transport counts as
        // playing.
        bool playing = true;
        if (auto* head = getPlayHead())
            if (auto pos = head->getPosition())
                playing = pos->getIsPlaying();

        for (int i = 0; i < n; ++i)
        {
            const float v = 0.25f * float(std::sin(phase));
            phase += 2.0 * juce::MathConstants<double>::pi * 440.0 / sampleRate;
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                buffer.setSample(c, i, v);
            // Counts samples processed since construction, not the transport's position: it goes
            // on while the transport is stopped, and after a start the next note waits for the
            // next multiple of 4800.
            const juce::int64 t = samples + i;
            // A note runs from sample 0 to 2400, the next from 4800 to 7200. If the transport has
            // stopped, the off goes out on the block's first sample instead. Asking for sounding
            // keeps every off paired with an on.
            if (sounding && (t % 4800 == 2400 || !playing))
            {
                midi.addEvent(juce::MidiMessage::noteOff(1, 60), i);
                sounding = false;
            }
            if (playing && t % 4800 == 0)
            {
                midi.addEvent(juce::MidiMessage::noteOn(1, 60, juce::uint8(100)), i);
                sounding = true;
            }
        }
        // On the last sample only, so a check that looks just at the start of a block would miss
        // it.
        if ((faults & nanOutput) != 0 && blocks >= 2)
            buffer.setSample(0, n - 1, std::nanf(""));
        // The smallest normal float is about 1.2e-38, so 1e-40 is subnormal. It sits in the second
        // channel, for one block.
        if ((faults & subnormalOutput) != 0 && blocks == 10)
            buffer.setSample(1, 0, 1.0e-40f);
        if ((faults & loudOutput) != 0 && blocks == 10)
            buffer.setSample(0, 0, 1.5f);
        if ((faults & largeBlockNaN) != 0 && n > prepared)
            buffer.setSample(0, 0, std::nanf(""));
        // The added notes use channels and keys of their own, so the regular note on channel 1,
        // key 60 stays correctly paired.
        if ((faults & stuckNote) != 0 && blocks == 10)
            midi.addEvent(juce::MidiMessage::noteOn(3, 40, juce::uint8(90)), 0);
        // Three events at samples 0, 1 and 2 need a block of at least 3 samples; if block 10 is
        // shorter, this fault never shows.
        if ((faults & doubleNoteOn) != 0 && blocks == 10 && n >= 3)
        {
            midi.addEvent(juce::MidiMessage::noteOn(5, 50, juce::uint8(100)), 0);
            midi.addEvent(juce::MidiMessage::noteOn(5, 50, juce::uint8(100)), 1);
            midi.addEvent(juce::MidiMessage::noteOff(5, 50), 2);
        }
        if ((faults & strayNoteOff) != 0 && blocks == 10)
            midi.addEvent(juce::MidiMessage::noteOff(4, 41), 0);
        if ((faults & driftingCost) != 0)
        {
            // volatile keeps the compiler from dropping the loop. The work grows by 400 roots a
            // block: none in block 0, 40000 in block 100.
            volatile double sink = 0.0;
            for (juce::int64 k = 0; k < blocks * 400; ++k)
                sink = sink + std::sqrt(double(k));
        }
        samples += n;
        ++blocks;
    }

    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }
    double getTailLengthSeconds() const override { return 0.0; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}

    void getStateInformation(juce::MemoryBlock& dest) override
    {
        // A copy, so the faults below change what is saved and not the live parameters.
        auto state = tree.copyState();
        if ((faults & stateCounter) != 0)
            state.setProperty("saves", ++saves, nullptr);
        // Runs backwards, so that removing a child does not shift those still to be visited.
        if ((faults & stateDropsMode) != 0)
            for (int i = state.getNumChildren(); --i >= 0;)
                if (state.getChild(i).getProperty("id").toString() == "mode")
                    state.removeChild(i, nullptr);
        if (auto xml = state.createXml())
            copyXmlToBinary(*xml, dest);
    }

    void setStateInformation(const void* data, int size) override
    {
        // Null for data that does not hold the XML written on saving; the current state then
        // stays.
        auto xml = getXmlFromBinary(data, size);
        if (xml == nullptr)
            return;
        tree.replaceState(juce::ValueTree::fromXml(*xml));
    }

private:
    juce::AudioProcessorValueTreeState::ParameterLayout layout() const
    {
        // Text in hundredths, read back by dropping everything but the number.
        const auto hundredths = juce::AudioParameterFloatAttributes()
                                    .withStringFromValueFunction([](float v, int) { return juce::String(juce::roundToInt(v * 100.0f)); })
                                    .withValueFromStringFunction([](const juce::String& t) { return t.retainCharacters("-0123456789.").getFloatValue() / 100.0f; });
        // Copied into the lambda below, so the text function needs no pointer to this object. With
        // the fault, 0.6 is written as "0.600" and read back as 0.3.
        const bool lossy = (faults & lossyText) != 0;
        const auto bad = juce::AudioParameterFloatAttributes()
                             .withStringFromValueFunction([](float v, int) { return juce::String(v, 3); })
                             .withValueFromStringFunction([lossy](const juce::String& t) { return lossy ? t.getFloatValue() * 0.5f : t.getFloatValue(); });
        juce::AudioProcessorValueTreeState::ParameterLayout l;
        // 0.5 is shown as "50", and 50 / 100 gives 0.5 again.
        l.add(std::make_unique<juce::AudioParameterFloat>(juce::ParameterID { "level", 1 }, "Level", juce::NormalisableRange<float>(0.0f, 1.0f), 0.5f, hundredths));
        l.add(std::make_unique<juce::AudioParameterFloat>(juce::ParameterID { "swing", 1 }, "Swing", juce::NormalisableRange<float>(0.0f, 0.6f), 0.0f, hundredths));
        l.add(std::make_unique<juce::AudioParameterChoice>(juce::ParameterID { "mode", 1 }, "Mode", juce::StringArray { "A", "B", "C" }, 1));
        l.add(std::make_unique<juce::AudioParameterBool>(juce::ParameterID { "on", 1 }, "On", true));
        l.add(std::make_unique<juce::AudioParameterInt>(juce::ParameterID { "count", 1 }, "Count", 0, 8, 2));
        l.add(std::make_unique<juce::AudioParameterFloat>(juce::ParameterID { "bad", 1 }, "Bad", juce::NormalisableRange<float>(0.0f, 1.0f), 0.6f, bad));
        return l;
    }

    // Must stay declared before tree: members are initialised in this order, and layout(), called
    // to build tree, reads it.
    int faults;
    juce::AudioProcessorValueTreeState tree;
    double sampleRate = 44100.0, phase = 0.0;
    int prepared = 512;
    // Shared by all instances, so saves from two processors in the same state differ as well.
    static inline int saves = 0;
    juce::int64 samples = 0, blocks = 0;
    bool sounding = false;
};
