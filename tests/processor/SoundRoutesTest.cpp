// What a listener hears when a host parameter moves: short renders through processBlock, a host
// parameter in and audio out, measured as physics (a resonance frequency, an echo spacing and the
// level ratio of successive echoes, a decay time, a pitch, a level) against the knob's curve.
// Each curve is written out here from its own numbers, so a changed constant, sign or field in
// the code fails here.
#include "processor/TalvekProcessor.h"

#include "sound/Measure.h"
#include "support/BlockHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace
{
using talvek::test::BlockHarness;
using Settings = std::vector<std::pair<const char*, float>>;

constexpr double pi = 3.14159265358979323846;
constexpr double tempo = 120.0;              // a sixteenth step is 0.125 s
constexpr double stepSeconds = 60.0 / tempo / 4.0;

// The knob curves under test, from their stated numbers.
double acidCutoffHz(double knob) { return 60.0 * std::exp2(7.5 * knob); }
double chordCutoffHz(double knob) { return 60.0 * std::exp2(7.5 * knob); }
double delayFeedbackGain(double fb) { return fb * 0.95; }        // with no tape age
double delayToneHz(double tone) { return 500.0 * std::exp2(4.5 * tone); }
double delayLowCutHz(double low) { return 220.0 * std::exp2(4.0 * low); }
double delaySeconds(int index, double bpm)
{
    const double beats[7] = { 0.5, 0.75, 1.0, 1.5, 2.0, 3.0, 4.0 };
    return std::min(beats[index] * 60.0 / std::max(bpm, 20.0), 3.9);
}
double reverbDecaySeconds(double size) { return 1.2 * std::exp2(2.7 * size); }
double kickHz(double tune) { return 40.0 + 25.0 * tune; }

// Everything that would colour a measurement is off: no sends, no room, no chords, no wobble,
// no accents or slides, and a master low enough that the compressor never acts (it starts
// 12 dB below full scale).
const Settings quiet = {
    { "acidSend", 0.0f }, { "dubSend", 0.0f }, { "verb", 0.0f }, { "dubOn", 0.0f }, { "drift", 0.0f },
    { "accent", 0.0f }, { "slide", 0.0f }, { "volume", 0.3f }, { "drive", 0.0f }, { "envmod", 0.0f },
};

struct Take
{
    double sr = 48000.0;
    std::vector<float> left, right;
    std::vector<talvek::test::MidiEvent> midi;

    std::vector<talvek::test::MidiEvent> notesOn(int channel) const
    {
        std::vector<talvek::test::MidiEvent> r;
        for (const auto& e : midi)
            if (e.isNoteOn() && e.channel() == channel)
                r.push_back(e);
        return r;
    }
    size_t at(double seconds) const { return std::min(size_t(seconds * sr), left.size()); }
};

struct NoteIn
{
    double at, length;
    int channel, note;
};

// Renders a scene: the parameters over the quiet ones, then either the sequencer running at
// 120 bpm on a fixed pattern with every acid step on, or a stopped transport with notes played
// in through the host's MIDI input.
Take render(const Settings& settings, double seconds, bool running, const std::vector<NoteIn>& played = {},
            double sr = 48000.0)
{
    TalvekProcessor proc;
    BlockHarness h(proc, sr);
    for (const auto& [id, v] : quiet)
        h.set(id, v);
    for (const auto& [id, v] : settings)
        h.set(id, v);
    h.useHead(true);
    h.head.bpm = tempo;
    h.head.playing = running;
    if (running)
        h.fixPattern(20240611u, true);
    for (const auto& n : played)
    {
        h.input(juce::int64(n.at * sr), juce::MidiMessage::noteOn(n.channel, n.note, juce::uint8(90)));
        h.input(juce::int64((n.at + n.length) * sr), juce::MidiMessage::noteOff(n.channel, n.note));
    }
    h.keepAudio = true;
    h.runFor(juce::int64(seconds * sr), 512);
    Take t;
    t.sr = sr;
    t.left = std::move(h.audio[0]);
    t.right = std::move(h.audio[1]);
    t.midi = h.out;
    return t;
}

double noteHz(int note) { return 440.0 * std::exp2((note - 69) / 12.0); }

double median(std::vector<double> v)
{
    if (v.empty())
        return std::nan("");
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// A saw's harmonics fall as 1/k; with that undone, what is left of one note's harmonics is the
// filter's response sampled at k x f0.
struct Response
{
    std::vector<double> hz, gain;
};

Response harmonicResponse(const std::vector<float>& x, size_t b, size_t e, double f0, double sr, double top)
{
    Response r;
    for (int k = 1; k * f0 < std::min(top, 0.45 * sr); ++k)
    {
        r.hz.push_back(k * f0);
        r.gain.push_back(k * talvek::test::magnitudeAt(x, b, e, k * f0, sr));
    }
    return r;
}

// The resonance of a response: the strongest harmonic above lo Hz, refined by a parabola through
// it and its neighbours in dB; and how far it stands above the pass band (the harmonics below
// passTop Hz), in dB.
struct Resonance
{
    double hz = 0.0, prominenceDb = 0.0;
};

Resonance resonanceOf(const Response& r, double lo, double passTop)
{
    Resonance out;
    size_t best = 0;
    for (size_t i = 1; i + 1 < r.gain.size(); ++i)
        if (r.hz[i] >= lo && (best == 0 || r.gain[i] > r.gain[best]))
            best = i;
    if (best == 0)
        return out;
    const double y0 = std::log(r.gain[best - 1]), y1 = std::log(r.gain[best]), y2 = std::log(r.gain[best + 1]);
    const double d = 0.5 * (y0 - y2) / (y0 - 2.0 * y1 + y2);
    const double spacing = r.hz[1] - r.hz[0];
    out.hz = r.hz[best] + std::clamp(d, -0.5, 0.5) * spacing;
    double pass = 0.0;
    int n = 0;
    for (size_t i = 0; i < r.gain.size() && (r.hz[i] < passTop || n == 0); ++i, ++n)
        pass += r.gain[i];
    out.prominenceDb = 20.0 * std::log10(r.gain[best] / (pass / n));
    return out;
}

// An acid note: when it starts and which it is.
using Note = std::pair<juce::int64, int>;

// The notes the sequencer played on channel 1, from the MIDI out.
std::vector<Note> sequencedAcid(const Take& t)
{
    std::vector<Note> r;
    for (const auto& on : t.notesOn(1))
        r.push_back({ on.time, on.number() });
    return r;
}

// The resonance of every acid note, each measured inside its own step.
std::vector<Resonance> acidNoteResonances(const Take& t, const std::vector<Note>& notes, double expectedHz)
{
    std::vector<Resonance> r;
    for (const auto& [time, note] : notes)
    {
        const size_t b = size_t(time) + size_t(0.02 * t.sr), e = size_t(time) + size_t(0.105 * t.sr);
        if (e > t.left.size())
            continue;
        r.push_back(resonanceOf(harmonicResponse(t.left, b, e, noteHz(note), t.sr, 4.0 * expectedHz),
                                0.4 * expectedHz, 0.3 * expectedHz));
    }
    return r;
}

// The signal's energy, averaged over a sliding window of w samples.
std::vector<double> energyEnvelope(const std::vector<float>& x, size_t w)
{
    std::vector<double> e(x.size(), 0.0);
    double sum = 0.0;
    for (size_t i = 0; i < x.size(); ++i)
    {
        sum += double(x[i]) * x[i];
        if (i >= w)
            sum -= double(x[i - w]) * x[i - w];
        e[i] = sum / double(w);
    }
    return e;
}

// Where an envelope first reaches a third of its peak within [b, e).
double onset(const std::vector<double>& envelope, size_t b, size_t e)
{
    const double peak = *std::max_element(envelope.begin() + long(b), envelope.begin() + long(e));
    size_t i = b;
    while (i < e && envelope[i] < peak / 3.0)
        ++i;
    return double(i);
}

Settings with(Settings s, const Settings& more)
{
    s.insert(s.end(), more.begin(), more.end());
    return s;
}

// A sequenced low acid line through the "303" filter at high resonance and no envelope: the
// filter peaks at its cutoff.
const Settings resonantAcid = { { "reso", 0.9f }, { "gate", 1.0f }, { "acidOct", -1.0f }, { "range", 0.0f },
                                { "filt", 0.0f } };

struct RateCase : ::testing::TestWithParam<double>
{
};
} // namespace

// The acid cutoff knob moves the filter's resonance as 60 Hz x 2^(7.5 x knob): at two knob
// values, each peak where the curve puts it and the two a curve's ratio apart, whether the
// sequencer or a player starts the notes. The resonance
// lies within a few per cent of the nominal cutoff for this filter; the tolerance leaves room
// for that and the harmonic spacing.
TEST_P(RateCase, AcidCutoffMovesTheResonanceAlongItsCurve)
{
    const double sr = GetParam();
    // Both roads to the acid voice: the sequencer's steps, and a line played in over MIDI.
    std::vector<NoteIn> line;
    for (int i = 0; i < 8; ++i)
        line.push_back({ 0.05 + 0.125 * i, 0.11, 1, 33 + 5 * (i % 3) });
    for (const bool played : { false, true })
    {
        const double knobs[2] = { 0.4, 0.7 };
        double measured[2] {};
        for (int i = 0; i < 2; ++i)
        {
            SCOPED_TRACE(::testing::Message() << (played ? "played" : "sequenced") << ", knob " << knobs[i] << " at " << sr);
            const Settings knob = { { "cutoff", float(knobs[i]) }, { "midiPlay", played ? 1.0f : 0.0f } };
            const Take t = played ? render(with(resonantAcid, knob), 1.2, false, line, sr)
                                  : render(with(resonantAcid, knob), 2.0, true, {}, sr);
            std::vector<Note> notes = sequencedAcid(t);
            if (played)
                for (const auto& n : line)
                    notes.push_back({ juce::int64(n.at * sr), n.note });
            const auto heard = acidNoteResonances(t, notes, acidCutoffHz(knobs[i]));
            ASSERT_GE(heard.size(), 8u);
            std::vector<double> hz;
            for (const auto& n : heard)
                hz.push_back(n.hz);
            measured[i] = median(hz);
            EXPECT_NEAR(measured[i] / acidCutoffHz(knobs[i]), 1.0, 0.07)
                << "resonance at " << measured[i] << " Hz, the curve says " << acidCutoffHz(knobs[i]);
        }
        const double want = acidCutoffHz(knobs[1]) / acidCutoffHz(knobs[0]);
        EXPECT_NEAR(measured[1] / measured[0] / want, 1.0, 0.08)
            << (played ? "played" : "sequenced") << ": ratio " << measured[1] / measured[0] << ", curve " << want;
    }
}

// Resonance raises the peak at the cutoff: barely there at 0.2, well above the pass band at 0.9.
TEST_P(RateCase, AcidResonanceRaisesThePeakAtTheCutoff)
{
    const double sr = GetParam();
    const double knob = 0.55;
    double prominence[2] {};
    const float resos[2] = { 0.2f, 0.9f };
    for (int i = 0; i < 2; ++i)
    {
        const Take t = render(with(resonantAcid, { { "cutoff", float(knob) }, { "reso", resos[i] } }), 2.0, true, {}, sr);
        std::vector<double> db, hz;
        for (const auto& n : acidNoteResonances(t, sequencedAcid(t), acidCutoffHz(knob)))
        {
            db.push_back(n.prominenceDb);
            hz.push_back(n.hz);
        }
        ASSERT_GE(db.size(), 8u);
        prominence[i] = median(db);
        if (i == 1)
        {
            EXPECT_NEAR(median(hz) / acidCutoffHz(knob), 1.0, 0.07);
        }
    }
    EXPECT_LT(prominence[0], 4.0) << "reso 0.2";
    EXPECT_GT(prominence[1], 9.0) << "reso 0.9";
    EXPECT_GT(prominence[1] - prominence[0], 7.0);
}

// One short note into the delay: the echoes come one delay time apart (the time index in beats at
// the host's tempo), and each is the one before times the feedback gain (fb x 0.95) and the loss
// of the two filters in the loop (the tone's low-pass at 500 Hz x 2^(4.5 x tone), the low cut at
// 220 Hz x 2^(4 x low)) at the measured harmonic.
TEST_P(RateCase, DelayEchoSpacingAndFeedbackRatio)
{
    const double sr = GetParam();
    struct Case { int dly; float fb, tone, low; };
    const Case cases[] = {
        { 1, 0.5f, 1.0f, 0.0f }, // both filters far from the measured harmonic
        { 4, 0.8f, 1.0f, 0.0f },
        { 2, 0.7f, 0.3f, 0.0f }, // the tone's low-pass just below it
        { 2, 0.7f, 1.0f, 0.6f }, // the low cut just below it
    };
    const double t0 = 0.05, burst = 0.06;
    const int note = 57; // 220 Hz; the ratio is read at its sixth harmonic
    const double probeHz = 6.0 * noteHz(note);
    // The two filters in the loop are second-order Butterworth sections (bilinear, so the
    // frequencies are warped by tan).
    auto warped = [sr](double hz) { return std::tan(pi * std::min(hz, 0.45 * sr) / sr); };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "dly " << c.dly << " fb " << c.fb << " tone " << c.tone << " low " << c.low
                                          << " at " << sr);
        const double T = delaySeconds(c.dly, tempo);
        const Take t = render({ { "midiPlay", 1.0f }, { "acidSend", 1.0f }, { "fb", c.fb }, { "dly", float(c.dly) },
                                { "tone", c.tone }, { "dlyLow", c.low }, { "cutoff", 0.6f }, { "reso", 0.3f } },
                              t0 + 3.0 * T + 0.2, false, { { t0, burst, 1, note } }, sr);
        ASSERT_LT(talvek::test::peakAbs(t.left, 0, t.left.size()), 0.25); // the compressor stays out

        // Spacing: from the dry note's onset to the first echo's, each where its energy envelope
        // first reaches a third of its peak (the waveform itself repeats every cycle of the note,
        // and the low cut turns its phase, so it is the envelope that dates an echo).
        const auto envelope = energyEnvelope(t.left, size_t(0.001 * sr));
        const double dry = onset(envelope, t.at(t0 - 0.005), t.at(t0 + burst));
        const double echo = onset(envelope, t.at(t0 + 0.8 * T), t.at(t0 + 1.2 * T + burst));
        const double spacing = echo - dry;
        EXPECT_NEAR(spacing / sr, T, 0.002);

        // Ratio: the same harmonic in the first three echoes.
        const double hp = 1.0 / std::sqrt(1.0 + std::pow(warped(delayLowCutHz(c.low)) / warped(probeHz), 4.0));
        const double lp = 1.0 / std::sqrt(1.0 + std::pow(warped(probeHz) / warped(delayToneHz(c.tone)), 4.0));
        const double want = delayFeedbackGain(c.fb) * hp * lp;
        double level[3];
        for (int k = 0; k < 3; ++k)
        {
            const size_t from = t.at(t0 + (k + 1) * T), to = from + size_t((burst + 0.03) * sr);
            level[k] = talvek::test::magnitudeAt(t.left, from, to, probeHz, sr);
        }
        EXPECT_NEAR(level[1] / level[0], want, 0.03 * want);
        EXPECT_NEAR(level[2] / level[1], want, 0.03 * want);
    }
}

