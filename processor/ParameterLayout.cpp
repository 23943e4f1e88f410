#include "processor/ParameterLayout.h"

#include <cmath>

namespace talvek
{
namespace
{
ParamDef F(const juce::String& id, const juce::String& name, double lo, double hi, double def)
{
    return { id, name, ParamKind::floating, float(lo), float(hi), float(def), {}, ParamText::hundredths };
}

ParamDef I(const juce::String& id, const juce::String& name, int lo, int hi, int def)
{
    return { id, name, ParamKind::integer, float(lo), float(hi), float(def), {}, ParamText::library };
}

ParamDef S(const juce::String& id, const juce::String& name, int lo, int hi, int def)
{
    return { id, name, ParamKind::integer, float(lo), float(hi), float(def), {}, ParamText::signedInt };
}

ParamDef B(const juce::String& id, const juce::String& name, bool def)
{
    return { id, name, ParamKind::toggle, 0.0f, 1.0f, def ? 1.0f : 0.0f, {}, ParamText::library };
}

ParamDef C(const juce::String& id, const juce::String& name, juce::StringArray labels, int def)
{
    const float top = float(labels.size() - 1);
    return { id, name, ParamKind::choice, 0.0f, top, float(def), std::move(labels), ParamText::library };
}

juce::StringArray numberLabels(int first, int last)
{
    juce::StringArray s;
    for (int i = first; i <= last; ++i)
        s.add(juce::String(i));
    return s;
}

// Milliseconds, -40 to 40 in steps of 5, printed plainly.
juce::StringArray clockOffsetLabels()
{
    juce::StringArray s;
    for (int ms = -40; ms <= 40; ms += 5)
        s.add(juce::String(ms));
    return s;
}

std::vector<ParamDef> buildTable()
{
    std::vector<ParamDef> t {
    C ("algo", "Algo", { "Pulse", "Walk", "Arp", "Call", "Motif" }, 0),
    C ("root", "Root", { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" }, 9),
    C ("scale", "Scale", { "Minor", "Dorian", "Phrygian", "Dorian #4", "Harmonic minor", "Phrygian dom.", "Minor pent." }, 0),
    I ("steps", "Steps", 1, 32, 16),
    F ("density", "Density", 0, 1, 0.65),
    F ("color", "Color", 0, 1, 0.4),
    F ("accent", "Accent", 0, 1, 0.3),
    F ("slide", "Slide", 0, 1, 0.2),
    F ("range", "Octaves", 0, 1, 0.4),
    F ("gate", "Gate", 0.1, 1, 0.55),
    S ("acidOct", "Transp", -1, 3, 0),
    F ("swing", "Swing", 0, 0.6, 0),
    F ("drift", "Drift", 0, 1, 0.3),
    C ("every", "Every", { "1", "2", "4", "8" }, 1),
    F ("gravity", "Gravity", 0, 1, 0.35),
    B ("acidOn", "Acid On", true),
    C ("wave", "Wave", { "Saw", "Square" }, 0),
    F ("cutoff", "Acid Cutoff", 0, 1, 0.35),
    F ("reso", "Acid Reso", 0, 1, 0.7),
    F ("envmod", "Acid Env", 0, 1, 0.55),
    F ("decay", "Acid Decay", 0, 1, 0.3),
    F ("drive", "Acid Drive", 0, 1, 0.35),
    F ("acidLevel", "Acid Level", 0, 1, 0.7),
    B ("dubOn", "Chords On", true),
    C ("chord", "Chord Shape", { "7th", "9th", "sus", "triad" }, 0),
    F ("dubDensity", "Chords Density", 0, 1, 0.35),
    F ("dubCutoff", "Chords Cutoff", 0, 1, 0.45),
    F ("dubDecay", "Chords Decay", 0, 1, 0.35),
    F ("dubLevel", "Chords Level", 0, 1, 0.55),
    C ("dly", "Delay Time", { "1/8", "3/16", "1/4", "3/8", "1/2", "3/4", "1 bar" }, 1),
    F ("fb", "Delay Feedback", 0, 1, 0.55),
    F ("tone", "Delay Tone", 0, 1, 0.45),
    F ("acidSend", "Acid FX", 0, 1, 0.12),
    F ("dubSend", "Chords Send", 0, 1, 0.55),
    F ("verb", "Reverb", 0, 1, 0.3),
    F ("volume", "Master", 0, 1, 0.8),
    C ("filt", "Acid Filter", { "303", "Ladder" }, 0),
    F ("warm", "Acid Warm", 0, 1, 0),
    F ("ens", "Chords Chorus", 0, 1, 0),
    B ("midiPlay", "MIDI In", false),
    B ("launchpad", "Launchpad", false),
    F ("bassDensity", "Sub Pattern", 0, 1, 0.3),
    F ("bassLevel", "Sub Level", 0, 1, 0),
    B ("rootIn", "Root In", false),
    B ("chainOn", "Chain", false),
    C ("chainEvery", "Chain Every", { "1", "2", "4", "8", "16" }, 2),
    F ("sway", "Sway", 0, 1, 0),
    B ("bassOn", "Sub On", true),
    C ("bassMode", "Sub Out", { "off", "on", "auto" }, 2),
    };

    // The two LFOs: Shape, Rate, Dest, Depth each; LFO n starts on shape n - 1, rate n + 2 and
    // target 5 x (n - 1), with depth 0 (off).
    const juce::StringArray shapes { "Sine", "Tri", "Ramp", "S&H", "Draw" };
    const juce::StringArray rates { "1/4", "1/2", "1", "2", "4", "8" };
    const juce::StringArray dests { "Cutoff", "Reso", "Decay", "Env", "Chords Cutoff", "Delay Send",
                                    "Delay Feedback", "Drive", "Acid 2 Cutoff", "Echo Tone" };
    for (int n = 1; n <= 2; ++n)
    {
        const juce::String id = "lfo" + juce::String(n), name = "LFO " + juce::String(n) + " ";
        t.push_back(C((id + "Shape"), (name + "Shape"), shapes, n - 1));
        t.push_back(C((id + "Rate"), (name + "Rate"), rates, n + 2));
        t.push_back(C((id + "Dest"), (name + "Dest"), dests, 5 * (n - 1)));
        ParamDef depth = F((id + "Depth"), (name + "Depth"), -1, 1, 0);
        depth.text = ParamText::library;
        t.push_back(depth);
    }

    t.push_back(B ("ccOut", "CC Out", false));
    t.push_back(C ("ccCh", "CC Out Channel", numberLabels (1, 16), 3));

    // Controller numbers of the CC output: the label is the number.
    struct CcDef { const char* id; const char* name; int def; };
    const CcDef ccs[] = { { "ccLfo1", "CC LFO 1", 20 },     { "ccLfo2", "CC LFO 2", 21 },
                          { "ccDensity", "CC Density", 22 }, { "ccColor", "CC Color", 23 },
                          { "ccCutoff", "CC Cutoff", 74 },   { "ccReso", "CC Reso", 71 } };
    for (const auto& cc : ccs)
        t.push_back(C(cc.id, cc.name, numberLabels(0, 127), cc.def));

    const ParamDef rest[] = {
    I ("dubSteps", "Chords Steps", 0, 32, 0),
    F ("pump", "Pump (retired)", 0, 1, 0),
    C ("morph", "Morph", { "Off", "1", "2", "4", "8" }, 0),
    B ("percOn", "Perc", false),
    F ("percDensity", "Perc Density", 0, 1, 0.5),
    F ("percOpen", "Perc Open", 0, 1, 0.25),
    F ("percLevel", "Perc Level", 0, 1, 0.5),
    F ("tape", "Tape (retired)", 0, 1, 0),
    B ("pumpAcid", "Pump Acid", false),
    B ("acid2On", "Acid 2", false),
    F ("acid2Density", "Acid 2 Density", 0, 1, 0.5),
    F ("acid2Slide", "Acid 2 Slide", 0, 1, 0.2),
    S ("acid2Oct", "Acid 2 Transp", -1, 3, 2),
    F ("acid2Cutoff", "Acid 2 Cutoff", 0, 1, 0.45),
    F ("acid2Reso", "Acid 2 Reso", 0, 1, 0.75),
    F ("acid2Env", "Acid 2 Env", 0, 1, 0.6),
    F ("acid2Decay", "Acid 2 Decay", 0, 1, 0.25),
    F ("acid2Level", "Acid 2 Level", 0, 1, 0.5),
    C ("clockMode", "Clock", { "Internal", "Clock in", "Clock out", "Clock in + out" }, 0),
    C ("clockOffset", "Clock Offset", clockOffsetLabels(), 8),
    C ("trigger", "Launch", { "Loop", "Bar", "Beat", "Now" }, 0),
    B ("portNotes", "Notes To Port", false),
    I ("acidOffset", "Acid Offset", 0, 31, 0),
    I ("dubOffset", "Chords Offset", 0, 31, 0),
    F ("jitter", "Jitter", 0, 1, 0),
    F ("xfade", "Crossfade", 0, 1, 0),
    I ("xfA", "Crossfade A", 0, 8, 0),
    I ("xfB", "Crossfade B", 0, 8, 0),
    C ("dubRate", "Chords Rate", { "1/16", "1/8", "1/4" }, 0),
    B ("rootSeqOn", "Root Sequence", false),
    C ("rootSeqEvery", "Root Every", { "1", "2", "4", "8" }, 2),
    F ("energy", "Energy", -1, 1, 0),
    B ("lineIn", "Line In", false),
    F ("lineLevel", "Line Level", 0, 1, 0.7),
    C ("lineMode", "Line Channels", { "Mono L", "Mono R", "Stereo" }, 0),
    F ("lineSend", "Line Send", 0, 1, 0),
    C ("feel", "Feel", { "Straight", "Offbeat", "3-3-2", "Gallop", "Rolling", "Broken" }, 0),
    C ("dubFeel", "Chords Feel", { "Classic", "Bar", "Push", "Sparse" }, 0),
    I ("cell", "Motif Cell", 2, 8, 5),
    B ("idiom", "303 Idiom", true),
    S ("dubOct", "Chords Transp", -1, 2, 0),
    B ("subFollow", "Sub Follows Chords", false),
    F ("padLevel", "Pad Level", 0, 1, 0),
    B ("beatOn", "Beat", false),
    C ("beatPattern", "Beat Pattern", { "Four", "Rolling", "Half", "Broken", "Dub", "Hypno", "Psy" }, 0),
    F ("beatTune", "Beat Tune", 0, 1, 0.5),
    F ("beatDecay", "Beat Decay", 0, 1, 0.4),
    F ("beatLevel", "Beat Level", 0, 1, 0.8),
    F ("beatDuck", "Beat Duck", 0, 1, 0.35),
    F ("beatHat", "Beat Hat", 0, 1, 0.4),
    F ("beatClap", "Beat Clap (retired)", 0, 1, 0),
    F ("beatOpen", "Beat Open Hat", 0, 1, 0),
    F ("beatRim", "Beat Rim", 0, 1, 0.5),
    F ("beatSnare", "Beat Snare", 0, 1, 0),
    F ("beatKickDens", "Beat Kick Density", 0, 1, 0),
    F ("beatHatDens", "Beat Hat Density", 0, 1, 0),
    F ("beatOpenDens", "Beat Open Density", 0, 1, 0),
    F ("beatRimDens", "Beat Rim Density", 0, 1, 0),
    F ("beatSnareDens", "Beat Snare Density", 0, 1, 0),
    F ("beatSend", "Beat Space", 0, 1, 0.35),
    F ("beatSnareTune", "Beat Snare Tune", 0, 1, 0.5),
    F ("beatSnareDecay", "Beat Snare Decay", 0, 1, 0.5),
    F ("beatRimTune", "Beat Rim Tune", 0, 1, 0.5),
    F ("beatRumble", "Beat Rumble", 0, 1, 0),
    C ("beatFillEvery", "Beat Auto Fill", { "Off", "4", "8", "16" }, 0),
    C ("bassStyle", "Sub Style", { "Pedal", "Offbeat", "Roll", "Gallop", "Gen", "Psy" }, 0),
    F ("bassTone", "Sub Tone", 0, 1, 0),
    F ("bassDecay", "Sub Decay", 0, 1, 0.35),
    F ("beatBoom", "Beat Kick Boom", 0, 1, 0),
    B ("beatKey", "Beat Kick Key", false),
    F ("dubReso", "Chords Reso", 0, 1, 0.35),
    F ("dubEnv", "Chords Env", 0, 1, 0.5),
    F ("dubAttack", "Chords Attack", 0, 1, 0),
    F ("dlyLow", "Delay Low Cut", 0, 1, 0),
    F ("dlyAge", "Delay Age", 0, 1, 0),
    B ("dlyPing", "Delay Ping-Pong", false),
    F ("verbSize", "Reverb Size", 0, 1, 0.413),
    F ("verbDark", "Reverb Dark", 0, 1, 0.155),
    F ("noise", "Floor", 0, 1, 0),
    F ("beatHatSend", "Beat Hat Space", 0, 1, 0),
    F ("beatClick", "Beat Kick Click", 0, 1, 0.5),
    B ("dlyFreeze", "Delay Freeze", false),
    C ("bassWave", "Sub Wave", { "Sine", "Saw" }, 0),
    F ("beatTom", "Beat Tom", 0, 1, 0),
    F ("beatZap", "Beat Ride", 0, 1, 0),
    F ("beatShaker", "Beat Shaker", 0, 1, 0),
    F ("beatTomDens", "Beat Tom Density", 0, 1, 0),
    F ("beatZapDens", "Beat Ride Density", 0, 1, 0),
    F ("beatShakerDens", "Beat Shaker Density", 0, 1, 0),
    F ("beatTomTune", "Beat Tom Tune", 0, 1, 0.5),
    F ("beatTomDecay", "Beat Tom Decay", 0, 1, 0.5),
    F ("beatZapTone", "Beat Ride Tone", 0, 1, 0.5),
    B ("sound", "Internal Sound", true),
    I ("dubSpread", "Chords Spread", 0, 3, 0),
    };
    t.insert(t.end(), std::begin(rest), std::end(rest));
    jassert(int(t.size()) == numParams);
    return t;
}
} // namespace

const std::vector<ParamDef>& parameterTable()
{
    static const std::vector<ParamDef> table = buildTable();
    return table;
}

juce::String hundredthsText(float value)
{
    // Nearest integer with ties to even (the default rounding mode).
    const double r = std::nearbyint(double(value) * 100.0);
    return juce::String(juce::int64(r == 0.0 ? 0.0 : r)); // no "-0"
}

float hundredthsValue(const juce::String& text)
{
    const juce::String digits = text.retainCharacters("-0123456789.");
    return digits.isEmpty() ? 0.0f : float(digits.getDoubleValue() / 100.0);
}

juce::String signedIntText(int value)
{
    return value > 0 ? "+" + juce::String(value) : juce::String(value);
}

const char* kindName(ParamKind kind)
{
    switch (kind)
    {
        case ParamKind::floating: return "float";
        case ParamKind::integer: return "int";
        case ParamKind::choice: return "choice";
        case ParamKind::toggle: return "switch";
    }
    return "float";
}

juce::AudioProcessorValueTreeState::ParameterLayout createLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    const auto hundredths = juce::AudioParameterFloatAttributes()
                                .withStringFromValueFunction([](float v, int) { return hundredthsText(v); })
                                .withValueFromStringFunction([](const juce::String& s) { return hundredthsValue(s); });
    const auto signedInts = juce::AudioParameterIntAttributes().withStringFromValueFunction(
        [](int v, int) { return signedIntText(v); });

    for (const auto& p : parameterTable())
    {
        const juce::ParameterID pid { p.id, 1 };
        switch (p.kind)
        {
            case ParamKind::floating:
                if (p.text == ParamText::hundredths)
                    layout.add(std::make_unique<juce::AudioParameterFloat>(
                        pid, p.name, juce::NormalisableRange<float>(p.minValue, p.maxValue), p.defaultValue, hundredths));
                else
                    layout.add(std::make_unique<juce::AudioParameterFloat>(
                        pid, p.name, juce::NormalisableRange<float>(p.minValue, p.maxValue), p.defaultValue));
                break;
            case ParamKind::integer:
                if (p.text == ParamText::signedInt)
                    layout.add(std::make_unique<juce::AudioParameterInt>(
                        pid, p.name, int(p.minValue), int(p.maxValue), int(p.defaultValue), signedInts));
                else
                    layout.add(std::make_unique<juce::AudioParameterInt>(
                        pid, p.name, int(p.minValue), int(p.maxValue), int(p.defaultValue)));
                break;
            case ParamKind::choice:
                layout.add(std::make_unique<juce::AudioParameterChoice>(pid, p.name, p.labels, int(p.defaultValue)));
                break;
            case ParamKind::toggle:
                layout.add(std::make_unique<juce::AudioParameterBool>(pid, p.name, p.defaultValue >= 0.5f));
                break;
        }
    }
    return layout;
}
} // namespace talvek
