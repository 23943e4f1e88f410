// The processor's sound half: one render of drums, voices, effects and master per block, the
// standalone line input, the internal-sound switch, the published band levels and the recorder
// feed. Blocks are driven the way processBlock drives them: readSound, renderSound, then the
// block's sample position advances.
#include "processor/TalvekProcessor.h"

#include "support/Fixtures.h"
#include "support/PlainParam.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// Owns one processor, prepared for blocks of 512 with its timer stopped, so nothing but the test
// moves it on. Tests queue events at absolute sample times, then call render or renderAll, which
// carry the position forward from block to block.
struct SoundBlock
{
    std::unique_ptr<TalvekProcessor> proc;

    explicit SoundBlock(double sr = 48000.0, juce::AudioProcessor::WrapperType type = juce::AudioProcessor::wrapperType_Undefined)
    {
        // The wrapper type has to be in force while the constructor runs, because JUCE fixes an
        // AudioProcessor's wrapperType at construction. That is why proc is built here in the body
        // and not in an initialiser list.
        const ScopedWrapperType wrapper(type);
        proc = std::make_unique<TalvekProcessor>();
        proc->stopTimer(); // these tests drive everything themselves
        proc->prepareToPlay(sr, 512);
    }

    void set(const char* id, float plain) { setPlain(proc->parameters, id, plain); }

    // Plays the first n frames of buffer at a fixed tempo of 126. endBlock comes last: queued
    // events carry absolute times, so moving the position before renderSound would shift them
    // against the block.
    void render(juce::AudioBuffer<float>& buffer, int n)
    {
        proc->readSound(126.0);
        proc->renderSound(buffer, n);
        proc->sequencer.endBlock(n);
    }

    // A fixed little scene: acid notes, a chord and a few drum hits at known times.
    void queueScene()
    {
        auto& p = *proc;
        set("beatOn", 1.0f);
        // Hits fall every 6000 samples, an eighth of a second at 48 kHz. The pitches run 45, 50,
        // 55, 48, 53, 46, 51, 56, and kick and hat alternate, with the hats at 0.6. A test that
        // renders 24576 frames reaches the first five of the eight steps.
        for (int i = 0; i < 8; ++i)
        {
            p.synth.acidOn(i * 6000, 45 + (i * 5) % 12, i % 3 == 0, i % 4 == 3, 900.0 + 200.0 * i);
            p.beat.triggers.push({ i * 6000, i % 2 ? 0.6 : 1.0, 6000.0, i % 2 ? talvek::laneHat : talvek::laneKick });
        }
        p.synth.acidOff(8 * 6000);
        const int chord[3] = { 57, 60, 64 };
        // Sample 3000 lies halfway between the first two steps, so the chord starts apart from any
        // drum hit or acid note.
        p.synth.dub.trigger(3000, chord, 3, 1500.0, 0.5);
    }

    // Renders frames in blocks of blockSize into one interleaved-free stereo record.
    std::vector<float> renderAll(int frames, int blockSize)
    {
        // Each block appends its n left samples and then its n right samples, so the layout
        // depends on blockSize. Two records can be compared directly only if they were made with
        // the same block size.
        std::vector<float> out;
        juce::AudioBuffer<float> buffer(2, blockSize);
        for (int done = 0; done < frames; done += blockSize)
        {
            // The last block may be short: 24576 frames in blocks of 100 end with one of 76.
            const int n = std::min(blockSize, frames - done);
            // The buffer is reused, so without this the previous block's output would be handed
            // back as input.
            buffer.clear();
            render(buffer, n);
            for (int ch = 0; ch < 2; ++ch)
                out.insert(out.end(), buffer.getReadPointer(ch), buffer.getReadPointer(ch) + n);
        }
        return out;
    }
};

double rms(const float* x, int n)
{
    double s = 0.0;
    for (int i = 0; i < n; ++i)
        s += double(x[i]) * double(x[i]);
    // The divisor is at least 1, so an empty range gives 0 and not a division by zero.
    return std::sqrt(s / std::max(n, 1));
}

// Fills the whole channel. The phase comes from the absolute sample index start + i, so
// consecutive blocks join without a click as long as start is the running sample position.
void fillSine(juce::AudioBuffer<float>& b, int channel, double hz, double sr, float amp, juce::int64 start)
{
    for (int i = 0; i < b.getNumSamples(); ++i)
        b.setSample(channel, i, amp * float(std::sin(2.0 * M_PI * hz * double(start + i) / sr)));
}
} // namespace

