#pragma once
// The sound settings of one audio block: raw parameter values already combined with the LFO
// offsets, energy, the Filter effect and the delay throws. Plain record, copied whole from the
// processor into the synth once per block (audio thread).

#include <cstdint>

namespace talvek::dsp
{
struct SoundParams
{
    // Defaults are the host parameters' defaults as the host stores them (32-bit floats).
    // Not read by the voices: each note carries its own cutoff, computed at the step.
    double cutoff = static_cast<double>(0.35f);   // 0..1
    double reso = static_cast<double>(0.7f);      // 0..1
    double envmod = static_cast<double>(0.55f);   // 0..1
    double decay = static_cast<double>(0.3f);     // 0..1
    double drive = static_cast<double>(0.35f);    // 0..1
    double acidLevel = static_cast<double>(0.7f);
    bool acidOn = true;
    bool dubOn = true;
    int32_t wave = 0;  // 0 saw, 1 square
    int32_t dly = 1;   // delay-time index 0..6
    // Not read by the voices: each chord carries its cutoff and its length, set at the step.
    double dubCutoff = static_cast<double>(0.45f); // 0..1
    double dubDecay = static_cast<double>(0.35f);
    double dubLevel = static_cast<double>(0.55f);
    double padLevel = 0.0;                          // 0..1
    double fb = static_cast<double>(0.55f);         // 0..1
    double tone = static_cast<double>(0.45f);       // 0..1
    double acidSend = static_cast<double>(0.12f);   // 0..1
    double dubSend = static_cast<double>(0.55f);    // 0..1
    double verb = static_cast<double>(0.3f);
    double volume = static_cast<double>(0.8f);
    int32_t filt = 0;  // 0 "303", 1 "Ladder"
    double warm = 0.0;
    double ens = 0.0;
    double bassLevel = 0.0;
    int32_t bassMode = 2;  // 0 off, 1 on, 2 auto
    int32_t bassStyle = 0; // 0 Pedal, 1 Offbeat, 2 Roll, 3 Gallop, 4 Gen, 5 Psy
    double bassTone = 0.0;
    int32_t bassWave = 0;  // 0 sine, 1 saw
    bool acid2On = false;
    double acid2Level = static_cast<double>(0.5f);
    double acid2Reso = static_cast<double>(0.75f);
    double acid2Env = static_cast<double>(0.6f);
    double acid2Decay = static_cast<double>(0.25f);
    // The perc line is shown, never sounded: percOn stays false, so percLevel never reaches
    // the output.
    double percLevel = static_cast<double>(0.5f);
    bool percOn = false;
    double bpm = 126.0;
    double dubReso = static_cast<double>(0.35f);
    double dubEnv = static_cast<double>(0.5f);
    double dubAttack = 0.0;
    double dlyLow = 0.0;
    double dlyAge = 0.0;
    double dlyPing = 0.0;   // 0 or 1
    double dlyFreeze = 0.0; // 0 or 1
    double verbSize = static_cast<double>(0.413f);
    double verbDark = static_cast<double>(0.155f);
    double noise = 0.0;
};
} // namespace talvek::dsp