INSTANTIATE_TEST_SUITE_P(SampleRates, RateCase, ::testing::Values(44100.0, 48000.0));

// The reverb's tail falls 60 dB in 1.2 s x 2^(2.7 x size): its slope in dB per second, measured
// on a low note (where the room's damping barely acts) after everything else has ended, at two
// sizes.
TEST(SoundRoutes, ReverbSizeSetsTheDecayTime)
{
    const double t0 = 0.05, burst = 0.1, start = 0.6, window = 1.0;
    const float sizes[2] = { 0.2f, 0.8f };
    double measured[2] {};
    for (int i = 0; i < 2; ++i)
    {
        const Take t = render({ { "midiPlay", 1.0f }, { "acidSend", 1.0f }, { "fb", 0.0f }, { "dly", 0.0f },
                                { "verb", 1.0f }, { "verbDark", 0.0f }, { "verbSize", sizes[i] }, { "cutoff", 0.3f },
                                { "reso", 0.0f } },
                              t0 + start + window + 0.05, false, { { t0, burst, 1, 33 } });
        // Least-squares slope of the level in 20 ms frames.
        const size_t frame = size_t(0.02 * t.sr);
        double sx = 0, sy = 0, sxx = 0, sxy = 0;
        int n = 0;
        for (size_t b = t.at(t0 + start); b + frame <= t.at(t0 + start + window); b += frame, ++n)
        {
            const double e = talvek::test::rms(t.left, b, b + frame) + talvek::test::rms(t.right, b, b + frame);
            const double x = double(b) / t.sr, y = 20.0 * std::log10(e);
            sx += x;
            sy += y;
            sxx += x * x;
            sxy += x * y;
        }
        const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
        measured[i] = -60.0 / slope;
        EXPECT_NEAR(measured[i] / reverbDecaySeconds(sizes[i]), 1.0, 0.1)
            << "size " << sizes[i] << ": " << measured[i] << " s, the curve says " << reverbDecaySeconds(sizes[i]);
    }
}

