#pragma once
// The sound settings of one block: the raw host parameters combined with the two LFOs' offsets,
// the energy macro, the Filter pad and the three delay throws, written into the synth's record
// and into the drum module's sound block. Pure: no allocation, no locks; audio thread.

#include "engine/BeatTypes.h"
#include "engine/Lfo.h"
#include "processor/ParamCache.h"
#include "sound/SoundParams.h"

#include <array>

namespace talvek
{
// Everything besides the parameters that shapes a block's sound settings.
struct SoundInputs
{
    std::array<double, numLfoTargets> lfo {}; // current offsets in knob units, LfoTarget order
    bool filterHeld = false;                  // the sixth momentary performance flag
    double throwAcid = 0.0, throwDub = 0.0, throwBeat = 0.0; // throw envelopes 0..1
    double bpm = 126.0;                       // effective tempo of the block
    double rootKnob = 9.0;                    // the root knob (pitch class, A by default)
    double bassStyleKnob = 0.0;               // the sub style knob
};

void readSoundSettings(const ParamCache& cache, const SoundInputs& in, dsp::SoundParams& p,
                       mod::BeatSettings& beat) noexcept;

// The root knob as a pitch class 0..11 (rounded, wrapped into the octave).
int rootPitchClass(double rootKnob) noexcept;
// The root's pitch in the octave above MIDI note 48 (130.81 Hz for C).
double rootFrequencyHz(int pitchClass) noexcept;
// The keyed kick: MIDI 36 + r for r < 4, else 24 + r, so it lies between E1 and D#2.
double kickKeyFrequencyHz(int pitchClass) noexcept;
} // namespace talvek
