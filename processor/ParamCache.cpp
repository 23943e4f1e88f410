#include "processor/ParamCache.h"

namespace talvek
{
const char* const laneDensityIds[8] = { "beatKickDens", "beatHatDens", "beatOpenDens", "beatRimDens",
                                        "beatSnareDens", "beatTomDens", "beatZapDens", "beatShakerDens" };

void ParamCache::fill(juce::AudioProcessorValueTreeState& tree)
{
    auto get = [&tree](const juce::String& id) { return tree.getRawParameterValue(id); };

    for (int i = 0; i < numKnobs; ++i)
        knobParams[i] = get(knobIds[i]);

    struct Named { ParamPtr* slot; const char* id; };
    const Named named[] = {
        { &swing, "swing" }, { &drift, "drift" }, { &every, "every" }, { &gravity, "gravity" },
        { &acidOn, "acidOn" }, { &dubOn, "dubOn" }, { &dubDecay, "dubDecay" },
        { &cutoff, "cutoff" }, { &reso, "reso" }, { &envmod, "envmod" }, { &decay, "decay" },
        { &drive, "drive" }, { &acidLevel, "acidLevel" }, { &wave, "wave" }, { &dubCutoff, "dubCutoff" },
        { &dubLevel, "dubLevel" }, { &dly, "dly" }, { &fb, "fb" }, { &tone, "tone" },
        { &acidSend, "acidSend" }, { &dubSend, "dubSend" }, { &verb, "verb" }, { &volume, "volume" },
        { &filt, "filt" }, { &warm, "warm" }, { &ens, "ens" }, { &midiPlay, "midiPlay" },
        { &launchpad, "launchpad" }, { &bassLevel, "bassLevel" }, { &rootIn, "rootIn" },
        { &chainOn, "chainOn" }, { &chainEvery, "chainEvery" }, { &morph, "morph" },
        { &trigger, "trigger" }, { &portNotes, "portNotes" }, { &jitter, "jitter" }, { &xfade, "xfade" },
        { &xfA, "xfA" }, { &xfB, "xfB" }, { &dubRate, "dubRate" }, { &rootSeqOn, "rootSeqOn" },
        { &rootSeqEvery, "rootSeqEvery" }, { &energy, "energy" }, { &lineIn, "lineIn" },
        { &lineLevel, "lineLevel" }, { &lineMode, "lineMode" }, { &lineSend, "lineSend" },
        { &sway, "sway" }, { &sound, "sound" }, { &clockMode, "clockMode" }, { &clockOffset, "clockOffset" },
        { &bassOn, "bassOn" }, { &bassMode, "bassMode" }, { &bassTone, "bassTone" },
        { &bassDecay, "bassDecay" }, { &beatBoom, "beatBoom" }, { &beatKey, "beatKey" },
        { &dubReso, "dubReso" }, { &dubEnv, "dubEnv" }, { &dubAttack, "dubAttack" }, { &dlyLow, "dlyLow" },
        { &dlyAge, "dlyAge" }, { &dlyPing, "dlyPing" }, { &dlyFreeze, "dlyFreeze" },
        { &bassWave, "bassWave" }, { &verbSize, "verbSize" }, { &verbDark, "verbDark" },
        { &noise, "noise" }, { &beatHatSend, "beatHatSend" }, { &beatClick, "beatClick" },
        { &percLevel, "percLevel" }, { &acid2On, "acid2On" }, { &acid2Cutoff, "acid2Cutoff" },
        { &acid2Reso, "acid2Reso" }, { &acid2Env, "acid2Env" }, { &acid2Decay, "acid2Decay" },
        { &acid2Level, "acid2Level" }, { &padLevel, "padLevel" }, { &beatOn, "beatOn" },
        { &beatPattern, "beatPattern" }, { &beatTune, "beatTune" }, { &beatDecay, "beatDecay" },
        { &beatLevel, "beatLevel" }, { &beatDuck, "beatDuck" }, { &beatSend, "beatSend" },
        { &beatTomTune, "beatTomTune" }, { &beatTomDecay, "beatTomDecay" }, { &beatZapTone, "beatZapTone" },
        { &beatSnareTune, "beatSnareTune" }, { &beatSnareDecay, "beatSnareDecay" },
        { &beatRimTune, "beatRimTune" }, { &beatRumble, "beatRumble" }, { &beatFillEvery, "beatFillEvery" },
    };
    for (const auto& n : named)
        *n.slot = get(n.id);

    const char* const levels[8] = { nullptr, "beatHat", "beatOpen", "beatRim",
                                    "beatSnare", "beatTom", "beatZap", "beatShaker" };
    for (int lane = 0; lane < 8; ++lane)
    {
        laneDensityParams[lane] = get(laneDensityIds[lane]);
        laneLevelParams[lane] = levels[lane] != nullptr ? get(levels[lane]) : nullptr;
    }

    const char* const lfoSuffix[4] = { "Shape", "Rate", "Dest", "Depth" };
    for (int n = 0; n < 2; ++n)
        for (int k = 0; k < 4; ++k)
            lfoParams[n][k] = get("lfo" + juce::String(n + 1) + lfoSuffix[k]);

    const char* const cc[8] = { "ccOut", "ccCh", "ccLfo1", "ccLfo2", "ccDensity", "ccColor", "ccCutoff", "ccReso" };
    for (int k = 0; k < 8; ++k)
        ccParams[k] = get(cc[k]);
}
} // namespace talvek
