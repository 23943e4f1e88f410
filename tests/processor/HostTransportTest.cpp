// The host's transport as a musician drives it, through the whole processor: a play head of our
// own scripted as a function of the sample time reports, at each block's first sample, where
// the host is and whether it plays. Like most hosts it never splits a block at a locate or a
// loop end, so a jump shows in the first block that starts after it.
#include "support/BlockHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <algorithm>
#include <map>
#include <ostream>
#include <set>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using talvek::test::BlockHarness;
using talvek::test::MidiEvent;

namespace
{
constexpr double sr = 48000.0;
constexpr juce::int64 stepAt120 = 6000; // samples per sixteenth at 120 BPM and 48 kHz

// One stretch of the host's transport, from a sample on: where it stands then, whether it
// rolls, and the loop it plays while rolling (loopEnd > loopStart).
struct Stretch
{
    juce::int64 from = 0;
    double ppq = 0.0;
    bool rolling = true;
    double loopStart = 0.0, loopEnd = 0.0;
};

// The host's transport at any sample time, counted in whole samples as hosts count it.
struct Transport
{
    std::vector<Stretch> stretches; // in time order, the first from sample 0
    double bpm = 120.0;             // the music's tempo, whether the head tells it or not

    const Stretch& at(juce::int64 t) const
    {
        size_t k = 0;
        while (k + 1 < stretches.size() && stretches[k + 1].from <= t)
            ++k;
        return stretches[k];
    }
    bool rolling(juce::int64 t) const { return at(t).rolling; }
    juce::int64 samplesOf(double ppq) const { return juce::int64(std::llround(ppq * 60.0 / bpm * sr)); }
    juce::int64 frame(juce::int64 t) const
    {
        const auto& s = at(t);
        juce::int64 f = samplesOf(s.ppq) + (s.rolling ? t - s.from : 0);
        const auto start = samplesOf(s.loopStart), end = samplesOf(s.loopEnd);
        if (s.rolling && end > start && f >= end)
            f = start + (f - start) % (end - start);
        return f;
    }
    double position(juce::int64 t) const { return double(frame(t)) / sr * bpm / 60.0; }
};

// What the play head tells of the transport, at the harness's current block start.
struct ScriptedHead final : juce::AudioPlayHead
{
    const Transport& transport;
    const juce::int64& now;
    bool givesTempo = true, givesPpq = true, givesSamples = true;

    ScriptedHead(const Transport& t, const juce::int64& n) : transport(t), now(n) {}

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo p;
        p.setIsPlaying(transport.rolling(now));
        const double ppq = transport.position(now);
        if (givesTempo)
            p.setBpm(transport.bpm);
        if (givesPpq)
            p.setPpqPosition(ppq);
        if (givesSamples)
            p.setTimeInSamples(transport.frame(now));
        return p;
    }
};

// The processor with one plain acid note on every step (channel 1), the drums and the chord
// line sending too, nothing that changes the pattern as it plays, driven by a scripted head.
struct HostRig
{
    TalvekProcessor proc;
    BlockHarness h { proc, sr };
    Transport transport;
    ScriptedHead head { transport, h.now };

    HostRig()
    {
        h.set("slide", 0.0f);
        h.set("drift", 0.0f);
        h.set("bassOn", 0.0f);
        proc.internalBpm = 120.0f;
        proc.engine.rng = 4242;
        h.fixPattern(7, true);
        proc.setPlayHead(&head);
    }
    ~HostRig() { proc.setPlayHead(nullptr); }
};

// Every note-on has exactly one note-off on its channel and key, and none sounds at the end.
void expectNotesPaired(const std::vector<MidiEvent>& out, const std::string& name)
{
    std::map<std::pair<int, int>, int> sounding;
    for (const auto& e : out)
    {
        const std::pair<int, int> key { e.channel(), e.number() };
        if (e.isNoteOn())
        {
            EXPECT_EQ(sounding[key], 0) << name << ": a second note-on before the note-off, " << describe(e);
            sounding[key] = 1;
        }
        else if (e.isNoteOff())
        {
            EXPECT_EQ(sounding[key], 1) << name << ": a note-off without its note-on, " << describe(e);
            sounding[key] = 0;
        }
    }
    for (const auto& [key, on] : sounding)
        EXPECT_EQ(on, 0) << name << ": channel " << key.first << " key " << key.second << " still sounds";
}

} // namespace

// Whose clock plays and whose stop is obeyed, by what the play head tells: a tempo gives the
// host's grid; a transport without a tempo (jalv under JACK with no timebase master: a frame
// and the playing flag) starts and stops the internal clock; a head that tells neither leaves
// the internal clock running.
TEST(HostTransport, AHostWithoutTempoStartsAndStopsTheInternalClock)
{
    struct Case
    {
        const char* name;
        bool tempo, position; // what the head tells besides the playing flag
        std::vector<Stretch> stretches;
        std::vector<juce::int64> ons; // channel-1 note-ons in 48000 samples of 512-sample blocks
    };
    using V = std::vector<juce::int64>;
    auto multiples = [](juce::int64 first, int count) {
        V r;
        for (int k = 0; k < count; ++k)
            r.push_back(first + k * stepAt120);
        return r;
    };
    const Case cases[] = {
        { "tempo, playing: the host's grid", true, true, { { 0, 0.1 } }, multiples(3600, 8) },
        { "tempo, stopped", true, true, { { 0, 0.1, false } }, {} },
        { "no tempo, playing: the internal clock", false, true, { { 0, 0.1 } }, multiples(0, 8) },
        { "no tempo, started at 10000", false, true, { { 0, 0.0, false }, { 10000, 0.0 } },
          multiples(10240, 7) },
        { "no tempo, stopped at 20000", false, true, { { 0, 0.0 }, { 20000, 0.83, false } }, multiples(0, 4) },
        { "no tempo, located while stopped", false, true, { { 0, 3.0, false }, { 20000, 0.0, false } }, {} },
        // The flag alone says nothing: it is false whenever a host leaves it out.
        { "neither tempo nor position", false, false, { { 0, 0.0, false } }, multiples(0, 8) },
    };
    for (const auto& c : cases)
    {
        HostRig r;
        r.transport.stretches = c.stretches;
        r.head.givesTempo = c.tempo;
        r.head.givesPpq = c.tempo && c.position;
        r.head.givesSamples = c.position;
        r.h.runTo(48000, 512);
        EXPECT_EQ(r.h.onTimes(1), V(c.ons)) << c.name;
        r.proc.sequencer.requestPlay(false);
        r.h.runFor(24000, 512);
        expectNotesPaired(r.h.out, c.name);
    }
}
