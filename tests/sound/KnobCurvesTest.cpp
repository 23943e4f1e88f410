// Every knob-to-unit curve of the voices and effects, pinned at a few knob values. The expected
// numbers are written out from the curves' definitions (ranges, end points, worked values), not
// taken from the code, so that a change to any one curve fails here.
#include "sound/Acid303.h"
#include "sound/Delay.h"
#include "sound/Drums.h"
#include "sound/Dub.h"
#include "sound/Ensemble.h"
#include "sound/Master.h"
#include "sound/NoiseFloor.h"
#include "sound/Reverb.h"
#include "sound/Sub.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace talvek::dsp;

namespace
{
// Rounding in double arithmetic stays far below this, but a different method of calculation need
// not. A curve moved from std::pow to fastExp2, whose own tests allow 1e-8 relative error, could
// miss a row at a fractional power of two while still passing at whole octaves, where fastExp2 is
// exact.
constexpr double exact = 1e-12; // relative: the formula itself, up to rounding
// Written out here so that the two acidWarmLowpassCoef rows do not rest on the library's own
// constant. The D keeps the name apart from talvek::dsp::twoPi, since the using directive would
// make a second twoPi ambiguous in the tests.
constexpr double twoPiD = 6.283185307179586;

// One row of a table, filled by position, so the order of the fields is part of how the rows are
// written. A row with three values gets the tight default tolerance, and a fourth value replaces
// it for that row alone.
struct Case
{
    // GoogleTest reports the line of the shared assertion in check, not the line of the row, so
    // this text is what identifies the failing curve. Nothing ties it to the call beside it:
    // change both together.
    const char* curve; // the call, for the failure message
    // Calculated while the table is being built, before the first comparison. Brace initialisation
    // rejects a narrowing conversion from an integer result, which is why the chordVoiceSamples
    // rows cast to double.
    double got;
    // Kept as an independent closed form or a worked number. Pasting in what the function returns
    // would make the row agree with any mistake in the curve.
    double want;
    // Loosened where the expected number is itself rounded. For example, delayToneHz(1) is 500 x
    // 2^4.5 = 11313.71 while the row says 11314; 1e-4 allows a difference of 1.13 Hz, which covers
    // the 0.29 Hz of rounding.
    double tolerance = exact; // relative to max(1, |want|)
};

// The braced list at each call becomes a temporary vector that lives until the call returns, so
// the reference stays valid throughout.
void check(const std::vector<Case>& cases)
{
    // EXPECT rather than ASSERT lets the loop go on, so one run reports each curve that moved. The
    // scale never drops below 1, so small expected values get an absolute tolerance: a want of
    // 0.0075 is still held to 1e-12, and a want of 0 does not demand a zero tolerance. A want of
    // 52992 allows about 5e-8, so a sample count must match exactly. A NaN result fails, because
    // its difference compares false with any tolerance.
    for (const Case& c : cases)
        EXPECT_NEAR(c.got, c.want, c.tolerance * std::max(1.0, std::abs(c.want))) << c.curve;
}
} // namespace

