// Every field of a block's sound settings against its rule, for a few knob values under a few
// surroundings (energy up and down, LFO offsets either way with the Filter pad, throws, another
// tempo and root). The expected values are worked out here from the rules' own numbers, so a
// changed constant, sign or source field in readSoundSettings fails a row.
#include "processor/SoundSettings.h"
#include "processor/TalvekProcessor.h"

#include "support/PlainParam.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
using talvek::dsp::SoundParams;
using talvek::mod::BeatSettings;

// The rules clamp in double precision from this file's own helper, so a wrong limit in the tested
// code cannot cancel out here.
double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

// What a block's settings are read under, besides the parameter of the row.
struct Surround
{
    // Used only as a label in the failure message, next to the row's field and value.
    const char* name;
    // Signed: above zero is up, below zero is down. It reaches the tested code through the
    // "energy" parameter, not through inputs().
    float energy = 0.0f;
    double lfo = 0.0;         // the LFO offset, a little more for each later target (to tell them apart)
    bool filter = false;      // the Filter pad
    // How far each send is thrown open, from 0 (untouched) to 1 (fully open). The feedback rule
    // takes the largest of the three.
    double throwAcid = 0.0, throwDub = 0.0, throwBeat = 0.0;
    // A row whose param starts with "@" replaces one of these with its own value in every
    // surrounding.
    double bpm = 126.0, root = 9.0, bassStyle = 0.0;

    // At most one of up() and down() is above zero, so a rule can add both terms without a branch:
    // energy -0.6 gives up 0 and down 0.6, and cutoff 0.85 becomes 0.85 - 0.18 = 0.67.
    double up() const { return std::max(double(energy), 0.0); }
    double down() const { return std::max(-double(energy), 0.0); }
    // The same lift goes into the acid and the chord cutoff rules, before their clamp to 0..1.
    double pad() const { return filter ? 0.35 : 0.0; }
    // With lfo 0.15, target 2 gets 0.17 and target 3 gets 0.18, so a field that reads its
    // neighbour's offset misses by far more than the tolerance. A zero lfo gives zero for every
    // target, which keeps the other surroundings free of modulation.
    double off(int target) const { return lfo == 0.0 ? 0.0 : lfo + 0.01 * target; }
    // Hands over everything but the energy, which the test has to set as a parameter before
    // reading.
    talvek::SoundInputs inputs() const
    {
        talvek::SoundInputs in;
        // The slot number is the target constant the rules pass to off(), so both sides agree on
        // which offset belongs to which field.
        for (int t = 0; t < talvek::numLfoTargets; ++t)
            in.lfo[size_t(t)] = off(t);
        in.filterHeld = filter;
        in.throwAcid = throwAcid;
        in.throwDub = throwDub;
        in.throwBeat = throwBeat;
        in.bpm = bpm;
        in.rootKnob = root;
        in.bassStyleKnob = bassStyle;
        return in;
    }
};

// The entries are filled by position, in the order the members are declared, and a short entry
// leaves the rest at their defaults. A new member belongs at the end of the struct, or these
// numbers shift to other members.
const Surround surrounds[] = {
    { "plain" },
    { "energy up", 0.6f },
    { "energy down", -0.6f },
    { "LFO up, Filter pad", 0.0f, 0.15, true },
    { "LFO down", 0.0f, -0.25 },
    { "throws", 0.0f, 0.0, false, 0.5, 0.25, 0.75 },
    { "energy down with throws", -1.0f, 0.0, false, 0.3, 0.6, 0.0 },
    { "tempo, root and sub style", 0.0f, 0.0, false, 0.0, 0.0, 0.0, 87.5, 2.0, 3.6 },
};

// A row: the field, the parameter it reads (or "@bpm", "@root", "@bassStyle" for the block's
// inputs, "" for none), the plain values tried, and the rule.
struct Row
{
    const char* field;
    const char* param;
    std::vector<double> values;
    // Plain function pointers, so the lambdas in the table must not capture anything.
    double (*got)(const SoundParams&, const BeatSettings&);
    // Gets the surrounding with any "@" value already put in, the same one the tested code is
    // given.
    double (*want)(double x, const Surround&);
};

