// Step playback as the processor runs it: every step setting comes from its parameter, pad or
// MIDI setting, and a long random run in which every note-on gets exactly one note-off. What the
// step player itself does is tested without the processor (StepPlayer*Test.cpp).
#include "support/BlockHarness.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <random>

using talvek::test::BlockHarness;
using talvek::test::describe;
using talvek::test::MidiEvent;

namespace
{
constexpr double sr = 48000.0;
} // namespace

TEST(StepPlayback, EveryStepSettingComesFromItsParameter)
{
    using S = talvek::StepSettings;
    struct Case
    {
        const char* id;
        float plain; // away from the default
        double S::*number;
        bool S::*flag;
    };
    const Case cases[] = {
        { "morph", 3, &S::morph, nullptr },          { "trigger", 2, &S::trigger, nullptr },
        { "chainOn", 1, nullptr, &S::chainOn },      { "chainEvery", 4, &S::chainEvery, nullptr },
        { "drift", 0.7f, &S::drift, nullptr },       { "every", 3, &S::every, nullptr },
        { "gravity", 0.8f, &S::gravity, nullptr },   { "rootSeqOn", 1, nullptr, &S::rootSeqOn },
        { "rootSeqEvery", 0, &S::rootSeqEvery, nullptr }, { "swing", 0.4f, &S::swing, nullptr },
        { "jitter", 0.3f, &S::jitter, nullptr },     { "dubRate", 2, &S::dubRate, nullptr },
        { "energy", -0.6f, &S::energy, nullptr },    { "acidOn", 0, nullptr, &S::acidOn },
        { "acid2On", 1, nullptr, &S::acid2On },      { "cutoff", 0.8f, &S::cutoff, nullptr },
        { "acid2Cutoff", 0.1f, &S::acid2Cutoff, nullptr }, { "dubOn", 0, nullptr, &S::dubOn },
        { "dubCutoff", 0.9f, &S::dubCutoff, nullptr }, { "dubDecay", 0.75f, &S::dubDecay, nullptr },
        { "padLevel", 0.6f, &S::padLevel, nullptr }, { "bassOn", 0, nullptr, &S::bassOn },
        { "bassDecay", 0.15f, &S::bassDecay, nullptr },
    };
    for (const auto& c : cases)
    {
        TalvekProcessor proc;
        proc.stopTimer();
        const S before = proc.stepSettings();
        setPlain(proc.parameters, c.id, c.plain);
        const S after = proc.stepSettings();
        if (c.number != nullptr)
        {
            EXPECT_NE(before.*c.number, after.*c.number) << c.id << " must differ from its default";
            EXPECT_NEAR(after.*c.number, c.plain, 1e-6) << c.id;
        }
        else
        {
            EXPECT_NE(before.*c.flag, after.*c.flag) << c.id << " must differ from its default";
            EXPECT_EQ(after.*c.flag, c.plain >= 0.5f) << c.id;
        }
    }

    TalvekProcessor proc;
    proc.stopTimer();
    proc.momentary[3] = true; // Half
    proc.portSettings.slideCc = 65;
    proc.prepareToPlay(96000.0, 512);
    const S s = proc.stepSettings();
    EXPECT_EQ(s.pads, (std::array<bool, 6> { false, false, false, true, false, false }));
    EXPECT_EQ(s.slideCc, 65);
    EXPECT_EQ(s.sampleRate, 96000.0);
}

namespace
{
// Checks that every (channel, note) alternates on, off, on, off ... and reports the first fault.
std::string pairingFault(const std::vector<MidiEvent>& out, bool requireAllOff)
{
    std::map<int, bool> on;
    for (const auto& e : out)
    {
        if (!e.isNoteOn() && !e.isNoteOff())
            continue;
        const int key = e.channel() * 128 + e.number();
        if (e.isNoteOn())
        {
            if (on[key])
                return "second note-on without a note-off: " + describe(e);
            on[key] = true;
        }
        else
        {
            if (!on[key])
                return "note-off without a note-on: " + describe(e);
            on[key] = false;
        }
    }
    if (requireAllOff)
        for (const auto& [key, isOn] : on)
            if (isOn)
                return "note still on at the end: channel " + std::to_string(key / 128) + " note "
                       + std::to_string(key % 128);
    return {};
}
} // namespace

