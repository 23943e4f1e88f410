/*
 * Holds the plugin's parameters as one compile-time table and turns its entries into cache
 * addresses and label text. Short constexpr makers build the rows, packing an id, a range and a
 * default with optional bindings: where the value pointer goes in ParamCache and which
 * ParamIndices field takes the row's position. createLayout, ParamCache::fill and
 * ParamIndices::fill walk the same rows through parameterTable, so the layout, the cached pointers
 * and the indices all follow from one order. The static_asserts stop the build on a wrong row
 * count, a repeated id or a default outside its range.
 */
#include "processor/ParameterTable.h"

#include "engine/BeatTypes.h"
#include "engine/Lfo.h"
#include "engine/PatternDna.h"

#include <iterator>
#include <string_view>

namespace talvek
{
namespace
{
using Index = juce::int32 ParamIndices::*;

// Row makers by kind; floats print their hundredths unless stated.
constexpr ParamRow F(const char* id, const char* name, double lo, double hi, double def, CacheSlot cache = {},
                     Index index = nullptr)
{
    // The casts are required: braces refuse to narrow a double to float when the value is a
    // function parameter. Taking doubles lets the rows write 0.65 without a suffix. The empty
    // braces stand for the choice labels, which this kind does not use.
    return { id, name, ParamKind::floating, float(lo), float(hi), float(def), {}, ParamText::hundredths, cache, index };
}

// Takes a finished row by value and returns the altered copy, so it can wrap a maker inside the
// table. The LFO depths use it: through hundredthsText a depth of -0.25 would print as -25.
constexpr ParamRow libraryText(ParamRow row)
{
    row.text = ParamText::library;
    return row;
}

constexpr ParamRow I(const char* id, const char* name, int lo, int hi, int def, CacheSlot cache = {},
                     Index index = nullptr)
{
    // createLayout tests an integer row only for signedInt, so library gives JUCE's plain number.
    // Whole numbers this small fit a float exactly, and createLayout's int() gets them back
    // unchanged.
    return { id, name, ParamKind::integer, float(lo), float(hi), float(def), {}, ParamText::library, cache, index };
}

// An integer printed with a "+" before positive values (the transpositions).
constexpr ParamRow S(const char* id, const char* name, int lo, int hi, int def, CacheSlot cache = {},
                     Index index = nullptr)
{
    // signedInt makes createLayout attach signedIntText: 2 shows as +2, while 0 and -1 print as
    // they are. Only the display differs from a plain integer; the stored value is the same.
    return { id, name, ParamKind::integer, float(lo), float(hi), float(def), {}, ParamText::signedInt, cache, index };
}

constexpr ParamRow B(const char* id, const char* name, bool def, CacheSlot cache = {}, Index index = nullptr)
{
    // The default becomes 1.0 or 0.0, which createLayout turns back into a bool at 0.5. isOn
    // applies the same threshold to the cached value.
    return { id, name, ParamKind::toggle, 0.0f, 1.0f, def ? 1.0f : 0.0f, {}, ParamText::library, cache, index };
}

constexpr ParamRow C(const char* id, const char* name, ChoiceLabels labels, int def, CacheSlot cache = {},
                     Index index = nullptr)
{
    // A choice's value is the index of its label, so the range ends one below the count: the 12
    // root labels give 0 to 11, and that row's default of 9 selects A.
    return { id, name, ParamKind::choice, 0.0f, float(labels.count - 1), float(def), labels, ParamText::library,
             cache, index };
}

// Takes the array by reference so that its length comes from the type and cannot disagree with the
// list. Only the pointer is kept, so the list must outlive the table, as the namespace-scope
// arrays below do.
template <std::size_t N>
constexpr ChoiceLabels names(const char* const (&list)[N])
{
    return { list, int(N) };
}

constexpr ChoiceLabels numbers(int first, int last, int step = 1)
{
    // The null list tells label() to compute the text. Both ends count, hence the + 1: -40 to 40
    // in steps of 5 gives 80 / 5 + 1 = 17 labels. The division drops a remainder, so last is
    // reached only if it lies a whole number of steps from first.
    return { nullptr, (last - first) / step + 1, first, step };
}

// Cache slots.
constexpr CacheSlot at(ParamPtr ParamCache::* field) { return { CacheSlot::Where::field, field, 0 }; }
// The enum value doubles as the position in knobParams, so reordering KnobIndex moves the cached
// pointers along with the names.
constexpr CacheSlot knob(KnobIndex k) { return { CacheSlot::Where::knob, nullptr, k }; }
// This entry is used twice: it picks the pointer in laneDensityParams, and ParamIndices::fill uses
// it to place the row's index in laneDensityIndex.
constexpr CacheSlot laneDensity(BeatLane lane) { return { CacheSlot::Where::laneDensity, nullptr, lane }; }
// No row asks for the kick's level, so that element of laneLevelParams keeps its null pointer and
// readers get their fallback.
constexpr CacheSlot laneLevel(BeatLane lane) { return { CacheSlot::Where::laneLevel, nullptr, lane }; }
// LFO n (0 or 1), setting 0 Shape, 1 Rate, 2 Dest, 3 Depth.
constexpr CacheSlot lfo(int n, int setting) { return { CacheSlot::Where::lfo, nullptr, 4 * n + setting }; }
// In ccParams order: ccOut, ccCh, then the six controller numbers.
constexpr CacheSlot cc(int k) { return { CacheSlot::Where::cc, nullptr, k }; }

// The order of a label list is part of the parameter's meaning, since values are indices. The
// length matters too: JUCE normalises a choice by its highest index, so "Walk" is 1 / 4 = 0.25 to
// the host with these five labels and would become 0.2 with a sixth.
constexpr const char* algoLabels[] = { "Pulse", "Walk", "Arp", "Call", "Motif" };
constexpr const char* rootLabels[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
// Shared by the every and rootSeqEvery rows, so a change here alters both. Their defaults differ:
// index 1 reads "2" and index 2 reads "4".
constexpr const char* barLabels[] = { "1", "2", "4", "8" };
constexpr const char* chainBarLabels[] = { "1", "2", "4", "8", "16" };
constexpr const char* waveLabels[] = { "Saw", "Square" };
constexpr const char* delayLabels[] = { "1/8", "3/16", "1/4", "3/8", "1/2", "3/4", "1 bar" };
constexpr const char* filterLabels[] = { "303", "Ladder" };
constexpr const char* subOutLabels[] = { "off", "on", "auto" };
// Readers of the cache get the index, not the number in the label: LFO 1's default is 3, whose
// label is "2".
constexpr const char* lfoRateLabels[] = { "1/4", "1/2", "1", "2", "4", "8" };
// "Off" takes index 0, so "1" is index 1 here but index 0 in barLabels; the two lists cannot share
// a conversion from index to length.
constexpr const char* morphLabels[] = { "Off", "1", "2", "4", "8" };
constexpr const char* clockLabels[] = { "Internal", "Clock in", "Clock out", "Clock in + out" };
constexpr const char* launchLabels[] = { "Loop", "Bar", "Beat", "Now" };
constexpr const char* chordRateLabels[] = { "1/16", "1/8", "1/4" };
constexpr const char* lineLabels[] = { "Mono L", "Mono R", "Stereo" };
constexpr const char* feelLabels[] = { "Straight", "Offbeat", "3-3-2", "Gallop", "Rolling", "Broken" };
constexpr const char* chordFeelLabels[] = { "Classic", "Bar", "Push", "Sparse" };
constexpr const char* beatPatternLabels[] = { "Four", "Rolling", "Half", "Broken", "Dub", "Hypno", "Psy" };
constexpr const char* autoFillLabels[] = { "Off", "4", "8", "16" };
constexpr const char* subStyleLabels[] = { "Pedal", "Offbeat", "Roll", "Gallop", "Gen", "Psy" };
// "Saw" is index 1 in this list but index 0 in waveLabels, so the values of bassWave and wave are
// not interchangeable.
constexpr const char* subWaveLabels[] = { "Sine", "Saw" };

// Short names for the rows below: P::cutoff is a cache field, X::rootIndex an index field.
using P = ParamCache;
using X = ParamIndices;

// Row order is the parameter order: createLayout adds the rows as they stand and
// ParamIndices::fill takes the position as the index, so inserting or moving a row shifts the
// index of those after it. The id is what the tree looks up and saves under, so renaming one cuts
// it off from stored state, while the display name carries no such tie. Rows without a cache slot,
// such as pump and tape, are still host parameters and still hold their position; ParamCache::fill
// just passes over them. percOn has an index but no slot.
constexpr ParamRow rows[] = {
    C("algo", "Algo", names(algoLabels), 0, knob(kAlgo), &X::algoIndex),
    C("root", "Root", names(rootLabels), 9, knob(kRoot), &X::rootIndex),
    C("scale", "Scale", names(scaleNames), 0, knob(kScale), &X::scaleIndex),
    I("steps", "Steps", 1, 32, 16, knob(kSteps), &X::stepsIndex),
    F("density", "Density", 0, 1, 0.65, knob(kDensity)),
    F("color", "Color", 0, 1, 0.4, knob(kColor)),
    F("accent", "Accent", 0, 1, 0.3, knob(kAccent)),
    F("slide", "Slide", 0, 1, 0.2, knob(kSlide)),
    F("range", "Octaves", 0, 1, 0.4, knob(kRange)),
    F("gate", "Gate", 0.1, 1, 0.55, knob(kGate)),
    S("acidOct", "Transp", -1, 3, 0, knob(kAcidOct), &X::acidOctIndex),
    F("swing", "Swing", 0, 0.6, 0, at(&P::swing)),
    F("drift", "Drift", 0, 1, 0.3, at(&P::drift)),
    C("every", "Every", names(barLabels), 1, at(&P::every)),
    F("gravity", "Gravity", 0, 1, 0.35, at(&P::gravity)),
    B("acidOn", "Acid On", true, at(&P::acidOn), &X::acidOnIndex),
    C("wave", "Wave", names(waveLabels), 0, at(&P::wave)),
    F("cutoff", "Acid Cutoff", 0, 1, 0.35, at(&P::cutoff)),
    F("reso", "Acid Reso", 0, 1, 0.7, at(&P::reso)),
    F("envmod", "Acid Env", 0, 1, 0.55, at(&P::envmod)),
    F("decay", "Acid Decay", 0, 1, 0.3, at(&P::decay)),
    F("drive", "Acid Drive", 0, 1, 0.35, at(&P::drive)),
    F("acidLevel", "Acid Level", 0, 1, 0.7, at(&P::acidLevel)),
    B("dubOn", "Chords On", true, at(&P::dubOn), &X::dubOnIndex),
    C("chord", "Chord Shape", names(chordNames), 0, knob(kChord), &X::chordIndex),
    F("dubDensity", "Chords Density", 0, 1, 0.35, knob(kDubDensity)),
    F("dubCutoff", "Chords Cutoff", 0, 1, 0.45, at(&P::dubCutoff)),
    F("dubDecay", "Chords Decay", 0, 1, 0.35, at(&P::dubDecay)),
    F("dubLevel", "Chords Level", 0, 1, 0.55, at(&P::dubLevel)),
    C("dly", "Delay Time", names(delayLabels), 1, at(&P::dly)),
    F("fb", "Delay Feedback", 0, 1, 0.55, at(&P::fb)),
    F("tone", "Delay Tone", 0, 1, 0.45, at(&P::tone)),
    F("acidSend", "Acid FX", 0, 1, 0.12, at(&P::acidSend)),
    F("dubSend", "Chords Send", 0, 1, 0.55, at(&P::dubSend)),
    F("verb", "Reverb", 0, 1, 0.3, at(&P::verb)),
    F("volume", "Master", 0, 1, 0.8, at(&P::volume)),
    C("filt", "Acid Filter", names(filterLabels), 0, at(&P::filt)),
    F("warm", "Acid Warm", 0, 1, 0, at(&P::warm)),
    F("ens", "Chords Chorus", 0, 1, 0, at(&P::ens)),
    B("midiPlay", "MIDI In", false, at(&P::midiPlay)),
    B("launchpad", "Launchpad", false, at(&P::launchpad)),
    F("bassDensity", "Sub Pattern", 0, 1, 0.3, knob(kBassDensity)),
    F("bassLevel", "Sub Level", 0, 1, 0, at(&P::bassLevel)),
    B("rootIn", "Root In", false, at(&P::rootIn)),
    B("chainOn", "Chain", false, at(&P::chainOn), &X::chainOnIndex),
    C("chainEvery", "Chain Every", names(chainBarLabels), 2, at(&P::chainEvery)),
    F("sway", "Sway", 0, 1, 0, at(&P::sway)),
    B("bassOn", "Sub On", true, at(&P::bassOn), &X::bassOnIndex),
    C("bassMode", "Sub Out", names(subOutLabels), 2, at(&P::bassMode)),
    // The two LFOs: LFO n starts on shape n - 1, rate n + 2 and target 5 x (n - 1), so LFO 1 is a
    // sine on the cutoff at rate "2" and LFO 2 a triangle on the delay send at rate "4"; both off.
    C("lfo1Shape", "LFO 1 Shape", names(lfoShapeLabels), 0, lfo(0, 0)),
    C("lfo1Rate", "LFO 1 Rate", names(lfoRateLabels), 3, lfo(0, 1)),
    C("lfo1Dest", "LFO 1 Dest", names(lfoTargetLabels), 0, lfo(0, 2)),
    libraryText(F("lfo1Depth", "LFO 1 Depth", -1, 1, 0, lfo(0, 3))),
    C("lfo2Shape", "LFO 2 Shape", names(lfoShapeLabels), 1, lfo(1, 0)),
    C("lfo2Rate", "LFO 2 Rate", names(lfoRateLabels), 4, lfo(1, 1)),
    C("lfo2Dest", "LFO 2 Dest", names(lfoTargetLabels), 5, lfo(1, 2)),
    libraryText(F("lfo2Depth", "LFO 2 Depth", -1, 1, 0, lfo(1, 3))),
    B("ccOut", "CC Out", false, cc(0)),
    C("ccCh", "CC Out Channel", numbers(1, 16), 3, cc(1)),
    // Controller numbers of the CC output: the label is the number.
    C("ccLfo1", "CC LFO 1", numbers(0, 127), 20, cc(2)),
    C("ccLfo2", "CC LFO 2", numbers(0, 127), 21, cc(3)),
    C("ccDensity", "CC Density", numbers(0, 127), 22, cc(4)),
    C("ccColor", "CC Color", numbers(0, 127), 23, cc(5)),
    C("ccCutoff", "CC Cutoff", numbers(0, 127), 74, cc(6)),
    C("ccReso", "CC Reso", numbers(0, 127), 71, cc(7)),
    I("dubSteps", "Chords Steps", 0, 32, 0, knob(kDubSteps)),
    F("pump", "Pump (retired)", 0, 1, 0),
    C("morph", "Morph", names(morphLabels), 0, at(&P::morph)),
    B("percOn", "Perc", false, {}, &X::percOnIndex),
    F("percDensity", "Perc Density", 0, 1, 0.5, knob(kPercDensity)),
    F("percOpen", "Perc Open", 0, 1, 0.25, knob(kPercOpen)),
    F("percLevel", "Perc Level", 0, 1, 0.5, at(&P::percLevel)),
    F("tape", "Tape (retired)", 0, 1, 0),
    B("pumpAcid", "Pump Acid", false),
    B("acid2On", "Acid 2", false, at(&P::acid2On), &X::acid2OnIndex),
    F("acid2Density", "Acid 2 Density", 0, 1, 0.5, knob(kAcid2Density)),
    F("acid2Slide", "Acid 2 Slide", 0, 1, 0.2, knob(kAcid2Slide)),
    S("acid2Oct", "Acid 2 Transp", -1, 3, 2, knob(kAcid2Oct)),
    F("acid2Cutoff", "Acid 2 Cutoff", 0, 1, 0.45, at(&P::acid2Cutoff)),
    F("acid2Reso", "Acid 2 Reso", 0, 1, 0.75, at(&P::acid2Reso)),
    F("acid2Env", "Acid 2 Env", 0, 1, 0.6, at(&P::acid2Env)),
    F("acid2Decay", "Acid 2 Decay", 0, 1, 0.25, at(&P::acid2Decay)),
    F("acid2Level", "Acid 2 Level", 0, 1, 0.5, at(&P::acid2Level)),
    C("clockMode", "Clock", names(clockLabels), 0, at(&P::clockMode)),
    // Milliseconds, -40 to 40 in steps of 5.
    C("clockOffset", "Clock Offset", numbers(-40, 40, 5), 8, at(&P::clockOffset)),
    C("trigger", "Launch", names(launchLabels), 0, at(&P::trigger), &X::triggerIndex),
    B("portNotes", "Notes To Port", false, at(&P::portNotes)),
    I("acidOffset", "Acid Offset", 0, 31, 0, knob(kAcidOffset)),
    I("dubOffset", "Chords Offset", 0, 31, 0, knob(kDubOffset)),
    F("jitter", "Jitter", 0, 1, 0, at(&P::jitter)),
    F("xfade", "Crossfade", 0, 1, 0, at(&P::xfade), &X::xfadeIndex),
    I("xfA", "Crossfade A", 0, 8, 0, at(&P::xfA), &X::xfAIndex),
    I("xfB", "Crossfade B", 0, 8, 0, at(&P::xfB), &X::xfBIndex),
    C("dubRate", "Chords Rate", names(chordRateLabels), 0, at(&P::dubRate), &X::dubRateIndex),
    B("rootSeqOn", "Root Sequence", false, at(&P::rootSeqOn), &X::rootSeqOnIndex),
    C("rootSeqEvery", "Root Every", names(barLabels), 2, at(&P::rootSeqEvery)),
    F("energy", "Energy", -1, 1, 0, at(&P::energy), &X::energyIndex),
    B("lineIn", "Line In", false, at(&P::lineIn)),
    F("lineLevel", "Line Level", 0, 1, 0.7, at(&P::lineLevel)),
    C("lineMode", "Line Channels", names(lineLabels), 0, at(&P::lineMode)),
    F("lineSend", "Line Send", 0, 1, 0, at(&P::lineSend)),
    C("feel", "Feel", names(feelLabels), 0, knob(kFeel), &X::feelIndex),
    C("dubFeel", "Chords Feel", names(chordFeelLabels), 0, knob(kDubFeel)),
    I("cell", "Motif Cell", 2, 8, 5, knob(kCell), &X::cellIndex),
    B("idiom", "303 Idiom", true, knob(kIdiom)),
    S("dubOct", "Chords Transp", -1, 2, 0, knob(kDubOct), &X::dubOctIndex),
    B("subFollow", "Sub Follows Chords", false, knob(kSubFollow)),
    F("padLevel", "Pad Level", 0, 1, 0, at(&P::padLevel)),
    B("beatOn", "Beat", false, at(&P::beatOn)),
    C("beatPattern", "Beat Pattern", names(beatPatternLabels), 0, at(&P::beatPattern), &X::beatPatternIndex),
    F("beatTune", "Beat Tune", 0, 1, 0.5, at(&P::beatTune)),
    F("beatDecay", "Beat Decay", 0, 1, 0.4, at(&P::beatDecay)),
    F("beatLevel", "Beat Level", 0, 1, 0.8, at(&P::beatLevel)),
    F("beatDuck", "Beat Duck", 0, 1, 0.35, at(&P::beatDuck)),
    F("beatHat", "Beat Hat", 0, 1, 0.4, laneLevel(laneHat)),
    F("beatClap", "Beat Clap (retired)", 0, 1, 0),
    F("beatOpen", "Beat Open Hat", 0, 1, 0, laneLevel(laneOpen)),
    F("beatRim", "Beat Rim", 0, 1, 0.5, laneLevel(laneRim)),
    F("beatSnare", "Beat Snare", 0, 1, 0, laneLevel(laneSnare)),
    F("beatKickDens", "Beat Kick Density", 0, 1, 0, laneDensity(laneKick)),
    F("beatHatDens", "Beat Hat Density", 0, 1, 0, laneDensity(laneHat)),
    F("beatOpenDens", "Beat Open Density", 0, 1, 0, laneDensity(laneOpen)),
    F("beatRimDens", "Beat Rim Density", 0, 1, 0, laneDensity(laneRim)),
    F("beatSnareDens", "Beat Snare Density", 0, 1, 0, laneDensity(laneSnare)),
    F("beatSend", "Beat Space", 0, 1, 0.35, at(&P::beatSend)),
    F("beatSnareTune", "Beat Snare Tune", 0, 1, 0.5, at(&P::beatSnareTune)),
    F("beatSnareDecay", "Beat Snare Decay", 0, 1, 0.5, at(&P::beatSnareDecay)),
    F("beatRimTune", "Beat Rim Tune", 0, 1, 0.5, at(&P::beatRimTune)),
    F("beatRumble", "Beat Rumble", 0, 1, 0, at(&P::beatRumble)),
    C("beatFillEvery", "Beat Auto Fill", names(autoFillLabels), 0, at(&P::beatFillEvery)),
    C("bassStyle", "Sub Style", names(subStyleLabels), 0, knob(kBassStyle)),
    F("bassTone", "Sub Tone", 0, 1, 0, at(&P::bassTone)),
    F("bassDecay", "Sub Decay", 0, 1, 0.35, at(&P::bassDecay)),
    F("beatBoom", "Beat Kick Boom", 0, 1, 0, at(&P::beatBoom)),
    B("beatKey", "Beat Kick Key", false, at(&P::beatKey)),
    F("dubReso", "Chords Reso", 0, 1, 0.35, at(&P::dubReso)),
    F("dubEnv", "Chords Env", 0, 1, 0.5, at(&P::dubEnv)),
    F("dubAttack", "Chords Attack", 0, 1, 0, at(&P::dubAttack)),
    F("dlyLow", "Delay Low Cut", 0, 1, 0, at(&P::dlyLow)),
    F("dlyAge", "Delay Age", 0, 1, 0, at(&P::dlyAge)),
    B("dlyPing", "Delay Ping-Pong", false, at(&P::dlyPing)),
    F("verbSize", "Reverb Size", 0, 1, 0.413, at(&P::verbSize)),
    F("verbDark", "Reverb Dark", 0, 1, 0.155, at(&P::verbDark)),
    F("noise", "Floor", 0, 1, 0, at(&P::noise)),
    F("beatHatSend", "Beat Hat Space", 0, 1, 0, at(&P::beatHatSend)),
    F("beatClick", "Beat Kick Click", 0, 1, 0.5, at(&P::beatClick)),
    B("dlyFreeze", "Delay Freeze", false, at(&P::dlyFreeze)),
    C("bassWave", "Sub Wave", names(subWaveLabels), 0, at(&P::bassWave)),
    F("beatTom", "Beat Tom", 0, 1, 0, laneLevel(laneTom)),
    F("beatZap", "Beat Ride", 0, 1, 0, laneLevel(laneZap)),
    F("beatShaker", "Beat Shaker", 0, 1, 0, laneLevel(laneShaker)),
    F("beatTomDens", "Beat Tom Density", 0, 1, 0, laneDensity(laneTom)),
    F("beatZapDens", "Beat Ride Density", 0, 1, 0, laneDensity(laneZap)),
    F("beatShakerDens", "Beat Shaker Density", 0, 1, 0, laneDensity(laneShaker)),
    F("beatTomTune", "Beat Tom Tune", 0, 1, 0.5, at(&P::beatTomTune)),
    F("beatTomDecay", "Beat Tom Decay", 0, 1, 0.5, at(&P::beatTomDecay)),
    F("beatZapTone", "Beat Ride Tone", 0, 1, 0.5, at(&P::beatZapTone)),
    B("sound", "Internal Sound", true, at(&P::sound)),
    I("dubSpread", "Chords Spread", 0, 3, 0, knob(kDubSpread)),
};

// Adding or removing a row means changing numParams as well. Rows marked retired count too.
static_assert(std::size(rows) == numParams);

// What the compiler can check of the table itself; the bindings to the tree and the cache are
// checked by the tests.
constexpr bool idsUnique()
{
    // Compares each pair once, j starting after i. The string_view is essential: comparing two
    // const char pointers would compare addresses, not text. The quadratic cost is paid by the
    // compiler, not at run time.
    for (std::size_t i = 0; i < std::size(rows); ++i)
        for (std::size_t j = i + 1; j < std::size(rows); ++j)
            if (std::string_view(rows[i].id) == rows[j].id)
                return false;
    return true;
}
static_assert(idsUnique(), "two parameters share an id");

// Checks the rows as floats, after the makers' casts. For a choice this also proves that the
// default has a label: clockOffset runs from 0 to 16 with default 8. The lower bound must be
// strictly smaller, so a choice with a single label fails, its range being 0 to 0.
constexpr bool defaultsInRange()
{
    // Written as a negated conjunction so that a NaN, for which every comparison is false, is
    // rejected too.
    for (const auto& r : rows)
        if (!(r.minValue < r.maxValue && r.minValue <= r.defaultValue && r.defaultValue <= r.maxValue))
            return false;
    return true;
}
static_assert(defaultsInRange(), "a parameter's default lies outside its range");
} // namespace

// Hands out a view of the constant array, so nothing is copied or allocated, and the span and the
// pointers in its rows stay valid for the life of the program. The length is part of the type,
// which lets callers rely on numParams without a check.
std::span<const ParamRow, numParams> parameterTable() noexcept
{
    return rows;
}

// Does not check i; strings() passes 0 to count - 1, and another caller must keep to the same
// range, as an index past the end would read beyond a named list.
juce::String ChoiceLabels::label(int i) const
{
    // For a numeric list the text comes from the index: clockOffset's default 8 gives -40 + 8 * 5
    // = 0, and ccCh's default 3 gives 1 + 3 * 1 = 4.
    return names != nullptr ? juce::String(names[i]) : juce::String(first + i * step);
}

// Builds the list in index order, because AudioParameterChoice takes a string's position as its
// value. It allocates, which is fine while the layout is made but not on the audio thread.
juce::StringArray ChoiceLabels::strings() const
{
    juce::StringArray s;
    for (int i = 0; i < count; ++i)
        s.add(label(i));
    return s;
}

// Returns the address of the cache's pointer, not the pointer itself, so that ParamCache::fill can
// store into it. The address belongs to the given cache and is valid only as long as that object.
// entry is not range-checked; the maker functions set it.
ParamPtr* CacheSlot::in(ParamCache& c) const noexcept
{
    const auto i = std::size_t(entry);
    switch (where)
    {
        // Null means that the row has no place in the cache, and fill tests for it before writing.
        case Where::none: return nullptr;
        // The member pointer names a field of any ParamCache and is resolved against this one, so
        // one constant table can serve several plugin instances.
        case Where::field: return &(c.*field);
        case Where::knob: return &c.knobParams[i];
        case Where::laneDensity: return &c.laneDensityParams[i];
        case Where::laneLevel: return &c.laneLevelParams[i];
        // Undoes the packing 4 * n + setting: lfo(1, 2), the second LFO's Dest, is entry 6, and 6
        // / 4 = 1 with 6 % 4 = 2 leads to lfoParams[1][2].
        case Where::lfo: return &c.lfoParams[i / 4][i % 4];
        case Where::cc: return &c.ccParams[i];
    }
    // Reached only if where holds no listed value. With no default case in the switch, compilers
    // can warn when a new enumerator is left out.
    return nullptr;
}

// Returns string literals, so the caller owns nothing and may keep the pointer. The words differ
// from the enumerators: integer gives "int" and toggle gives "switch".
const char* kindName(ParamKind kind) noexcept
{
    switch (kind)
    {
        case ParamKind::floating: return "float";
        case ParamKind::integer: return "int";
        case ParamKind::choice: return "choice";
        case ParamKind::toggle: return "switch";
    }
    // A value outside the enumerators falls back to "float", so the result is never null.
    return "float";
}
} // namespace talvek
