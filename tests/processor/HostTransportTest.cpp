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

// A sixteenth due at a sample time: the host's sixteenth index and when the play head, as the
// block reports it, crosses its position.
struct Due
{
    juce::int64 time = 0, sixteenth = 0;
    bool operator==(const Due&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Due& d)
{
    return os << "sixteenth " << d.sixteenth << " at " << d.time;
}

// Runs the rig in blocks of the given size and lists every sixteenth the play head crosses
// while it rolls, from each block's reported frame to the block's end, counted in whole samples
// (the positions here are never below zero).
std::vector<Due> runCrossings(HostRig& r, juce::int64 end, int block)
{
    std::vector<Due> due;
    const auto perSixteenth = juce::int64(std::llround(sr * 60.0 / r.transport.bpm / 4.0)); // whole at 120
    while (r.h.now < end)
    {
        const auto s = r.h.now;
        const int n = int(std::min<juce::int64>(block, end - s));
        if (r.transport.rolling(s))
        {
            const auto f = r.transport.frame(s);
            for (auto k = (f + perSixteenth - 1) / perSixteenth; k * perSixteenth < f + n; ++k)
                due.push_back({ s + k * perSixteenth - f, k });
        }
        r.h.processOne(n);
    }
    return due;
}

// Where two lists of times part, for a readable failure; empty when they are the same.
std::string firstDifference(const std::vector<juce::int64>& got, const std::vector<juce::int64>& want)
{
    for (size_t i = 0; i < std::max(got.size(), want.size()); ++i)
        if (i >= got.size() || i >= want.size() || got[i] != want[i])
            return "at " + std::to_string(i) + ": got " + (i < got.size() ? std::to_string(got[i]) : "none")
                 + ", due " + (i < want.size() ? std::to_string(want[i]) : "none") + " (" + std::to_string(got.size())
                 + " notes, " + std::to_string(want.size()) + " due)";
    return {};
}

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

// The notes that start at a sample time, each with how long it sounds.
std::multiset<std::vector<juce::int64>> notesStartingAt(const std::vector<MidiEvent>& out, juce::int64 t)
{
    std::multiset<std::vector<juce::int64>> notes;
    for (size_t i = 0; i < out.size(); ++i)
    {
        if (out[i].time != t || !out[i].isNoteOn())
            continue;
        for (size_t j = i + 1; j < out.size(); ++j)
            if (out[j].isNoteOff() && out[j].channel() == out[i].channel() && out[j].number() == out[i].number())
            {
                notes.insert({ out[i].channel(), out[i].number(), out[j].time - t });
                break;
            }
    }
    return notes;
}
} // namespace

// Three things a musician does in every session, at 120 BPM, each at three block sizes and with
// the position in quarter notes or (as JUCE's LV2 wrapper gives it) only in samples.
TEST(HostTransport, RestartsJumpsAndLoopsPlayEverySixteenthWhereThePlayHeadCrossesIt)
{
    struct Case
    {
        const char* name;
        std::vector<Stretch> stretches;
        juce::int64 end;
        juce::int64 firstAfter; // from this sample on ...
        Due firstDue;           // ... the first step is this one
        int notesFromFirst;     // channel-1 notes from firstDue on
        std::vector<juce::int64> downbeats; // loop ends where the loop start's notes must sound whole
    };
    const juce::int64 bar = 16 * stepAt120;
    const juce::int64 pass = 52800; // 2.2 quarter notes
    const Case cases[] = {
        // Four bars, stop, locate to 1.1 quarter notes, play: step 5 comes 75 ms after the start.
        { "restart after a locate",
          { { 0, 0.0 }, { 4 * bar, 16.0, false }, { 4 * bar + 24000, 1.1, false }, { 4 * bar + 48000, 1.1 } },
          4 * bar + 48000 + 2 * bar,
          4 * bar + 48000,
          { 4 * bar + 48000 + 3600, 5 },
          32,
          {} },
        // The ruler clicked behind the play head: from 2.2 to 0.3 quarter notes at sample 52800.
        { "locate back while playing", { { 0, 0.0 }, { 52800, 0.3 } }, 52800 + bar, 52800, { 57600, 2 }, 16, {} },
        // A loop whose start is off the sixteenth grid: steps 5 to 13 on each of three passes.
        { "loop from 1.1 to 3.3", { { 0, 1.1, true, 1.1, 3.3 } }, 3 * pass, 0, { 3600, 5 }, 27, {} },
        // A one-bar loop: the downbeat at the loop end is the loop start's step. Blocks of 480
        // end on every loop end (the host splits), blocks of 37 never do, blocks of 512 on the
        // second only.
        { "loop of one bar", { { 0, 0.0, true, 0.0, 4.0 } }, 3 * bar, 0, { 0, 0 }, 48, { bar, 2 * bar } },
    };
    for (const auto& c : cases)
        for (const bool ppq : { true, false })
            for (const int block : { 512, 480, 37 })
            {
                const std::string name = std::string(c.name) + (ppq ? ", quarter notes" : ", samples only")
                                       + ", block " + std::to_string(block);
                HostRig r;
                r.transport.stretches = c.stretches;
                r.head.givesPpq = ppq;
                const auto due = runCrossings(r, c.end, block);
                r.transport.stretches.push_back({ c.end, 0.0, false }); // the host stops: every note ends
                r.h.runFor(4 * stepAt120, block);

                const auto ons = r.h.onTimes(1);
                std::vector<juce::int64> dueTimes;
                for (const auto& d : due)
                    dueTimes.push_back(d.time);
                EXPECT_EQ(firstDifference(ons, dueTimes), "")
                    << name << ": a note on every sixteenth the play head crosses";
                std::vector<Due> fromFirst;
                for (const auto& d : due)
                    if (d.time >= c.firstAfter)
                        fromFirst.push_back(d);
                ASSERT_FALSE(fromFirst.empty()) << name;
                EXPECT_EQ(fromFirst.front(), c.firstDue) << name;
                EXPECT_EQ(std::count_if(ons.begin(), ons.end(), [&](auto t) { return t >= c.firstDue.time; }),
                          c.notesFromFirst)
                    << name;
                expectNotesPaired(r.h.out, name);

                const auto first = notesStartingAt(r.h.out, 0);
                for (const auto wrap : c.downbeats)
                    EXPECT_EQ(notesStartingAt(r.h.out, wrap), first)
                        << name << ": the downbeat at " << wrap << " sounds as long as the first";
            }
}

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