TEST(SoundBlockRender, TwoRendersOfOneStateAreBitIdentical)
{
    SoundBlock a, b;
    a.queueScene();
    b.queueScene();
    const auto x = a.renderAll(48000, 512);
    const auto y = b.renderAll(48000, 512);
    ASSERT_EQ(x.size(), y.size());
    // Comparing bytes is stricter than comparing floats: it tells 0.0 from -0.0, and there is no
    // tolerance to hide a small drift.
    EXPECT_EQ(std::memcmp(x.data(), y.data(), x.size() * sizeof(float)), 0);
    EXPECT_GT(rms(x.data(), int(x.size())), 0.01); // it did play
    for (float v : x)
        ASSERT_TRUE(std::isfinite(v) && std::abs(v) <= 1.0f);
}

TEST(SoundBlockRender, BlockSizeDoesNotChangeTheBits)
{
    SoundBlock reference;
    reference.queueScene();
    // 24576 frames are exactly three blocks of 8192, so the largest size is also tested across
    // block borders.
    const auto x = reference.renderAll(3 * 8192, 512);
    // The processor was prepared for 512, so 8192 also covers blocks much longer than announced.
    for (int blockSize : { 1, 7, 64, 100, 8192 })
    {
        SoundBlock s;
        s.queueScene();
        const auto y = s.renderAll(3 * 8192, blockSize);
        // renderAll stores each block's channels one after the other: compare per channel.
        std::vector<float> xl, yl;
        // Collects one channel from a renderAll record. What is left at each step holds both
        // channels, so half of it bounds the frames of the last block. With bs 100 and 49152
        // values, the last step starts at 49000 and takes 152 / 2 = 76 per channel.
        auto split = [](const std::vector<float>& v, int bs, int ch) {
            std::vector<float> out;
            for (size_t at = 0; at < v.size();)
            {
                const size_t n = std::min(size_t(bs), (v.size() - at) / 2);
                out.insert(out.end(), v.begin() + long(at + size_t(ch) * n), v.begin() + long(at + size_t(ch) * n + n));
                at += 2 * n;
            }
            return out;
        };
        for (int ch = 0; ch < 2; ++ch)
        {
            const auto a = split(x, 512, ch), b = split(y, blockSize, ch);
            ASSERT_EQ(a.size(), b.size());
            // The size itself stands for no difference, so a failure prints the index of the first
            // sample that differs.
            size_t firstDiff = a.size();
            for (size_t i = 0; i < a.size() && firstDiff == a.size(); ++i)
                if (std::memcmp(&a[i], &b[i], sizeof(float)) != 0)
                    firstDiff = i;
            EXPECT_EQ(firstDiff, a.size()) << "block size " << blockSize << " channel " << ch;
        }
    }
}

TEST(SoundBlockRender, DrumsRenderInBlocksUpTo8192Frames)
{
    SoundBlock s;
    s.set("beatOn", 1.0f);
    // With acid and dub off, the level check at the end can only be met by the drum hit.
    s.set("acidOn", 0.0f);
    s.set("dubOn", 0.0f);
    s.proc->beat.triggers.push({ 100, 1.0, 6000.0, talvek::laneKick });
    juce::AudioBuffer<float> big(2, 8193);
    s.render(big, 8193); // too long for the drum scratch: the hit stays queued
    EXPECT_EQ(s.proc->beat.triggers.count, 1);
    juce::AudioBuffer<float> buffer(2, 8192);
    // The long block still moved the position on, which leaves the queued time of 100 behind it.
    // The hit is moved to 100 samples into the next block.
    s.proc->beat.triggers.items[0].time = s.proc->sequencer.samplePosition() + 100;
    s.render(buffer, 8192);
    EXPECT_EQ(s.proc->beat.triggers.count, 0);
    EXPECT_GT(rms(buffer.getReadPointer(0), 8192), 0.01);
}

TEST(SoundBlockRender, InternalSoundOffIsExactSilence)
{
    SoundBlock s;
    s.queueScene();
    s.set("sound", 0.0f);
    juce::AudioBuffer<float> buffer(2, 512);
    // 40 blocks are 20480 samples, which takes in the steps at 0, 6000, 12000 and 18000 and the
    // chord, so there is something to mute. The buffer is never cleared here, so the zeros must
    // come from renderSound.
    for (int b = 0; b < 40; ++b)
    {
        s.render(buffer, 512);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                ASSERT_EQ(buffer.getSample(ch, i), 0.0f);
    }
}