// End points alone cannot tell one curve shape from another, so several knobs are also pinned in
// the middle. The decay at 0.5 must be 0.2 x sqrt(10) = 0.632 s, the geometric middle of 0.2 and
// 2.0; a straight line would give 1.1 s.
TEST(KnobCurves, AcidVoice)
{
    // Knob values outside 0 to 1 pin the clamps: drive stays at 19 for a knob of 2, and resonance
    // stops at 0 below and 0.995 at the top. The accented envelope row passes 2 s but wants 0.05
    // s, where the plain row's quarter would give 0.5 s. The mixed sweep row works out as 4.6 x
    // 0.5 x 0.5 - 1.1 x 0.5 = 0.6 octaves, so the downward offset scales with env mod too.
    check({
        { "acidDecaySeconds(0)", acidDecaySeconds(0.0), 0.2 },
        { "acidDecaySeconds(0.5)", acidDecaySeconds(0.5), 0.2 * std::sqrt(10.0) },
        { "acidDecaySeconds(1)", acidDecaySeconds(1.0), 2.0 },
        { "acidFilterEnvelopeSeconds(accent, 2 s)", acidFilterEnvelopeSeconds(true, 2.0), 0.05 },
        { "acidFilterEnvelopeSeconds(plain, 0.4 s)", acidFilterEnvelopeSeconds(false, 0.4), 0.1 },
        { "acidResonance(1)", acidResonance(1.0), 0.995 },
        { "acidResonance(0.5)", acidResonance(0.5), 0.5 },
        { "acidResonance(-0.2)", acidResonance(-0.2), 0.0 },
        { "acidDriveGain(0)", acidDriveGain(0.0), 1.0 },
        { "acidDriveGain(0.5)", acidDriveGain(0.5), 10.0 },
        { "acidDriveGain(1)", acidDriveGain(1.0), 19.0 },
        { "acidDriveGain(2)", acidDriveGain(2.0), 19.0 },
        // Env mod 1 sweeps from -1.1 octaves (envelope 0) to +3.5 (envelope 1); a full accent
        // envelope at depth 0.5 raises the cutoff by 1.1 octaves.
        { "acidSweepOctaves(env 1 at 1)", acidSweepOctaves(1.0, 1.0, 0.5, 0.0), 3.5 },
        { "acidSweepOctaves(env 1 at 0)", acidSweepOctaves(1.0, 0.0, 0.5, 0.0), -1.1 },
        { "acidSweepOctaves(env 0.5 at 0.5)", acidSweepOctaves(0.5, 0.5, 0.5, 0.0), 4.6 * 0.25 - 0.55 },
        { "acidSweepOctaves(accent)", acidSweepOctaves(0.0, 1.0, 0.5, 1.0), 1.1 },
        { "acidWarmth(1.5)", acidWarmth(1.5), 1.0 },
        { "acidWarmth(-1)", acidWarmth(-1.0), 0.0 },
        { "acidDriftFactor(+1, warm 1)", acidDriftFactor(1.0, 1.0), std::pow(2.0, 6.0 / 1200.0) },
        { "acidDriftFactor(-1, warm 0.5)", acidDriftFactor(-1.0, 0.5), std::pow(2.0, -3.0 / 1200.0) },
        { "acidDriftFactor(+1, warm 0)", acidDriftFactor(1.0, 0.0), 1.0 },
        { "acidDetuneFactor(1)", acidDetuneFactor(1.0), std::pow(2.0, 7.0 / 1200.0) },
        { "acidDetuneFactor(0)", acidDetuneFactor(0.0), 1.0 },
        { "acidSecondLevel(1)", acidSecondLevel(1.0), 0.5 },
        { "acidSecondLevel(0)", acidSecondLevel(0.0), 0.0 },
        { "acidSaturationDrive(0)", acidSaturationDrive(0.0), 1.0 },
        { "acidSaturationDrive(1)", acidSaturationDrive(1.0), 3.5 },
        // 16 kHz at warmth 0, about 3.5 kHz at warmth 1.
        { "acidWarmLowpassCoef(0, 48 kHz)", acidWarmLowpassCoef(0.0, 48000.0),
          1.0 - std::exp(-twoPiD * 16000.0 / 48000.0) },
        { "acidWarmLowpassCoef(1, 44.1 kHz)", acidWarmLowpassCoef(1.0, 44100.0),
          1.0 - std::exp(-twoPiD * 3482.2 / 44100.0), 1e-5 },
    });
}