// Chords with no filter envelope, sequenced on every step, and the strongest line of their
// spectrum between lo and hi Hz with the saws' 1/f fall undone (so a line's level is the chord
// filter's gain there, up to the note it belongs to).
struct Line
{
    double hz = 0.0, level = 0.0;
};

Line strongestChordLine(const Take& t, double lo, double hi)
{
    const size_t n = size_t(1) << 16;
    const auto spectrum = talvek::test::magnitudeSpectrum(t.left, t.at(0.5), n);
    Line best;
    for (size_t bin = 1; bin < spectrum.size(); ++bin)
    {
        const double f = double(bin) * t.sr / double(n);
        if (f >= lo && f <= hi && f * spectrum[bin] > best.level)
            best = { f, f * spectrum[bin] };
    }
    return best;
}

// Chords from the sequencer, or played in over MIDI (three keys at once on channel 2, every
// quarter second).
Take renderChords(float cutoff, float reso, bool played = false)
{
    std::vector<NoteIn> keys;
    if (played)
        for (int i = 0; i < 8; ++i)
            for (const int note : { 45, 48, 52 })
                keys.push_back({ 0.05 + 0.25 * i, 0.2, 2, note + (i % 2) * 2 });
    return render({ { "acidOn", 0.0f }, { "dubOn", 1.0f }, { "dubReso", reso }, { "dubEnv", 0.0f }, { "dubAttack", 0.0f },
                    { "dubDecay", 0.6f }, { "dubDensity", 1.0f }, { "chord", 3.0f }, { "dubOct", -1.0f },
                    { "padLevel", 0.0f }, { "dubCutoff", cutoff }, { "midiPlay", played ? 1.0f : 0.0f } },
                  2.0, !played, keys);
}

