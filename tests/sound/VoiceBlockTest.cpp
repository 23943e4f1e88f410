// The voices' block renders against their per-sample calls: the same samples, bit for bit, for
// any way of cutting the samples into blocks (a cut on an event's sample, just before or after
// it, single samples, blocks longer than a note).
#include "sound/Acid303.h"
#include "sound/Dub.h"
#include "sound/Pad.h"
#include "sound/Sub.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace talvek::dsp;

namespace
{
constexpr double rate = 48000.0;
const int minor7[4] = { 57, 60, 64, 67 };
const int fifth[2] = { 45, 52 };

// The ways of cutting `length` samples into blocks: fixed sizes, and cuts on the given event
// samples and one either side of them.
std::vector<std::vector<int>> blockings(int length, const std::vector<int>& eventSamples)
{
    std::vector<std::vector<int>> all;
    for (int size : { 1, 7, 64, 128, 256, 4000 })
    {
        std::vector<int> sizes;
        for (int done = 0; done < length; done += size)
            sizes.push_back(std::min(size, length - done));
        all.push_back(sizes);
    }
    std::vector<int> cuts;
    for (int e : eventSamples)
        for (int c : { e - 1, e, e + 1 })
            if (c > 0 && c < length)
                cuts.push_back(c);
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    std::vector<int> sizes;
    int last = 0;
    for (int c : cuts)
    {
        sizes.push_back(c - last);
        last = c;
    }
    sizes.push_back(length - last);
    all.push_back(sizes);
    return all;
}

template <typename Value>
bool sameBits(const std::vector<Value>& a, const std::vector<Value>& b, size_t& firstDifference)
{
    for (size_t i = 0; i < a.size(); ++i)
        if (std::bit_cast<std::conditional_t<sizeof(Value) == 8, uint64_t, uint32_t>>(a[i])
            != std::bit_cast<std::conditional_t<sizeof(Value) == 8, uint64_t, uint32_t>>(b[i]))
        {
            firstDifference = i;
            return false;
        }
    return true;
}

// One voice case: how to set the voice up (its settings and every event, queued in advance),
// how long to render, and the samples its events fall on.
template <typename Voice>
struct VoiceCase
{
    std::string name;
    std::function<void(Voice&)> setUp;
    int length = 0;
    std::vector<int> eventSamples;
};

// Renders the case by per-sample calls and by blocks in every blocking; all must agree.
template <typename Voice, typename Value, typename PerSample>
void expectBlocksMatchPerSample(const VoiceCase<Voice>& c, PerSample perSample)
{
    Voice reference;
    reference.prepare(rate);
    c.setUp(reference);
    std::vector<Value> expected(static_cast<size_t>(c.length));
    for (int i = 0; i < c.length; ++i)
        expected[static_cast<size_t>(i)] = perSample(reference, i);

    for (const std::vector<int>& sizes : blockings(c.length, c.eventSamples))
    {
        Voice voice;
        voice.prepare(rate);
        c.setUp(voice);
        std::vector<Value> got(static_cast<size_t>(c.length));
        int done = 0;
        for (int n : sizes)
        {
            voice.render(done, n, got.data() + done);
            done += n;
        }
        size_t at = 0;
        EXPECT_TRUE(sameBits(expected, got, at))
            << c.name << ", blocks of " << sizes.front() << (sizes.size() > 1 ? " ..." : "") << ": sample " << at
            << " differs (" << expected[at] << " per sample, " << got[at] << " by blocks)";
    }
}
} // namespace

TEST(VoiceBlock, AcidBlocksMatchThePerSampleTicks)
{
    // Notes with accents and slides, releases, a rest long enough for the voice to come to
    // rest and wake again, in both filter models, with and without warmth.
    const std::vector<int> times = { 0, 2400, 3000, 6000, 6100, 9000, 9001, 30000, 33000 };
    const auto notes = [times](int filterMode, double warm) {
        return [times, filterMode, warm](Acid303& v) {
            v.filterMode = filterMode;
            v.warm = warm;
            v.reso = 0.8;
            v.envmod = 0.7;
            v.noteOn(times[0], 55.0, true, false, 600.0);
            v.noteOff(times[1]);
            v.noteOn(times[2], 82.5, false, false, 900.0);
            v.noteOn(times[3], 110.0, false, true, 900.0);
            v.noteOff(times[4]);
            v.noteOn(times[5], 73.4, true, false, 300.0);
            v.noteOn(times[6], 146.8, false, true, 2000.0);
            v.noteOff(times[6] + 1500);
            v.noteOn(times[7], 55.0, false, true, 700.0); // a slide after the rest: the glide went on
            v.noteOff(times[8]);
        };
    };
    const VoiceCase<Acid303> cases[] = {
        { "303, cold", notes(0, 0.0), 40000, times },
        { "303, warm", notes(0, 0.6), 40000, times },
        { "ladder, cold", notes(1, 0.0), 40000, times },
        { "ladder, warm", notes(1, 1.0), 40000, times },
    };
    for (const auto& c : cases)
        expectBlocksMatchPerSample<Acid303, float>(c, [](Acid303& v, int t) { return v.tick(t); });
}

