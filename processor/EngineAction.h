#pragma once
// The numbered engine actions of TalvekProcessor::doAction. The numbers are stored in MIDI-learn
// map codes and saved maps, so they never change.

#include <cstdint>

enum EngineAction : int32_t
{
    actPlay = 0,
    actRegen = 1,
    actMutate = 2,
    actLock = 3,
    actHome = 4,
    actSetHome = 5,
    actRegenRhythm = 6,
    actRegenNotes = 7,
    actRegenDub = 8,
    actThrowAcid = 9,
    actThrowDub = 10,
    actRegenDubRhythm = 11,
    actRegenDubChords = 12,
    actBack = 13,
    actRegenPerc = 14,
    actRegenAcid2 = 15,
    numEngineActions = 16
};