TEST(StepPlayback, EveryNoteOnGetsExactlyOneNoteOffThroughRandomPlay)
{
    struct Knob { const char* id; float lo, hi; bool integral; };
    const Knob knobs[] = {
        { "steps", 1, 32, true },   { "density", 0, 1, false },  { "slide", 0, 1, false },
        { "gate", 0.1f, 1, false }, { "swing", 0, 0.6f, false }, { "jitter", 0, 1, false },
        { "dubRate", 0, 2, true },  { "trigger", 0, 3, true },   { "morph", 0, 4, true },
        { "padLevel", 0, 1, false }, { "acid2On", 0, 1, true },  { "beatOn", 0, 1, true },
        { "dubOn", 0, 1, true },    { "bassOn", 0, 1, true },    { "bassStyle", 0, 3, true },
        { "chainOn", 0, 1, true },  { "chainEvery", 0, 4, true }, { "energy", -1, 1, false },
        { "dubSteps", 0, 32, true }, { "chord", 0, 3, true },    { "root", 0, 11, true },
        { "acidOct", -1, 1, true },
    };
    for (uint32_t seed : { 1u, 2u, 3u })
    {
        TalvekProcessor proc;
        BlockHarness h(proc, sr);
        proc.engine.rng = seed;
        h.fixPattern(seed * 101, false);
        h.set("beatOn", 1.0f);
        h.set("acid2On", 1.0f);
        h.set("padLevel", 0.6f);
        h.head.bpm = 128.0;
        std::mt19937 rng(seed);
        auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
        auto pick = [&](int n) { return int(rng() % unsigned(n)); };
        bool hostSync = false;
        const juce::int64 end = juce::int64(40 * sr);
        while (h.now < end)
        {
            h.runFor(juce::int64(uniform(500, 30000)), 1 + pick(2048));
            switch (pick(9))
            {
            case 0: proc.doAction(pick(16)); break;
            case 1: proc.doSlot(pick(8), TalvekProcessor::SlotMode(pick(4))); break;
            case 2:
            case 3:
            {
                const auto& k = knobs[size_t(pick(int(std::size(knobs))))];
                const double v = uniform(k.lo, k.hi);
                h.set(k.id, k.integral ? float(std::round(v)) : float(v));
                break;
            }
            case 4: proc.sequencer.togglePlayRequest(); break;
            case 5:
                hostSync = !hostSync;
                h.useHead(hostSync);
                break;
            case 6: h.head.ppqAtZero += uniform(-8, 8); break; // a locate or loop
            case 7:
            {
                const juce::SpinLock::ScopedLockType lock(proc.engineLock);
                proc.releaseAll(proc.sequencer.samplePosition());
                // Nothing is left to start, and every sounding note has its note-off queued now.
                std::set<int> offs;
                for (int i = 0; i < proc.midiOut.noteQueue().count; ++i)
                {
                    const auto& e = proc.midiOut.noteQueue().items[size_t(i)];
                    ASSERT_EQ(e.value, 0) << "seed " << seed;
                    ASSERT_EQ(e.time, proc.sequencer.samplePosition()) << "seed " << seed;
                    if (e.isCC == 0)
                        offs.insert((e.channel - 1) * 128 + e.number);
                }
                for (int key = 0; key < 16 * 128; ++key)
                    if (proc.midiOut.isSounding(key / 128 + 1, key % 128))
                    {
                        EXPECT_TRUE(offs.count(key)) << "seed " << seed << ": channel " << key / 128 + 1 << " note "
                                                     << key % 128 << " would keep sounding";
                    }
                break;
            }
            default: proc.pageMomentary[size_t(pick(6))] = pick(2) == 1; break;
            }
            proc.throwAcidHeld = false;
            proc.throwDubHeld = false;
            const auto fault = pairingFault(h.out, false);
            ASSERT_TRUE(fault.empty()) << "seed " << seed << " at " << h.now << ": " << fault;
        }
        proc.sequencer.requestPlay(false);
        h.runFor(juce::int64(sr), 512);
        const auto fault = pairingFault(h.out, true);
        EXPECT_TRUE(fault.empty()) << "seed " << seed << ": " << fault;
        EXPECT_GT(h.onsOf(1).size() + h.onsOf(10).size(), 50u);
    }
}
