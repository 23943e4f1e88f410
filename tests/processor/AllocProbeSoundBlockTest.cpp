// The sound half on its own under the allocation probe: readSound, Synth::setParams and
// renderSound allocate nothing and wait on nothing, whatever the settings, with the standalone
// line input on and while the recorder takes the output.
#include "support/AllocProbe.h"
#include "support/Fixtures.h"
#include "support/PlainParam.h"

#include "processor/TalvekProcessor.h"

#include <gtest/gtest.h>

using namespace talvek::test;

namespace
{
// One table row. The setup is a plain function pointer that runs after prepareToPlay, so it
// changes a processor that is already prepared.
struct Case
{
    const char* name;
    juce::AudioProcessor::WrapperType type;
    int blockSize;
    bool record;
    void (*setup)(TalvekProcessor&);
};

void noSetup(TalvekProcessor&) {}

// Parameters go through setPlain, while the last four values are written straight into the
// processor's own fields.
void everything(TalvekProcessor& p)
{
    for (const auto& [id, v] : std::initializer_list<std::pair<const char*, float>> {
             { "acid2On", 1 }, { "padLevel", 0.6f }, { "bassMode", 1 }, { "bassLevel", 0.7f }, { "beatOn", 1 },
             { "beatRumble", 0.6f }, { "beatHatSend", 0.5f }, { "warm", 1 }, { "filt", 1 }, { "noise", 1 },
             { "ens", 1 }, { "dlyAge", 1 }, { "dlyPing", 1 }, { "energy", -0.7f }, { "beatKey", 1 } })
        setPlain(p.parameters, id, v);
    p.throwAcidLevel = 0.8;
    p.beatThrowLevel = 0.5;
    p.momentary[5] = true;
    p.lfoOffsets[talvek::lfoReso] = 0.3f;
}

void lineIn(TalvekProcessor& p)
{
    setPlain(p.parameters, "lineIn", 1);
    setPlain(p.parameters, "lineMode", 2);
    setPlain(p.parameters, "lineSend", 0.5f);
}

// Each blockSize sizes both prepareToPlay and the buffer, so the 9000 row is announced to the
// processor rather than sprung on it.
const Case cases[] = {
    { "defaults", juce::AudioProcessor::wrapperType_Undefined, 128, false, noSetup },
    { "everything on", juce::AudioProcessor::wrapperType_Undefined, 512, false, everything },
    { "line input", juce::AudioProcessor::wrapperType_Standalone, 256, false, lineIn },
    { "recording", juce::AudioProcessor::wrapperType_Standalone, 128, true, everything },
    { "longest block", juce::AudioProcessor::wrapperType_Undefined, 8192, false, everything },
    { "beyond the scratch", juce::AudioProcessor::wrapperType_Undefined, 9000, false, everything },
};
} // namespace

TEST(AllocProbeSoundBlock, ReadSoundSetParamsAndRenderSoundAllocateNothing)
{
    // With the probe off every count would be zero, and a pass would prove nothing.
    if (!probeAvailable())
        GTEST_SKIP() << "a sanitizer owns the allocator: the probe is off in this build";
    for (const auto& c : cases)
    {
        // JUCE's AudioProcessor takes its wrapper type during construction, so this scope has to
        // open before proc is declared.
        const ScopedWrapperType wrapper(c.type);
        TalvekProcessor proc;
        proc.stopTimer();
        proc.prepareToPlay(48000.0, c.blockSize);
        c.setup(proc);
        juce::TemporaryFile temp(".wav");
        if (c.record)
        {
            // Started ahead of the probed region, so the cost of opening the file is not counted.
            ASSERT_TRUE(proc.recorder.start(temp.getFile(), 48000.0));
        }
        juce::AudioBuffer<float> buffer(2, c.blockSize);
        const talvek::dsp::SoundParams params = proc.synth.getParams();

        resetProbe();
        ProbeCounts total;
        for (int b = 0; b < 40; ++b)
        {
            // Refilled for each block, because renderSound is handed this same buffer.
            for (int i = 0; i < c.blockSize; ++i) // a line signal where there is an input
                buffer.setSample(0, i, 0.1f * float(std::sin(0.01 * double(i))));
            // Notes come at blocks 0, 8, 16, 24 and 32 with pitches 45, 53, 49, 45 and 53; the
            // first flag is true at 0, 16 and 32. Queuing them stays outside the probe.
            if (b % 8 == 0)
                proc.synth.acidOn(proc.sequencer.samplePosition() + 10, 45 + b % 12, b % 16 == 0, false, 1200.0);
            // The value given to readSound climbs from 126 to 165, so no two blocks pass the same
            // one.
            total += probeDuring([&] {
                proc.readSound(126.0 + b);
                proc.synth.setParams(params);
                proc.renderSound(buffer, c.blockSize);
            });
            // processBlock is not called here, so the test itself ends the sequencer's block,
            // outside the count.
            proc.sequencer.endBlock(c.blockSize);
        }
        std::printf("%-20s allocations %ld frees %ld locks %ld\n", c.name, total.allocations, total.frees, total.locks);
        EXPECT_EQ(total.allocations, 0) << c.name;
        EXPECT_EQ(total.frees, 0) << c.name;
        EXPECT_EQ(total.locks, 0) << c.name;
        if (total.total() > 0)
            for (const auto& e : probeEvents())
                ADD_FAILURE() << c.name << ": " << e.kind << " in " << e.site();
        // temp is destroyed before proc, so recording has to end here, while the file still
        // exists.
        if (c.record)
            proc.recorder.stop();
    }
}