// The cast to double lets one pointer type serve switches, indices and levels alike. The void
// casts keep the compiler quiet about whichever argument the expression leaves out.
#define GOT(expr) [](const SoundParams& p, const BeatSettings& b) { (void) p; (void) b; return double(expr); }
// The expression is pasted into the lambda, so it must use the names x and s. A comma in it has to
// sit inside parentheses, since braces alone do not stop the preprocessor from splitting the
// argument.
#define WANT(expr) [](double x, const Surround& s) { (void) x; (void) s; return double(expr); }

// The ends and 0.85 push rules into their limits: 0.85 + 0.3 x 0.6 is 1.03, which must come out as
// 1.
const std::vector<double> unit = { 0.0, 0.3, 0.85, 1.0 };
const std::vector<double> onOff = { 0.0, 1.0 };

// Energy up and down, as each field takes it.
double upOrDown(double v, const Surround& s, double upBy, double downBy)
{
    // Only the top needs a limit, because no row passes a negative upBy.
    if (s.energy > 0.0f)
        return std::min(v + upBy * s.up(), 1.0);
    // downBy may have either sign, so both limits are needed: reso 0 under energy -0.6 would be
    // -0.06 and must stop at 0, while a send of 1 must not rise above 1.
    if (s.energy < 0.0f)
        return std::clamp(v + downBy * s.down(), 0.0, 1.0);
    return v;
}
// Closes a share of the gap left to 1, so it cannot overshoot: a send of 0.3 at level 0.5 gives
// 0.3 + 0.7 x 0.5 = 0.65, and level 1 gives 1 whatever the send.
double throwOpen(double send, double level) { return send + (1.0 - send) * level; }
// Equal temperament from A = 440 Hz at note 69, so note 57 is 220 Hz.
double midiHz(int note) { return 440.0 * std::exp2((note - 69) / 12.0); }
// Rounds to the nearest semitone, then wraps to 0..11. The second + 12 is needed because % keeps
// the sign of a negative number: -1 gives 11, while 11.6 rounds to 12 and gives 0.
int pitchClass(double knob) { return ((int(std::floor(knob + 0.5)) % 12) + 12) % 12; }

