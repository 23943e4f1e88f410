#pragma once
// Drives a TalvekProcessor block by block as a host would: an optional play head of the test's
// own (tempo, playing flag, quarter-note position and sample time, each optionally absent),
// incoming MIDI at absolute sample times, and every outgoing MIDI message collected with its
// absolute sample time.

#include <juce_audio_processors/juce_audio_processors.h>

#include "processor/TalvekProcessor.h"
#include "support/PlainParam.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace talvek::test
{
// A host's transport. The position follows the rendered samples from ppqAtZero, unless the test
// moves it (a loop or locate).
struct TestPlayHead final : juce::AudioPlayHead
{
    std::optional<double> bpm;
    bool playing = true;
    bool givesPpq = true;
    bool givesSamples = true;
    double ppqAtZero = 0.0;
    double sampleRate = 48000.0;
    juce::int64 time = 0; // sample time of the block being processed

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo p;
        if (bpm)
            p.setBpm(*bpm);
        p.setIsPlaying(playing);
        if (givesSamples)
            p.setTimeInSamples(time);
        if (givesPpq && bpm)
            p.setPpqPosition(ppqAtZero + double(time) / sampleRate * *bpm / 60.0);
        return p;
    }
};

struct MidiEvent
{
    juce::int64 time = 0;
    std::vector<juce::uint8> bytes;

    int status() const { return bytes.empty() ? 0 : bytes[0]; }
    int channel() const { return (status() & 0x0F) + 1; }
    bool isNoteOn() const { return (status() & 0xF0) == 0x90 && bytes.size() > 2 && bytes[2] > 0; }
    bool isNoteOff() const
    {
        return (status() & 0xF0) == 0x80 || ((status() & 0xF0) == 0x90 && bytes.size() > 2 && bytes[2] == 0);
    }
    bool isController() const { return (status() & 0xF0) == 0xB0; }
    int number() const { return bytes.size() > 1 ? bytes[1] : -1; }
    int value() const { return bytes.size() > 2 ? bytes[2] : -1; }
    bool operator==(const MidiEvent&) const = default;
};

inline std::string describe(const MidiEvent& e)
{
    std::string s = std::to_string(e.time);
    for (auto b : e.bytes)
    {
        s += ' ';
        s += std::to_string(int(b));
    }
    return s;
}

class BlockHarness
{
public:
    explicit BlockHarness(TalvekProcessor& p, double sampleRate = 48000.0, int maxBlock = 8192)
        : proc(p), sr(sampleRate), buffer(2, maxBlock)
    {
        proc.stopTimer();
        proc.setRateAndBufferSizeDetails(sr, maxBlock);
        proc.prepareToPlay(sr, maxBlock);
        head.sampleRate = sr;
    }

    // Uses the test's play head from now on (null: none, as in the standalone application).
    void useHead(bool on) { proc.setPlayHead(on ? &head : nullptr); }

    // Queues an incoming message at an absolute sample time (in a later block).
    void input(juce::int64 time, const juce::MidiMessage& m) { pendingInput.push_back({ time, m }); }
    // The bytes as the host hands them over, well-formed or not.
    void inputRaw(juce::int64 time, std::vector<juce::uint8> bytes)
    {
        pendingInput.push_back({ time, juce::MidiMessage(bytes.data(), int(bytes.size())) });
    }

    // Renders up to absolute time `until` in blocks of at most `block` samples.
    void runTo(juce::int64 until, int block)
    {
        while (now < until)
        {
            const int n = int(std::min<juce::int64>(block, until - now));
            processOne(n);
        }
    }
    void runFor(juce::int64 samples, int block) { runTo(now + samples, block); }

    void processOne(int n)
    {
        buffer.setSize(2, n, false, false, true);
        buffer.clear();
        midi.clear();
        for (auto it = pendingInput.begin(); it != pendingInput.end();)
        {
            if (it->first < now + n)
            {
                midi.addEvent(it->second, int(std::max<juce::int64>(it->first - now, 0)));
                it = pendingInput.erase(it);
            }
            else
                ++it;
        }
        head.time = now;
        if (bypassed)
            proc.processBlockBypassed(buffer, midi);
        else
            proc.processBlock(buffer, midi);
        for (const auto meta : midi)
            out.push_back({ now + meta.samplePosition, std::vector<juce::uint8>(meta.data, meta.data + meta.numBytes) });
        if (keepAudio)
            for (int ch = 0; ch < 2; ++ch)
                audio[size_t(ch)].insert(audio[size_t(ch)].end(), buffer.getReadPointer(ch), buffer.getReadPointer(ch) + n);
        now += n;
    }

    void set(const char* id, float plain) { setPlain(proc.parameters, id, plain); }

    // Gives the engine a fixed pattern, with every acid step switched on by hand when asked, so
    // each step can be seen as a note on channel 1.
    void fixPattern(uint32_t seed, bool everyAcidStep)
    {
        const juce::SpinLock::ScopedLockType lock(proc.engineLock);
        proc.engine.regen(seed, proc.readKnobs());
        if (everyAcidStep)
            proc.engine.ovr.acid.fill(1);
    }

    std::vector<MidiEvent> onsOf(int channel) const
    {
        std::vector<MidiEvent> r;
        for (const auto& e : out)
            if (e.isNoteOn() && e.channel() == channel)
                r.push_back(e);
        return r;
    }
    std::vector<juce::int64> onTimes(int channel) const
    {
        std::vector<juce::int64> r;
        for (const auto& e : onsOf(channel))
            r.push_back(e.time);
        return r;
    }

    TalvekProcessor& proc;
    double sr;
    TestPlayHead head;
    bool bypassed = false; // the host's bypass: processBlockBypassed instead of processBlock
    juce::int64 now = 0;
    std::vector<MidiEvent> out;
    bool keepAudio = false;                    // collect every rendered block into audio
    std::array<std::vector<float>, 2> audio;   // left, right from sample 0

private:
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    std::vector<std::pair<juce::int64, juce::MidiMessage>> pendingInput;
};
} // namespace talvek::test