// The chord cutoff knob moves the chord filter's resonance (at full resonance) as
// 60 Hz x 2^(7.5 x knob): the strongest line sits at the cutoff, whether the sequencer or a
// player starts the chords.
TEST(SoundRoutes, ChordCutoffMovesTheResonanceAlongItsCurve)
{
    for (const bool played : { false, true })
    {
        const double knobs[2] = { 0.45, 0.65 };
        double measured[2] {};
        for (int i = 0; i < 2; ++i)
        {
            SCOPED_TRACE(::testing::Message() << (played ? "played" : "sequenced") << ", knob " << knobs[i]);
            const Take t = renderChords(float(knobs[i]), 1.0f, played);
            if (!played)
            {
                ASSERT_GE(t.notesOn(2).size(), 3u);
            }
            const double want = chordCutoffHz(knobs[i]);
            measured[i] = strongestChordLine(t, 0.6 * want, 1.6 * want).hz;
            EXPECT_NEAR(measured[i] / want, 1.0, 0.06) << measured[i] << " Hz, the curve says " << want;
        }
        const double want = chordCutoffHz(knobs[1]) / chordCutoffHz(knobs[0]);
        EXPECT_NEAR(measured[1] / measured[0] / want, 1.0, 0.08) << (played ? "played" : "sequenced");
    }
}