TEST(VoiceBlock, ChordBlocksMatchThePerSampleRenders)
{
    // Chords that overlap, end inside a block, are stolen (nine on eight voices) and gain a note;
    // then silence, and a chord after it.
    const std::vector<int> times = { 0, 500, 1000, 1500, 2000, 2500, 3000, 3500, 4000, 40000 };
    // A voice whose filter state is non-finite is cleared on its first sample, the others sound on.
    const auto chords = [times](double q, bool badFilter) {
        return [times, q, badFilter](Dub& d) {
            d.q = q;
            for (size_t i = 0; i + 1 < times.size(); ++i)
                d.trigger(times[i], (i % 2 == 0) ? minor7 : fifth, (i % 2 == 0) ? 4 : 2, 800.0 + 100.0 * i, 0.05);
            d.addNote(72);
            d.trigger(times.back(), minor7, 3, 1500.0, 0.02);
            if (badFilter)
                d.voices[2].filter.ic1 = std::numeric_limits<double>::quiet_NaN();
        };
    };
    const VoiceCase<Dub> cases[] = {
        { "Q 2.2", chords(2.2, false), 45000, times },
        { "Q 17.6", chords(17.6, false), 45000, times },
        { "a non-finite filter", chords(2.2, true), 45000, times },
    };
    for (const auto& c : cases)
        expectBlocksMatchPerSample<Dub, double>(c, [](Dub& d, int t) { return d.render(t); });
}

TEST(VoiceBlock, PadBlocksMatchThePerSampleRendersAndCountTheSame)
{
    // A chord, a crossfade to another and a release that lets the pad come to rest (its 0.6 s
    // fall ends after about 7 s).
    const std::vector<int> times = { 100, 9000, 20000 };
    constexpr int restedBy = 370000;
    const auto chords = [times](Pad& p) {
        p.setChord(times[0], minor7, 4, 900.0);
        p.setChord(times[1], fifth, 2, 1200.0);
        p.releaseAll(times[2]);
    };
    expectBlocksMatchPerSample<Pad, double>({ "pad", chords, restedBy, times },
                                            [](Pad& p, int t) { return p.render(t); });

    // A chord after the rest: its LFO phase comes from the count of samples rendered, resting
    // or not, so the count and what follows must match too.
    Pad perSample, blocks;
    for (Pad* p : { &perSample, &blocks })
    {
        p->prepare(rate);
        chords(*p);
    }
    constexpr int block = 1000, more = 30000;
    std::vector<double> expected(more), got(more), scratch(block);
    for (int t = 0; t < restedBy; ++t)
        perSample.render(t);
    for (int t = 0; t < restedBy; t += block)
        blocks.render(t, block, scratch.data());
    EXPECT_EQ(perSample.counter, blocks.counter);
    for (Pad* p : { &perSample, &blocks })
        p->setChord(restedBy + 10, minor7, 3, 700.0);
    for (int i = 0; i < more; ++i)
        expected[static_cast<size_t>(i)] = perSample.render(restedBy + i);
    for (int i = 0; i < more; i += block)
        blocks.render(restedBy + i, block, got.data() + i);
    size_t at = 0;
    EXPECT_TRUE(sameBits(expected, got, at)) << "after the rest, sample " << at;
}

TEST(VoiceBlock, SubBlocksMatchThePerSampleRenders)
{
    // Sine and saw notes that overlap, steal a slot (five on four), release and rest, with the
    // tone gliding at the start.
    const std::vector<int> times = { 0, 300, 600, 900, 1200, 30000 };
    const auto notes = [times](bool saw, double tone) {
        return [times, saw, tone](Sub& s) {
            s.toneTarget = tone;
            for (size_t i = 0; i + 1 < times.size(); ++i)
                s.start(times[i], 2000, 41.2 * (1.0 + 0.25 * static_cast<double>(i)), 0.2, 0.05, saw);
            s.start(times.back(), 4000, 55.0, 0.0, 0.05, saw); // held (Pedal)
        };
    };
    const VoiceCase<Sub> cases[] = {
        { "sine, tone 0", notes(false, 0.0), 40000, times },
        { "sine, tone 0.7", notes(false, 0.7), 40000, times },
        { "saw, tone 1", notes(true, 1.0), 40000, times },
    };
    for (const auto& c : cases)
        expectBlocksMatchPerSample<Sub, double>(c, [](Sub& s, int t) { return s.render(t); });
}