TEST(SoundBlockRender, ChannelsBeyondTheSecondAreCleared)
{
    SoundBlock s;
    s.queueScene();
    juce::AudioBuffer<float> buffer(4, 256);
    for (int b = 0; b < 20; ++b)
    {
        // Refilled before each block, so a clear that happened only once would be caught from the
        // second block on.
        for (int ch = 2; ch < 4; ++ch)
            juce::FloatVectorOperations::fill(buffer.getWritePointer(ch), 0.5f, 256);
        s.render(buffer, 256);
        EXPECT_EQ(buffer.getMagnitude(2, 0, 256), 0.0f);
        EXPECT_EQ(buffer.getMagnitude(3, 0, 256), 0.0f);
    }
}

TEST(SoundBlockLine, ModesRouteTheInputInTheStandaloneApp)
{
    // left and right are the expected levels before the monitoring gain; the checks below multiply
    // them by 0.75.
    struct Case { int mode, inputs; float left, right; };
    // Input 0 carries 0.25, input 1 carries -0.5.
    const Case cases[] = {
        { 0, 2, 0.25f, 0.25f },  // Mono L
        { 1, 2, -0.5f, -0.5f },  // Mono R
        { 2, 2, 0.25f, -0.5f },  // Stereo
        { 1, 1, 0.25f, 0.25f },  // Mono R with one input: input 0
        { 2, 1, 0.25f, 0.25f },  // Stereo with one input: input 0 on both sides
    };
    for (const auto& c : cases)
    {
        SoundBlock s(48000.0, juce::AudioProcessor::wrapperType_Standalone);
        // The one-input cases need a mono input bus, since the number of inputs follows from the
        // bus layout while the buffer has two channels in every case.
        if (c.inputs == 1)
        {
            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses.add(juce::AudioChannelSet::mono());
            layout.outputBuses.add(juce::AudioChannelSet::stereo());
            ASSERT_TRUE(s.proc->setBusesLayout(layout));
        }
        s.set("sound", 0.0f); // only the line is heard
        s.set("lineIn", 1.0f);
        s.set("lineMode", float(c.mode));
        s.set("lineLevel", 0.5f); // monitoring gain 1.5 x 0.5
        juce::AudioBuffer<float> buffer(2, 256);
        for (int b = 0; b < 3; ++b)
        {
            // The output is written over the input in the same buffer, so the input is filled
            // again for each block.
            juce::FloatVectorOperations::fill(buffer.getWritePointer(0), 0.25f, 256);
            // With one input, channel 1 holds 0.9, a level that no case expects. Reading it by
            // mistake would give 0.675 where 0.1875 is due.
            juce::FloatVectorOperations::fill(buffer.getWritePointer(1), c.inputs > 1 ? -0.5f : 0.9f, 256);
            s.render(buffer, 256);
            if (b == 0)
            {
                // The monitoring gain ramps up from 0 over the first block.
                EXPECT_NEAR(buffer.getSample(0, 0), 0.0f, 1e-6f);
                EXPECT_NEAR(buffer.getSample(0, 255), c.left * 0.75f, 0.01f);
            }
        }
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " inputs " << c.inputs);
        // By the third block the ramp is over and the gain is steady, hence the tight tolerance:
        // 0.25 gives 0.1875 and -0.5 gives -0.375.
        EXPECT_NEAR(buffer.getSample(0, 100), c.left * 0.75f, 1e-6f);
        EXPECT_NEAR(buffer.getSample(1, 100), c.right * 0.75f, 1e-6f);
    }
}

TEST(SoundBlockLine, PluginsHaveNoLineInput)
{
    // The same switch that opens the line in the standalone cases is set here, so the wrapper type
    // is what keeps the input out.
    SoundBlock s(48000.0, juce::AudioProcessor::wrapperType_VST3);
    s.set("sound", 0.0f);
    s.set("lineIn", 1.0f);
    juce::AudioBuffer<float> buffer(2, 256);
    for (int b = 0; b < 3; ++b)
    {
        juce::FloatVectorOperations::fill(buffer.getWritePointer(0), 0.25f, 256);
        s.render(buffer, 256);
        EXPECT_EQ(buffer.getMagnitude(0, 256), 0.0f);
    }
}