// A rule that is just x still runs under every surrounding, so it also checks that energy, LFO,
// pad and throws leave that field alone. The two cutoff rules likewise have no LFO term.
const Row rows[] = {
    { "cutoff", "cutoff", unit, GOT(p.cutoff), WANT(clamp01(x + 0.3 * s.up() - 0.3 * s.down() + s.pad())) },
    { "reso", "reso", unit, GOT(p.reso), WANT(upOrDown(clamp01(x + s.off(talvek::lfoReso)), s, 0.12, -0.1)) },
    { "envmod", "envmod", unit, GOT(p.envmod), WANT(upOrDown(clamp01(x + s.off(talvek::lfoEnvMod)), s, 0.25, -0.3)) },
    { "decay", "decay", unit, GOT(p.decay), WANT(clamp01(x + s.off(talvek::lfoDecay))) },
    { "drive", "drive", unit, GOT(p.drive), WANT(clamp01(x + s.off(talvek::lfoDrive))) },
    { "acidLevel", "acidLevel", unit, GOT(p.acidLevel), WANT(std::max(x - 0.4 * s.down(), 0.0)) },
    { "acidOn", "acidOn", onOff, GOT(p.acidOn), WANT(x >= 0.5) },
    { "dubOn", "dubOn", onOff, GOT(p.dubOn), WANT(x >= 0.5) },
    { "wave", "wave", onOff, GOT(p.wave), WANT(x) },
    { "dly", "dly", { 0, 3, 6 }, GOT(p.dly), WANT(x) },
    { "dubCutoff", "dubCutoff", unit, GOT(p.dubCutoff), WANT(clamp01(x + 0.3 * s.up() - 0.15 * s.down() + s.pad())) },
    { "dubDecay", "dubDecay", unit, GOT(p.dubDecay), WANT(x) },
    { "dubLevel", "dubLevel", unit, GOT(p.dubLevel), WANT(x) },
    { "padLevel", "padLevel", unit, GOT(p.padLevel), WANT(std::min(1.0, x + 0.3 * s.down())) },
    { "fb", "fb", unit, GOT(p.fb),
      WANT([&] {
          // The 0.0 means energy up leaves feedback as it is, while energy down raises it by up to
          // 0.15.
          const double f = upOrDown(clamp01(x + s.off(talvek::lfoFeedback)), s, 0.0, 0.15);
          // The strongest throw pulls feedback towards 0.85, and the inner max makes the gap zero
          // when it is already higher, so a throw never lowers it. With x 0.3 and throws 0.5, 0.25
          // and 0.75, it is 0.3 + 0.55 x 0.75 = 0.7125.
          return f + (std::max(0.85, f) - f) * std::max({ s.throwAcid, s.throwDub, s.throwBeat });
      }()) },
    { "tone", "tone", unit, GOT(p.tone), WANT(clamp01(x + s.off(talvek::lfoTone))) },
    { "acidSend", "acidSend", unit, GOT(p.acidSend), WANT(throwOpen(upOrDown(clamp01(x + s.off(talvek::lfoSend)), s, 0.25, 0.3), s.throwAcid)) },
    { "dubSend", "dubSend", unit, GOT(p.dubSend), WANT(throwOpen(upOrDown(clamp01(x + s.off(talvek::lfoSend)), s, 0.25, 0.3), s.throwDub)) },
    { "verb", "verb", unit, GOT(p.verb), WANT(s.energy < 0.0f ? std::min(1.0, x + 0.45 * s.down()) : x) },
    { "volume", "volume", unit, GOT(p.volume), WANT(x) },
    { "filt", "filt", onOff, GOT(p.filt), WANT(x) },
    { "warm", "warm", unit, GOT(p.warm), WANT(x) },
    { "ens", "ens", unit, GOT(p.ens), WANT(s.energy < 0.0f ? std::min(1.0, x + 0.4 * s.down()) : x) },
    { "bassLevel", "bassLevel", unit, GOT(p.bassLevel), WANT(x) },
    { "bassMode", "bassMode", { 0, 1, 2 }, GOT(p.bassMode), WANT(x) },
    { "bassStyle", "@bassStyle", { 0.0, 2.4, 2.6, 5.0 }, GOT(p.bassStyle), WANT(std::floor(x + 0.5)) },
    { "bassTone", "bassTone", unit, GOT(p.bassTone), WANT(x) },
    { "bassWave", "bassWave", onOff, GOT(p.bassWave), WANT(x) },
    { "acid2On", "acid2On", onOff, GOT(p.acid2On), WANT(x >= 0.5) },
    { "acid2Level", "acid2Level", unit, GOT(p.acid2Level), WANT(x) },
    { "acid2Reso", "acid2Reso", unit, GOT(p.acid2Reso), WANT(x) },
    { "acid2Env", "acid2Env", unit, GOT(p.acid2Env), WANT(x) },
    { "acid2Decay", "acid2Decay", unit, GOT(p.acid2Decay), WANT(x) },
    { "percLevel", "percLevel", unit, GOT(p.percLevel), WANT(x) },
    { "percOn", "percOn", onOff, GOT(p.percOn), WANT(0.0) }, // the perc line is never sounded
    { "bpm", "@bpm", { 20.0, 126.0, 174.0 }, GOT(p.bpm), WANT(x) },
    { "dubReso", "dubReso", unit, GOT(p.dubReso), WANT(x) },
    { "dubEnv", "dubEnv", unit, GOT(p.dubEnv), WANT(x) },
    { "dubAttack", "dubAttack", unit, GOT(p.dubAttack), WANT(x) },
    { "dlyLow", "dlyLow", unit, GOT(p.dlyLow), WANT(x) },
    { "dlyAge", "dlyAge", unit, GOT(p.dlyAge), WANT(x) },
    { "dlyPing", "dlyPing", onOff, GOT(p.dlyPing), WANT(x >= 0.5 ? 1.0 : 0.0) },
    { "dlyFreeze", "dlyFreeze", onOff, GOT(p.dlyFreeze), WANT(x >= 0.5 ? 1.0 : 0.0) },
    { "verbSize", "verbSize", unit, GOT(p.verbSize), WANT(x) },
    { "verbDark", "verbDark", unit, GOT(p.verbDark), WANT(x) },
    { "noise", "noise", unit, GOT(p.noise), WANT(x) },

    // The drum module's sound block.
    { "beat on", "beatOn", onOff, GOT(b.on), WANT(x >= 0.5) },
    { "beat pattern", "beatPattern", { 0, 3, 6 }, GOT(b.pattern), WANT(x) },
    { "beat tune", "beatTune", unit, GOT(b.tune), WANT(x) },
    { "beat decay", "beatDecay", unit, GOT(b.decay), WANT(x) },
    { "beat master level", "beatLevel", unit, GOT(b.masterLevel), WANT(x) },
    { "beat duck", "beatDuck", unit, GOT(b.duck), WANT(x) },
    { "kick level", "", { 0.0 }, GOT(b.level[talvek::laneKick]), WANT(1.0) },
    { "hat level", "beatHat", unit, GOT(b.level[talvek::laneHat]), WANT(x) },
    { "open level", "beatOpen", unit, GOT(b.level[talvek::laneOpen]), WANT(x) },
    { "rim level", "beatRim", unit, GOT(b.level[talvek::laneRim]), WANT(x) },
    { "snare level", "beatSnare", unit, GOT(b.level[talvek::laneSnare]), WANT(x) },
    { "tom level", "beatTom", unit, GOT(b.level[talvek::laneTom]), WANT(x) },
    { "zap level", "beatZap", unit, GOT(b.level[talvek::laneZap]), WANT(x) },
    { "shaker level", "beatShaker", unit, GOT(b.level[talvek::laneShaker]), WANT(x) },
    { "kick density", "beatKickDens", unit, GOT(b.dens[talvek::laneKick]), WANT(x) },
    { "hat density", "beatHatDens", unit, GOT(b.dens[talvek::laneHat]), WANT(x) },
    { "open density", "beatOpenDens", unit, GOT(b.dens[talvek::laneOpen]), WANT(x) },
    { "rim density", "beatRimDens", unit, GOT(b.dens[talvek::laneRim]), WANT(x) },
    { "snare density", "beatSnareDens", unit, GOT(b.dens[talvek::laneSnare]), WANT(x) },
    { "tom density", "beatTomDens", unit, GOT(b.dens[talvek::laneTom]), WANT(x) },
    { "zap density", "beatZapDens", unit, GOT(b.dens[talvek::laneZap]), WANT(x) },
    { "shaker density", "beatShakerDens", unit, GOT(b.dens[talvek::laneShaker]), WANT(x) },
    { "beat send", "beatSend", unit, GOT(b.send), WANT(throwOpen(x, s.throwBeat)) },
    { "snare tune", "beatSnareTune", unit, GOT(b.snareTune), WANT(x) },
    { "snare decay", "beatSnareDecay", unit, GOT(b.snareDecay), WANT(x) },
    { "rim tune", "beatRimTune", unit, GOT(b.rimTune), WANT(x) },
    { "beat drift", "drift", unit, GOT(b.drift), WANT(x) },
    { "beat gravity", "gravity", unit, GOT(b.gravity), WANT(x) },
    { "beat every", "every", { 0, 1, 2, 3 }, GOT(b.every), WANT(std::exp2(x)) },            // 1, 2, 4, 8 bars
    { "rumble", "beatRumble", unit, GOT(b.rumble), WANT(x) },
    { "auto fill", "beatFillEvery", { 0, 1, 2, 3 }, GOT(b.autoFill), WANT(x == 0 ? 0 : 2 * std::exp2(x)) }, // 0, 4, 8, 16
    { "boom", "beatBoom", unit, GOT(b.boom), WANT(x) },
    { "kick key", "beatKey", onOff, GOT(b.kickKeyHz),
      WANT([&] {
          const int r = pitchClass(s.root);
          // The split at 4 keeps the kick within notes 28 to 39, about 41 to 78 Hz: root 9 gives
          // note 33 (55 Hz), root 2 gives note 38 (about 73 Hz). With the switch off, the field
          // must be 0.
          return x >= 0.5 ? midiHz(r < 4 ? 36 + r : 24 + r) : 0.0;
      }()) },
    { "hat send", "beatHatSend", unit, GOT(b.hatSend), WANT(x) },
    { "click", "beatClick", unit, GOT(b.click), WANT(x) },
    { "root pitch", "@root", { 0.0, 4.0, 9.0, 11.6, -1.0, 25.0 }, GOT(b.rootHz), WANT(midiHz(48 + pitchClass(x))) },
    { "tom tune", "beatTomTune", unit, GOT(b.tomTune), WANT(x) },
    { "tom decay", "beatTomDecay", unit, GOT(b.tomDecay), WANT(x) },
    { "zap tone", "beatZapTone", unit, GOT(b.zapTone), WANT(x) },
};