// The chord resonance knob sets the filter's Q, 2.2 x 2^(3 x (knob - 0.35) / 0.65), and a
// two-pole low-pass peaks Q times above its pass band at the cutoff: from 0.35 to 1 the peak
// over the pass band (a third to a half of the cutoff) grows by 20 log10(Q1 / Q0.35).
TEST(SoundRoutes, ChordResonanceSetsThePeakOverThePassBand)
{
    auto q = [](double knob) { return 2.2 * std::exp2(3.0 * (knob - 0.35) / 0.65); };
    const float knob = 0.55f;
    const double fc = chordCutoffHz(knob);
    double prominence[2] {};
    const float resos[2] = { 0.35f, 1.0f };
    for (int i = 0; i < 2; ++i)
    {
        const Take t = renderChords(knob, resos[i]);
        const Line peak = strongestChordLine(t, 0.9 * fc, 1.1 * fc);
        const Line pass = strongestChordLine(t, fc / 3.0, fc / 2.0);
        prominence[i] = 20.0 * std::log10(peak.level / pass.level);
    }
    EXPECT_NEAR(prominence[1] - prominence[0], 20.0 * std::log10(q(1.0) / q(0.35)), 4.0)
        << "reso 0.35: " << prominence[0] << " dB, reso 1: " << prominence[1] << " dB";
}