TEST(SoundBlockMeters, PublishedBandsSeparateLowAndHigh)
{
    struct Case { double hz; bool lowLouder; };
    const Case cases[] = { { 100.0, true }, { 5000.0, false } };
    for (const auto& c : cases)
    {
        SoundBlock s(48000.0, juce::AudioProcessor::wrapperType_Standalone);
        s.set("sound", 0.0f);
        s.set("lineIn", 1.0f);
        s.set("lineMode", 2.0f);
        juce::AudioBuffer<float> buffer(2, 480);
        for (int b = 0; b < 50; ++b) // half a second: the 60 ms smoothing has settled
        {
            // The position is read before render advances it, so both channels carry one unbroken
            // sine in phase.
            fillSine(buffer, 0, c.hz, 48000.0, 0.3f, s.proc->sequencer.samplePosition());
            fillSine(buffer, 1, c.hz, 48000.0, 0.3f, s.proc->sequencer.samplePosition());
            s.render(buffer, 480);
        }
        const float low = s.proc->bandLow.load(), high = s.proc->bandHigh.load();
        SCOPED_TRACE(c.hz);
        ASSERT_TRUE(std::isfinite(low) && std::isfinite(high));
        if (c.lowLouder)
            EXPECT_GT(low, 4.0f * high);
        else
            EXPECT_GT(high, 4.0f * low);
        // The ratio alone would pass on two tiny values such as 0.001 and 0.0001, so the louder
        // band must also reach a real level.
        EXPECT_GT(std::max(low, high), 0.05f);
    }
}

TEST(SoundBlockRecorder, RecordsTheFinalOutput)
{
    struct Case { bool monoBus; };
    for (const Case c : { Case { false }, Case { true } })
    {
        SoundBlock s(48000.0, juce::AudioProcessor::wrapperType_Standalone);
        if (c.monoBus)
        {
            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses.add(juce::AudioChannelSet::stereo());
            layout.outputBuses.add(juce::AudioChannelSet::mono());
            ASSERT_TRUE(s.proc->setBusesLayout(layout));
        }
        s.queueScene();
        juce::TemporaryFile temp(".wav");
        ASSERT_TRUE(s.proc->recorder.start(temp.getFile(), 48000.0));
        juce::AudioBuffer<float> buffer(2, 480), played(2, 4800);
        for (int b = 0; b < 10; ++b)
        {
            buffer.clear();
            s.render(buffer, 480);
            played.copyFrom(0, b * 480, buffer, 0, 0, 480);
            // On a mono bus only channel 0 is the output, and the file is expected to carry it on
            // both sides.
            played.copyFrom(1, b * 480, buffer, c.monoBus ? 0 : 1, 0, 480);
        }
        // Recording is stopped before the file is opened, so that the reader sees all 4800 frames.
        EXPECT_EQ(s.proc->recorder.stop(), temp.getFile());
        juce::WavAudioFormat wav;
        // release hands the stream to createReaderFor. The reader owns it on success, and the true
        // argument has JUCE delete it if opening fails.
        std::unique_ptr<juce::AudioFormatReader> reader(wav.createReaderFor(temp.getFile().createInputStream().release(), true));
        ASSERT_NE(reader, nullptr);
        ASSERT_EQ(reader->lengthInSamples, 4800);
        juce::AudioBuffer<float> back(2, 4800);
        reader->read(&back, 0, 4800, 0, true, true);
        SCOPED_TRACE(c.monoBus ? "mono bus" : "stereo bus");
        // The tolerance leaves room for a 24-bit step of about 1.2e-7, but 16-bit rounding, with
        // steps near 3e-5, would fail.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 4800; ++i)
                ASSERT_NEAR(back.getSample(ch, i), played.getSample(ch, i), 2e-7f) << ch << " " << i;
        EXPECT_GT(played.getRMSLevel(0, 0, 4800), 0.001f);
    }
}

namespace
{
// The default state with a fixed pattern seed and generator state, played by processBlock on
// the internal clock for frames samples in blocks of blockSize.
std::vector<float> playDefault(int frames, int blockSize)
{
    const ScopedWrapperType wrapper(juce::AudioProcessor::wrapperType_Undefined);
    TalvekProcessor proc;
    proc.stopTimer();
    proc.setRateAndBufferSizeDetails(48000.0, blockSize);
    proc.prepareToPlay(48000.0, blockSize);
    {
        // The engine is changed under its lock, after prepareToPlay and before the first block, so
        // each run starts from the same pattern and generator state.
        const juce::SpinLock::ScopedLockType sl(proc.engineLock);
        proc.engine.rng = 0x1234567u;
        proc.engine.regen(4242u, proc.readKnobs());
    }
    // All left samples come first and then all right ones, whatever the block size, so two results
    // can be compared directly without the splitting that renderAll needs.
    std::vector<float> out(size_t(frames) * 2);
    juce::AudioBuffer<float> buffer(2, blockSize);
    juce::MidiBuffer midi;
    for (int done = 0; done < frames;)
    {
        const int n = std::min(blockSize, frames - done);
        // processBlock takes its length from the buffer, so a short last block needs a buffer of
        // exactly n samples. The final true keeps the allocated memory.
        buffer.setSize(2, n, false, false, true);
        buffer.clear();
        // Events that processBlock may have left in the buffer must not come back as input to the
        // next block.
        midi.clear();
        proc.processBlock(buffer, midi);
        std::copy_n(buffer.getReadPointer(0), n, out.begin() + done);
        std::copy_n(buffer.getReadPointer(1), n, out.begin() + frames + done);
        done += n;
    }
    return out;
}
} // namespace