#undef GOT
#undef WANT

void reset(juce::AudioProcessorValueTreeState& tree)
{
    // Both calls work in the normalised 0..1 range, so the default needs no conversion.
    for (auto* p : tree.processor.getParameters())
        p->setValueNotifyingHost(p->getDefaultValue());
}
} // namespace

TEST(SoundSettingsRules, EveryFieldFollowsItsRule)
{
    TalvekProcessor proc;
    // Keeps the processor's timer callback from running while the loop sets and reads parameters.
    proc.stopTimer();
    talvek::ParamCache cache;
    // Filled once, before any value is set, so every case relies on the cache showing later
    // parameter changes.
    cache.fill(proc.parameters);

    int checked = 0;
    for (const auto& row : rows)
        for (const auto& s : surrounds)
            for (const double value : row.values)
            {
                // Must come before the energy and the row's own parameter are set, or it would
                // undo them. It also stops one row's last value from leaking into the next.
                reset(proc.parameters);
                setPlain(proc.parameters, "energy", s.energy);
                // A copy, because the table is constant and an "@" value has to reach both
                // inputs() and the rule.
                Surround here = s;
                // A string, so that the comparisons below look at the text and not at pointer
                // addresses.
                const std::string param = row.param;
                if (param == "@bpm")
                    here.bpm = value;
                else if (param == "@root")
                    here.root = value;
                else if (param == "@bassStyle")
                    here.bassStyle = value;
                else if (!param.empty())
                    setPlain(proc.parameters, row.param, float(value));
                // The parameter holds a 32-bit float; the rule sees what it holds.
                const double x = param.empty() || param[0] == '@' ? value : double(float(value));

                // New objects for each case, so no result is carried over from the one before.
                SoundParams p;
                BeatSettings b;
                talvek::readSoundSettings(cache, here.inputs(), p, b);
                const double got = row.got(p, b), want = row.want(x, here);
                // The tolerance is absolute up to 1 and relative above it. Around 200 Hz
                // neighbouring 32-bit floats lie about 1.5e-5 apart, so a fixed 1e-6 could fail on
                // rounding alone.
                EXPECT_NEAR(got, want, 1e-6 * std::max(1.0, std::abs(want)))
                    << row.field << " at " << value << ", " << s.name;
                ++checked;
            }
    // Guards against passing with little or nothing checked, should the tables shrink. A row of
    // four values adds 32 cases over the eight surroundings.
    EXPECT_GT(checked, 1500);
}