// The kick's pitch, once its sweep has settled, is 40 + 25 x tune Hz: counted from zero crossings
// of the kick alone, at two tunes.
TEST(SoundRoutes, DrumTuneSetsTheKickPitch)
{
    for (const float tune : { 0.2f, 0.8f })
    {
        const Take t = render({ { "acidOn", 0.0f }, { "beatOn", 1.0f }, { "beatPattern", 0.0f }, { "beatHat", 0.0f },
                                { "beatRim", 0.0f }, { "beatClick", 0.0f }, { "beatDecay", 0.6f }, { "beatSend", 0.0f },
                                { "beatDuck", 0.0f }, { "beatTune", tune } },
                              2.0, true);
        std::vector<double> hz;
        for (const auto& hit : t.notesOn(10))
        {
            if (hit.number() != 36)
                continue;
            const size_t b = size_t(hit.time) + size_t(0.15 * t.sr), e = size_t(hit.time) + size_t(0.4 * t.sr);
            if (e > t.left.size())
                continue;
            const auto up = talvek::test::upwardCrossings(t.left, b, e);
            if (up.size() >= 3)
                hz.push_back(t.sr * double(up.size() - 1) / (up.back() - up.front()));
        }
        ASSERT_GE(hz.size(), 2u) << "tune " << tune;
        EXPECT_NEAR(median(hz), kickHz(tune), 0.01 * kickHz(tune)) << "tune " << tune;
    }
}

// The master knob is a plain gain: below the compressor's threshold the same scene at twice
// the knob is twice as loud, sample for sample in level.
TEST(SoundRoutes, MasterVolumeIsALinearGain)
{
    const float volumes[3] = { 0.1f, 0.2f, 0.4f };
    double level[3] {};
    for (int i = 0; i < 3; ++i)
    {
        const Take t = render({ { "volume", volumes[i] }, { "acidLevel", 0.4f } }, 1.5, true);
        const double peak = talvek::test::peakAbs(t.left, 0, t.left.size());
        ASSERT_LT(peak, 0.25) << "volume " << volumes[i]; // the compressor stays out
        level[i] = talvek::test::rms(t.left, t.at(0.2), t.at(1.5));
        ASSERT_GT(level[i], 1e-3);
    }
    EXPECT_NEAR(level[1] / level[0], 2.0, 0.01);
    EXPECT_NEAR(level[2] / level[1], 2.0, 0.01);
}