TEST(SoundBlockInstrument, DefaultStatePlaysCleanAndRepeatable)
{
    // 32 beats at 126 BPM and 48 kHz make 731428 frames, a little over 15 seconds.
    const int frames = int(8 * 4 * 60.0 / 126.0 * 48000.0); // eight bars
    const auto reference = playDefault(frames, 512);
    double peak = 0.0, sum = 0.0;
    long denormals = 0;
    for (float v : reference)
    {
        ASSERT_TRUE(std::isfinite(v));
        peak = std::max(peak, double(std::abs(v)));
        sum += double(v) * double(v);
        // Counts values that are not zero but lie below the smallest normal float, which can slow
        // later processing badly.
        denormals += v != 0.0f && std::abs(v) < std::numeric_limits<float>::min();
    }
    EXPECT_LE(peak, 1.0);
    EXPECT_EQ(denormals, 0);
    EXPECT_GT(std::sqrt(sum / double(reference.size())), 0.01); // the pattern plays

    // The second run at 512 checks repeatability alone; the other sizes check independence from
    // the block size, which here is also the size given to prepareToPlay.
    for (int blockSize : { 512, 1, 7, 128, 8192 })
    {
        const auto again = playDefault(frames, blockSize);
        ASSERT_EQ(again.size(), reference.size());
        size_t firstDiff = 0;
        while (firstDiff < again.size() && std::memcmp(&again[firstDiff], &reference[firstDiff], sizeof(float)) == 0)
            ++firstDiff;
        // An index of frames or more lies in the right channel, at sample firstDiff - frames.
        EXPECT_EQ(firstDiff, again.size()) << "block size " << blockSize;
    }
}

TEST(SoundBlockRender, SilentBeforePrepare)
{
    // SoundBlock is not used because it calls prepareToPlay. The 0.5 placed in the buffer shows
    // that renderSound clears it and does not merely return.
    TalvekProcessor proc;
    proc.stopTimer();
    juce::AudioBuffer<float> buffer(2, 256);
    juce::FloatVectorOperations::fill(buffer.getWritePointer(0), 0.5f, 256);
    proc.readSound(126.0);
    proc.renderSound(buffer, 256);
    EXPECT_EQ(buffer.getMagnitude(0, 256), 0.0f);
}

TEST(SoundBlockRender, NonFiniteParameterValuesFallBackToDefaults)
{
    // A host may write anything into a parameter; the block still renders sound from defaults.
    SoundBlock s;
    s.queueScene();
    for (auto* p : s.proc->getParameters())
        if (auto* r = dynamic_cast<juce::RangedAudioParameter*>(p))
            if (r->getParameterID() != "sound")
                s.proc->parameters.getRawParameterValue(r->getParameterID())->store(std::numeric_limits<float>::quiet_NaN());
    s.proc->readSound(126.0);
    const auto& p = s.proc->synth.getParams();
    // A value-initialised SoundParams holds the defaults that the values read from NaN must match.
    const talvek::dsp::SoundParams d {};
    EXPECT_NEAR(p.cutoff, d.cutoff, 1e-6);
    EXPECT_NEAR(p.padLevel, d.padLevel, 1e-6);
    EXPECT_NEAR(p.acidLevel, d.acidLevel, 1e-6);
    EXPECT_NEAR(p.volume, d.volume, 1e-6);
    EXPECT_TRUE(std::isfinite(s.proc->beat.settings.send));
    const auto out = s.renderAll(24000, 512);
    double sum = 0.0;
    for (float v : out)
    {
        // Every sample is checked because a NaN that enters a feedback path stays there and would
        // spoil all later output.
        ASSERT_TRUE(std::isfinite(v));
        sum += double(v) * double(v);
    }
    EXPECT_GT(sum, 0.0);
}