TEST(KnobCurves, ChordsAndSub)
{
    // Resonance compensation must stay at exactly 1 up to Q 2.2 and only then fall, to 1 / 2.232 =
    // 0.448 at Q 17.6. The voice length is 0.5 + 0.004 + 0.6 s. At 44.1 kHz that is 48686.4
    // samples, which shows the rounding down; at 48 kHz it is a whole 52992, so rearranging the
    // sum could let rounding tip it to 52991.
    check({
        // Q 0.718 at 0, 2.2 at 0.35, 17.6 at 1.
        { "chordFilterQ(0)", chordFilterQ(0.0), 0.718, 1e-3 },
        { "chordFilterQ(0.35)", chordFilterQ(0.35), 2.2 },
        { "chordFilterQ(0.675)", chordFilterQ(0.675), 2.2 * std::pow(2.0, 1.5) },
        { "chordFilterQ(1)", chordFilterQ(1.0), 17.6 },
        { "chordFilterQ(3)", chordFilterQ(3.0), 17.6 },
        { "chordEnvDepth(0)", chordEnvDepth(0.0), 1.0 },
        { "chordEnvDepth(0.5)", chordEnvDepth(0.5), 4.0 },
        { "chordEnvDepth(1)", chordEnvDepth(1.0), 16.0 },
        { "chordAttackSeconds(0)", chordAttackSeconds(0.0), 0.004 },
        { "chordAttackSeconds(0.5)", chordAttackSeconds(0.5), 0.204 },
        { "chordAttackSeconds(1)", chordAttackSeconds(1.0), 0.804 },
        { "chordResoComp(17.6)", chordResoComp(17.6), 1.0 / (1.0 + 0.08 * 15.4) },
        { "chordResoComp(2.2)", chordResoComp(2.2), 1.0 },
        { "chordResoComp(0.718)", chordResoComp(0.718), 1.0 },
        // A chord of 0.5 s with a 4 ms attack lasts floor(1.104 x sr) samples.
        { "chordVoiceSamples(0.5 s, 4 ms, 48 kHz)", static_cast<double>(chordVoiceSamples(0.5, 0.004, 48000.0)),
          52992.0 },
        { "chordVoiceSamples(0.5 s, 4 ms, 44.1 kHz)", static_cast<double>(chordVoiceSamples(0.5, 0.004, 44100.0)),
          48686.0 },
        { "chordEnvSeconds(0.4)", chordEnvSeconds(0.4), 0.1 },
        { "chordAmpSeconds(0.3)", chordAmpSeconds(0.3), 0.1 },
        { "subToneDrive(0)", subToneDrive(0.0), 1.0 },
        { "subToneDrive(1)", subToneDrive(1.0), 9.0 },
        { "subToneLowpassHz(0)", subToneLowpassHz(0.0), 300.0 },
        { "subToneLowpassHz(1)", subToneLowpassHz(1.0), 2800.0 },
        { "subSawCutoffHz(tone 0, env 0)", subSawCutoffHz(0.0, 0.0), 70.0 },
        { "subSawCutoffHz(tone 1, env 0)", subSawCutoffHz(1.0, 0.0), 1120.0 },
        { "subSawCutoffHz(tone 0, env 1)", subSawCutoffHz(0.0, 1.0), 70.0 * std::pow(2.0, 3.5) },
    });
}

// Frequencies and decay times here move by octaves, so their middle rows are geometric: the low
// cut at 0.5 is 220 x 2^2 = 880 Hz. Hiss is quadratic, a quarter of its full gain at half the
// knob.
TEST(KnobCurves, DelayReverbNoiseEnsembleMaster)
{
    // Age scales the feedback from 0.95 to 1.15 times the knob and is clamped at 1, so age 2 gives
    // the same as age 1. The full setting is meant to exceed unity; limiting it to 1 fails two
    // rows. For the comb of 1500 samples, 1500 / 124800 of the 60 dB is lost per pass, a gain of
    // about 0.92.
    check({
        { "delayFeedbackWithAge(0.5, age 0)", delayFeedbackWithAge(0.5, 0.0), 0.475 },
        { "delayFeedbackWithAge(0.5, age 1)", delayFeedbackWithAge(0.5, 1.0), 0.575 },
        { "delayFeedbackWithAge(1, age 1)", delayFeedbackWithAge(1.0, 1.0), 1.15 },
        { "delayFeedbackWithAge(1, age 2)", delayFeedbackWithAge(1.0, 2.0), 1.15 },
        { "delayLowCutHz(0)", delayLowCutHz(0.0), 220.0 },
        { "delayLowCutHz(0.5)", delayLowCutHz(0.5), 880.0 },
        { "delayLowCutHz(1)", delayLowCutHz(1.0), 3520.0 },
        { "delayToneHz(0)", delayToneHz(0.0), 500.0 },
        { "delayToneHz(0.45)", delayToneHz(0.45), 500.0 * std::pow(2.0, 2.025) },
        { "delayToneHz(1)", delayToneHz(1.0), 11314.0, 1e-4 },
        { "tapeSaturationDrive(0)", tapeSaturationDrive(0.0), 1.0 },
        { "tapeSaturationDrive(1)", tapeSaturationDrive(1.0), 4.0 },
        // Decay 1.2 to 7.8 s, damping 12000 down to 375 Hz.
        { "reverbDecaySeconds(0)", reverbDecaySeconds(0.0), 1.2 },
        { "reverbDecaySeconds(0.5)", reverbDecaySeconds(0.5), 1.2 * std::pow(2.0, 1.35) },
        { "reverbDecaySeconds(1)", reverbDecaySeconds(1.0), 7.8, 1e-3 },
        { "reverbDampingHz(0)", reverbDampingHz(0.0), 12000.0 },
        { "reverbDampingHz(0.2)", reverbDampingHz(0.2), 6000.0 },
        { "reverbDampingHz(1)", reverbDampingHz(1.0), 375.0 },
        // A comb as long as the decay time loses exactly 60 dB in one pass.
        { "reverbCombGain(T x sr, T, sr)", reverbCombGain(2.6 * 48000.0, 2.6, 48000.0), 0.001 },
        { "reverbCombGain(1500, 2.6 s, 48 kHz)", reverbCombGain(1500.0, 2.6, 48000.0),
          std::pow(10.0, -3.0 * 1500.0 / (2.6 * 48000.0)) },
        // With noise at 1, crackles start 14 times a second on average.
        { "noiseCrackleRate(0)", noiseCrackleRate(0.0), 2.0 },
        { "noiseCrackleRate(1)", noiseCrackleRate(1.0), 14.0 },
        { "noiseHissGain(1)", noiseHissGain(1.0), 0.03 },
        { "noiseHissGain(0.5)", noiseHissGain(0.5), 0.0075 },
        { "ensembleDryGain(0)", ensembleDryGain(0.0), 1.0 },
        { "ensembleDryGain(1)", ensembleDryGain(1.0), 0.6 },
        { "ensembleWetGain(0.5)", ensembleWetGain(0.5), 0.3 },
        { "ensembleWetGain(1)", ensembleWetGain(1.0), 0.6 },
        // 1 dB of make-up: unity at 1 dB of reduction (a peak at -6 dBFS).
        { "compressorGain(1 dB)", compressorGain(1.0), 1.0 },
        { "compressorGain(0 dB)", compressorGain(0.0), std::pow(10.0, 1.0 / 20.0) },
        { "compressorGain(4 dB)", compressorGain(4.0), std::pow(10.0, -3.0 / 20.0) },
    });
}

// Several of these curves have a kink or a limit inside the knob's range, and rows sit on both
// sides of it. Kick attack falls from 6 ms to 1 ms by knob 0.5 and then stays there, while click
// amount doubles the knob and is full at 0.75.
TEST(KnobCurves, DrumVoices)
{
    // C3, 21 semitones below A at 440 Hz. It is calculated rather than typed as 130.81, so the
    // loose tolerance on its tom row only has to cover the rounding of the expected value.
    const double rootC = 440.0 * std::pow(2.0, -21.0 / 12.0); // 130.81 Hz
    // Calm is the negative part of its input, and NaN must give 0; std::clamp alone would pass NaN
    // through. Duck depth is -0.85 x duck x (1 - calm), so 0.5 and 0.5 give -0.2125. The duck
    // decay takes 0.9 of the length but at least one sample: 0.5 samples gives exp(-1), not exp(-1
    // / 0.45). The tom root is folded by octaves before tuning: 220 Hz becomes 110 Hz, and tune 1
    // then brings it back to 220 Hz. Folding after tuning would break that row.
    check({
        { "drumVelocityGain(0)", drumVelocityGain(0.0), 0.35 },
        { "drumVelocityGain(0.5)", drumVelocityGain(0.5), 0.675 },
        { "drumVelocityGain(1)", drumVelocityGain(1.0), 1.0 },
        { "drumCalm(-1)", drumCalm(-1.0), 1.0 },
        { "drumCalm(-0.3)", drumCalm(-0.3), 0.3 },
        { "drumCalm(0.5)", drumCalm(0.5), 0.0 },
        { "drumCalm(NaN)", drumCalm(std::nan("")), 0.0 },
        { "drumMasterTarget(on, 0.8, calm 0.25)", drumMasterTarget(true, 0.8, 0.25), 0.6 },
        { "drumMasterTarget(off)", drumMasterTarget(false, 0.8, 0.0), 0.0 },
        // Duck 1: the rest of the mix falls to 0.15 at a full duck envelope.
        { "drumDuckDepth(1, calm 0)", drumDuckDepth(1.0, 0.0), -0.85 },
        { "drumDuckDepth(0.5, calm 0.5)", drumDuckDepth(0.5, 0.5), -0.2125 },
        { "drumDuckDepth(2, calm 0)", drumDuckDepth(2.0, 0.0), -0.85 },
        { "kickFrequencyHz(0, unkeyed)", kickFrequencyHz(0.0, 0.0), 40.0 },
        { "kickFrequencyHz(0.5, unkeyed)", kickFrequencyHz(0.5, 0.0), 52.5 },
        { "kickFrequencyHz(1, unkeyed)", kickFrequencyHz(1.0, 0.0), 65.0 },
        { "kickFrequencyHz(0.5, keyed to A)", kickFrequencyHz(0.5, 55.0), 55.0 },
        { "kickDecaySeconds(0)", kickDecaySeconds(0.0), 0.08 },
        { "kickDecaySeconds(0.5)", kickDecaySeconds(0.5), 0.5 * std::pow(0.5, 1.3) + 0.08 },
        { "kickDecaySeconds(1)", kickDecaySeconds(1.0), 0.58 },
        { "kickClickAmount(0.25)", kickClickAmount(0.25), 0.5 },
        { "kickClickAmount(0.75)", kickClickAmount(0.75), 1.0 },
        { "kickSweepDepth(0)", kickSweepDepth(0.0), 0.48 },
        { "kickSweepDepth(1)", kickSweepDepth(1.0), 5.92 },
        { "kickAttackSeconds(0)", kickAttackSeconds(0.0), 0.006 },
        { "kickAttackSeconds(0.25)", kickAttackSeconds(0.25), 0.0035 },
        { "kickAttackSeconds(0.5)", kickAttackSeconds(0.5), 0.001 },
        { "kickAttackSeconds(1)", kickAttackSeconds(1.0), 0.001 },
        { "kickBoomSeconds(0)", kickBoomSeconds(0.0), 0.15 },
        { "kickBoomSeconds(1)", kickBoomSeconds(1.0), 1.05 },
        { "kickBoomAmount(1)", kickBoomAmount(1.0), 0.85 },
        { "kickDrive(boom 0, click 0)", kickDrive(0.0, 0.0), 0.9 },
        { "kickDrive(boom 1, click 1)", kickDrive(1.0, 1.0), 3.9 },
        { "kickNormaliser(0)", kickNormaliser(0.0), std::tanh(1.8) / std::tanh(0.9) },
        { "kickNormaliser(0.5)", kickNormaliser(0.5), 1.0 },
        { "kickDuckDecay(1000 samples)", kickDuckDecay(1000.0), std::exp(-1.0 / 900.0) },
        { "kickDuckDecay(0.5 samples)", kickDuckDecay(0.5), std::exp(-1.0) },
        { "snareFrequencyHz(0)", snareFrequencyHz(0.0), 185.0 * std::pow(2.0, -0.75) },
        { "snareFrequencyHz(0.5)", snareFrequencyHz(0.5), 185.0 },
        { "snareFrequencyHz(1)", snareFrequencyHz(1.0), 185.0 * std::pow(2.0, 0.75) },
        { "snareNoiseSeconds(0.5)", snareNoiseSeconds(0.5), 0.13 },
        { "snareNoiseSeconds(1)", snareNoiseSeconds(1.0), 0.13 * std::pow(2.0, 1.5) },
        { "snareToneSeconds(0)", snareToneSeconds(0.0), 0.025 },
        { "snareToneSeconds(0.5)", snareToneSeconds(0.5), 0.05 },
        { "rimTonesHz(0.5).low", rimTonesHz(0.5).lowHz, 500.0 },
        { "rimTonesHz(0.5).high", rimTonesHz(0.5).highHz, 1700.0 },
        { "rimTonesHz(1).low", rimTonesHz(1.0).lowHz, 500.0 * std::pow(2.0, 0.75) },
        { "rimTonesHz(0).high", rimTonesHz(0.0).highHz, 1700.0 * std::pow(2.0, -0.75) },
        { "tomTuneOctaves(0)", tomTuneOctaves(0.0), -1.0 },
        { "tomTuneOctaves(-0.2)", tomTuneOctaves(-0.2), -1.0 },
        { "tomTuneOctaves(0.5)", tomTuneOctaves(0.5), 0.0 },
        { "tomTuneOctaves(0.75)", tomTuneOctaves(0.75), 0.5 },
        { "tomTuneOctaves(1.5)", tomTuneOctaves(1.5), 1.0 },
        // Root C gives 130.81 Hz at tune 0.5; root A (220 Hz) folds down to 110 Hz.
        { "tomFrequencyHz(C, 0.5)", tomFrequencyHz(rootC, 0.5), 130.81, 1e-4 },
        { "tomFrequencyHz(A, 0.5)", tomFrequencyHz(220.0, 0.5), 110.0 },
        { "tomFrequencyHz(A, 1)", tomFrequencyHz(220.0, 1.0), 220.0 },
        { "tomFrequencyHz(A, 0)", tomFrequencyHz(220.0, 0.0), 55.0 },
        { "tomDecaySeconds(0)", tomDecaySeconds(0.0), 0.06 },
        { "tomDecaySeconds(0.25)", tomDecaySeconds(0.25), 0.44 * 0.125 + 0.06 },
        { "tomDecaySeconds(1)", tomDecaySeconds(1.0), 0.5 },
        // A ghost note (velocity below 0.6) sounds a fifth higher.
        { "tomPitchVariant(0.45)", tomPitchVariant(0.45), 1.5 },
        { "tomPitchVariant(1)", tomPitchVariant(1.0), 1.0 },
        { "zapMainSeconds(0)", zapMainSeconds(0.0), 0.25 },
        { "zapMainSeconds(1)", zapMainSeconds(1.0), 1.2 },
        { "zapPingSeconds(0)", zapPingSeconds(0.0), 0.08 },
        { "zapPingSeconds(1)", zapPingSeconds(1.0), 0.25 },
        { "zapPingWeight(0)", zapPingWeight(0.0), 0.25 },
        { "zapPingWeight(1)", zapPingWeight(1.0), 0.85 },
        { "zapBrightWeight(0)", zapBrightWeight(0.0), 0.75 },
        { "zapBrightWeight(1)", zapBrightWeight(1.0), 1.1 },
    });
}
