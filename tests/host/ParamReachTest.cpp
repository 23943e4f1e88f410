// Every host parameter reaches something a listener or a MIDI device gets: moved in a scene where
// its section is on, it changes the rendered audio or the MIDI out of talvek-host render. The few
// that by design cannot are listed with their reason, and are checked to change nothing.
#include "support/HostRun.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace
{
// A scene: what is set at the start, what a player does later, and for how long it is rendered.
struct Scene
{
    // Has to leave time after moveAt for the change to show: with the defaults 1.2 s remain, more
    // than two beats at 120 bpm.
    double seconds = 1.5;
    double bpm = 120.0;
    // Cut at every comma and then at the first colon by render(), so a value must be a plain
    // number without commas of its own.
    const char* settings = "";   // "id": value pairs, set at the start
    // JSON objects parted by commas, with no comma at either end, since render() joins them to the
    // other events as they are.
    const char* events = "";     // further script events (slots, actions, MIDI in)
    bool withProject = false;    // starts from the project below (slots, a chain, a root sequence)
    // Chosen against the scene's own events. In "launch" the move at 0.3 comes before the action
    // at 0.6, and in "morph" 0.2 comes before the slot change at 0.4, so the new value is there
    // when it is used. In "crossfade" it comes at 0.4, after the fader has been set at 0.2.
    double moveAt = 0.3;         // when the parameter under test moves
    // The same for both renders of a comparison, so the moved parameter is the one difference
    // between them.
    int seed = 7;                // the fixed pattern
};

// The entries fill Scene by position and leave the rest to its defaults, so a field added or moved
// in the struct shifts their meaning. "sub" spells out all seven to reach its seed of 11. The map
// is built on the first call and lives to the end of the program, so references to its scenes stay
// valid.
const std::map<std::string, Scene>& scenes()
{
    // Short patterns where the change only shows from one loop to the next.
    static const std::map<std::string, Scene> s = {
        { "base", { 2.0, 120.0, R"("dubDensity": 0.8)", "", false, 0.1 } },
        { "acid2", { 1.5, 120.0, R"("acid2On": 1)" } },
        // A pattern whose chords move off the tonic, for the sub that follows them.
        { "sub",
          { 1.5, 120.0, R"("bassLevel": 0.8, "bassMode": 1, "bassDensity": 0.7, "bassStyle": 1, "dubDensity": 0.8)", "",
            false, 0.3, 11 } },
        { "motif", { 1.5, 120.0, R"("algo": 4)" } },
        { "lfo", { 1.5, 120.0, R"("lfo1Depth": 0.6, "lfo2Depth": 0.6)" } },
        { "cc", { 1.0, 120.0, R"("ccOut": 1, "lfo1Depth": 0.6, "lfo2Depth": 0.6)" } },
        // Every lane sounding, for the levels and voices; a sparse preset for the densities.
        { "beat",
          { 1.5, 120.0,
            R"("beatOn": 1, "beatHat": 0.6, "beatOpen": 0.6, "beatRim": 0.6, "beatSnare": 0.6, "beatTom": 0.6,
               "beatZap": 0.6, "beatShaker": 0.6, "beatKickDens": 0.8, "beatHatDens": 0.8, "beatOpenDens": 0.8,
               "beatRimDens": 0.8, "beatSnareDens": 0.8, "beatTomDens": 0.8, "beatZapDens": 0.8,
               "beatShakerDens": 0.8, "beatRumble": 0.3, "beatHatSend": 0.3, "beatBoom": 0.3)" } },
        { "beatSparse",
          { 1.5, 120.0,
            R"("beatOn": 1, "beatPattern": 4, "beatHat": 0.6, "beatOpen": 0.6, "beatRim": 0.6, "beatSnare": 0.6,
               "beatTom": 0.6, "beatZap": 0.6, "beatShaker": 0.6)" } },
        // At 400 bpm a bar lasts 0.6 s, so the fourth bar's automatic fill comes within the render.
        { "beatFast", { 2.5, 400.0, R"("beatOn": 1, "beatSnare": 0.6, "beatSnareDens": 0.3)" } },
        { "drift", { 4.0, 120.0, R"("steps": 2, "drift": 0.8)" } },
        { "midiIn",
          { 1.5, 120.0, R"("steps": 4)",
            R"({"at": 0.5, "midi": [144, 60, 90]}, {"at": 0.7, "midi": [128, 60, 0]})" } },
        { "launch", { 1.5, 120.0, "", R"({"at": 0.6, "action": 1})" } },
        { "chain", { 2.5, 120.0, R"("steps": 4, "chainOn": 1, "chainEvery": 0)", "", true } },
        { "chainOff", { 1.5, 120.0, R"("steps": 4)", "", true } },
        { "morph", { 1.5, 120.0, R"("steps": 4)", R"({"at": 0.4, "slot": 1, "mode": 0})", true, 0.2 } },
        { "crossfade",
          { 1.5, 120.0, R"("steps": 4, "xfA": 1, "xfB": 2, "xfade": 0)", R"({"at": 0.2, "param": "xfade", "value": 0.5})",
            true, 0.4 } },
        { "rootSeq", { 2.5, 120.0, R"("steps": 4, "rootSeqOn": 1, "rootSeqEvery": 0)", "", true } },
        { "rootSeqOff", { 1.5, 120.0, R"("steps": 4)", "", true } },
    };
    return s;
}

// Three used slots of their own seeds and four-step patterns, a chain over the first two and a
// root sequence.
const char* const project = R"({
  "format": "talvek", "version": 1,
  "engine": { "seed": 11, "chain": [0, 1],
    "slots": [ { "seed": 101, "home": EMPTY, "lat": EMPTY, "knobs": { "steps": 4 }, "homeKnobs": { "steps": 4 } },
               { "seed": 202, "home": EMPTY, "lat": EMPTY, "knobs": { "steps": 4, "root": 2 }, "homeKnobs": { "steps": 4 } },
               { "seed": 303, "home": EMPTY, "lat": EMPTY, "knobs": { "steps": 4, "density": 0.9 }, "homeKnobs": { "steps": 4 } },
               null, null, null, null, null ] },
  "rootseq": [0, 5, 7, -1, -1, -1, -1, -1]
})";

// Ties a parameter to the scene in which moving it must show. The rows follow the layout, which
// the table test below checks against the host's own listing.
struct Row
{
    // Must equal column 1 of the params listing; it is also the name the script uses for the
    // parameter.
    const char* id;
    const char* scene; // null: inert by design, for the reason given
    // Has to differ from what the scene already holds, or both renders come out the same. That is
    // why lfo1Depth moves to 0.6 in "base": the "lfo" scene already starts with it at 0.6.
    double value;      // the plain value it moves to
    // Required for an inert row and printed if that row changes the output after all; rows with a
    // scene leave it empty.
    const char* reason = "";
};

// A name for the null scene, so that the table reads well. Comparing row.scene with it is a test
// for null, not a comparison of text.
constexpr const char* inert = nullptr;

// One row per host parameter, in layout order.
const Row rows[] = {
    { "algo", "base", 2 },
    { "root", "base", 4 },
    { "scale", "base", 4 },
    { "steps", "base", 7 },
    { "density", "base", 0.95 },
    { "color", "base", 0.9 },
    { "accent", "base", 0.9 },
    { "slide", "base", 0.9 },
    { "range", "base", 0.9 },
    { "gate", "base", 0.2 },
    { "acidOct", "base", 1 },
    { "swing", "base", 0.5 },
    { "drift", "base", 0.9 },
    { "every", "drift", 0 },
    { "gravity", "drift", 0.9 },
    { "acidOn", "base", 0 },
    { "wave", "base", 1 },
    { "cutoff", "base", 0.7 },
    { "reso", "base", 0.2 },
    { "envmod", "base", 0.1 },
    { "decay", "base", 0.9 },
    { "drive", "base", 0.9 },
    { "acidLevel", "base", 0.2 },
    { "dubOn", "base", 0 },
    { "chord", "base", 2 },
    { "dubDensity", "base", 0.2 },
    { "dubCutoff", "base", 0.8 },
    { "dubDecay", "base", 0.9 },
    { "dubLevel", "base", 0.1 },
    { "dly", "base", 4 },
    { "fb", "base", 0.9 },
    { "tone", "base", 0.9 },
    { "acidSend", "base", 0.8 },
    { "dubSend", "base", 0.1 },
    { "verb", "base", 0.9 },
    { "volume", "base", 0.3 },
    { "filt", "base", 1 },
    { "warm", "base", 0.8 },
    { "ens", "base", 0.8 },
    { "midiPlay", "midiIn", 1 },
    { "launchpad", "base", 1 }, // the LED frames take the host output over
    { "bassDensity", "sub", 0.1 },
    { "bassLevel", "sub", 0.3 },
    { "rootIn", "midiIn", 1 },
    { "chainOn", "chainOff", 1 },
    { "chainEvery", "chain", 1 },
    { "sway", "base", 1 },
    { "bassOn", "sub", 0 },
    { "bassMode", "sub", 0 },
    { "lfo1Shape", "lfo", 2 },
    { "lfo1Rate", "lfo", 5 },
    { "lfo1Dest", "lfo", 1 },
    { "lfo1Depth", "base", 0.6 },
    { "lfo2Shape", "lfo", 2 },
    { "lfo2Rate", "lfo", 1 },
    { "lfo2Dest", "lfo", 0 },
    { "lfo2Depth", "base", 0.6 },
    { "ccOut", "base", 1 },
    { "ccCh", "cc", 5 },
    { "ccLfo1", "cc", 30 },
    { "ccLfo2", "cc", 31 },
    { "ccDensity", "cc", 32 },
    { "ccColor", "cc", 33 },
    { "ccCutoff", "cc", 34 },
    { "ccReso", "cc", 35 },
    { "dubSteps", "base", 5 },
    { "pump", inert, 0.8, "retired: kept so that old states load, read by nothing" },
    { "morph", "morph", 2 },
    { "percOn", inert, 1, "the percussion line is shown, never sounded nor sent" },
    { "percDensity", inert, 0.9, "the percussion line is shown, never sounded nor sent" },
    { "percOpen", inert, 0.9, "the percussion line is shown, never sounded nor sent" },
    { "percLevel", inert, 0.9, "the percussion line is shown, never sounded nor sent" },
    { "tape", inert, 0.8, "retired: kept so that old states load, read by nothing" },
    { "pumpAcid", inert, 1, "kept for old states; the sound engine has no reader" },
    { "acid2On", "base", 1 },
    { "acid2Density", "acid2", 0.9 },
    { "acid2Slide", "acid2", 0.9 },
    { "acid2Oct", "acid2", 0 },
    { "acid2Cutoff", "acid2", 0.8 },
    { "acid2Reso", "acid2", 0.2 },
    { "acid2Env", "acid2", 0.1 },
    { "acid2Decay", "acid2", 0.9 },
    { "acid2Level", "acid2", 0.1 },
    { "clockMode", inert, 1, "MIDI clock in and out belong to the standalone app; in a host the host's transport rules" },
    { "clockOffset", inert, 0, "shifts the hardware clock port, which an offline render does not have" },
    { "trigger", "launch", 3 },
    { "portNotes", inert, 1, "routes notes to hardware MIDI ports, which an offline render does not have" },
    { "acidOffset", "base", 3 },
    { "dubOffset", "base", 3 },
    { "jitter", "base", 0.8 },
    { "xfade", "crossfade", 1 },
    { "xfA", "crossfade", 3 },
    { "xfB", "crossfade", 3 },
    { "dubRate", "base", 2 },
    { "rootSeqOn", "rootSeqOff", 1 },
    { "rootSeqEvery", "rootSeq", 2 },
    { "energy", "base", 0.8 },
    { "lineIn", inert, 1, "the line input: an offline render has no input to hear" },
    { "lineLevel", inert, 0.2, "the line input: an offline render has no input to hear" },
    { "lineMode", inert, 2, "the line input: an offline render has no input to hear" },
    { "lineSend", inert, 0.8, "the line input: an offline render has no input to hear" },
    { "feel", "base", 3 },
    { "dubFeel", "base", 2 },
    { "cell", "motif", 3 },
    { "idiom", "base", 0 },
    { "dubOct", "base", 1 },
    { "subFollow", "sub", 1 },
    { "padLevel", "base", 0.6 },
    { "beatOn", "base", 1 },
    { "beatPattern", "beat", 3 },
    { "beatTune", "beat", 0.9 },
    { "beatDecay", "beat", 0.9 },
    { "beatLevel", "beat", 0.3 },
    { "beatDuck", "beat", 0.9 },
    { "beatHat", "beat", 0.1 },
    { "beatClap", inert, 0.8, "retired: kept so that old states load, read by nothing" },
    { "beatOpen", "beat", 0.1 },
    { "beatRim", "beat", 0.1 },
    { "beatSnare", "beat", 0.1 },
    { "beatKickDens", "beatSparse", 1 },
    { "beatHatDens", "beatSparse", 1 },
    { "beatOpenDens", "beatSparse", 1 },
    { "beatRimDens", "beatSparse", 1 },
    { "beatSnareDens", "beatSparse", 1 },
    { "beatSend", "beat", 0.9 },
    { "beatSnareTune", "beat", 0.9 },
    { "beatSnareDecay", "beat", 0.9 },
    { "beatRimTune", "beat", 0.9 },
    { "beatRumble", "beat", 0.9 },
    { "beatFillEvery", "beatFast", 1 },
    { "bassStyle", "sub", 2 },
    { "bassTone", "sub", 0.8 },
    { "bassDecay", "sub", 0.9 },
    { "beatBoom", "beat", 0.9 },
    { "beatKey", "beat", 1 },
    { "dubReso", "base", 0.9 },
    { "dubEnv", "base", 0.1 },
    { "dubAttack", "base", 0.6 },
    { "dlyLow", "base", 0.8 },
    { "dlyAge", "base", 0.8 },
    { "dlyPing", "base", 1 },
    { "verbSize", "base", 0.9 },
    { "verbDark", "base", 0.9 },
    { "noise", "base", 0.6 },
    { "beatHatSend", "beat", 0.9 },
    { "beatClick", "beat", 0.1 },
    { "dlyFreeze", "base", 1 },
    { "bassWave", "sub", 1 },
    { "beatTom", "beat", 0.1 },
    { "beatZap", "beat", 0.1 },
    { "beatShaker", "beat", 0.1 },
    { "beatTomDens", "beatSparse", 1 },
    { "beatZapDens", "beatSparse", 1 },
    { "beatShakerDens", "beatSparse", 1 },
    { "beatTomTune", "beat", 0.9 },
    { "beatTomDecay", "beat", 0.9 },
    { "beatZapTone", "beat", 0.9 },
    { "sound", "base", 0 },
    { "dubSpread", "base", 2 },
};
// Taken from the table itself. A new host parameter makes the table test fail until its row stands
// at the same place as in the listing.
constexpr int numRows = int(sizeof(rows) / sizeof(rows[0]));

// What a render gave: the audio file's bytes and the MIDI out text.
struct Heard
{
    // The whole file with its header, compared byte for byte with no tolerance. This works because
    // a render with the same seed and script is expected to repeat exactly, which the inert rows
    // also put to the test.
    juce::MemoryBlock audio;
    juce::String midi;
    // Equal means that both outputs match, so a change in either one is enough for a parameter to
    // count as heard.
    bool operator==(const Heard& o) const { return audio == o.audio && midi == o.midi; }
};

// Writes a scene as a script, runs the host on it and reads the results back. The unmoved render
// of a scene is kept, so several rows of one scene share it and cost one further render each.
class Renderer
{
public:
    // Renders a scene, with one parameter moved when id is given.
    Heard render(const std::string& sceneName, const char* id = nullptr, double value = 0.0)
    {
        // Throws for a name that is not in the map; the table test reports such a row by its id.
        const Scene& s = scenes().at(sceneName);
        juce::String events;
        // Puts a comma before every event but the first, so the list is valid JSON however many
        // parts a scene has.
        auto add = [&events](const juce::String& e) { events << (events.isEmpty() ? "" : ", ") << e; };
        // In "drift" the text "steps": 2, "drift": 0.8 gives two events, the first being {"at": 0,
        // "param": "steps", "value": 2}. The id keeps the quotes it has in the settings, so none
        // are added, and trimming removes the line breaks of the longer scenes.
        for (const auto& setting : juce::StringArray::fromTokens(s.settings, ",", ""))
            if (setting.trim().isNotEmpty())
                add("{\"at\": 0, \"param\": " + setting.upToFirstOccurrenceOf(":", false, false).trim()
                    + ", \"value\": " + setting.fromFirstOccurrenceOf(":", false, false).trim() + "}");
        // An empty string must be left out, as it would add a comma with nothing after it and
        // spoil the JSON.
        if (*s.events != 0)
            add(s.events);
        // The single difference from the unmoved script. It goes in last whatever its time, so the
        // list is not sorted: in "morph" the event at 0.2 follows the one at 0.4.
        if (id != nullptr)
            add("{\"at\": " + juce::String(s.moveAt) + ", \"param\": \"" + id + "\", \"value\": " + juce::String(value) + "}");
        const juce::String script = "{\"playHead\": {\"bpm\": " + juce::String(s.bpm) + ", \"playing\": true}, \"events\": ["
                                    + events + "]}";
        // Scene and id together name the files, such as "beat-beatTune.wav" beside
        // "beat-base.wav", so the renders of one scene do not overwrite each other.
        const auto name = juce::String(sceneName) + "-" + (id != nullptr ? id : "base");
        dir.file(name + ".json").replaceWithText(script);
        // The pointers from toRawUTF8() belong to temporary strings, which last until this whole
        // statement is done. Storing one for later use would leave it dangling.
        juce::StringArray args { "render", "--seed", juce::String(s.seed), "--seconds", juce::String(s.seconds), "--script",
                                 dir.path((name + ".json").toRawUTF8()), "--out", dir.path((name + ".wav").toRawUTF8()),
                                 "--midi-out", dir.path((name + ".midi").toRawUTF8()) };
        if (s.withProject)
        {
            // 31 times "{}, " and a final "{}" make a list of 32 empty objects without a trailing
            // comma.
            const juce::String empty = "[" + juce::String::repeatedString("{}, ", 31) + "{}]";
            // Replaces every EMPTY, that is home and lat in each of the three used slots. The text
            // is the same each time, so writing the file again for a later render changes nothing.
            dir.file("scene.talvek").replaceWithText(juce::String(project).replace("EMPTY", empty));
            args.addArray({ "--project", dir.path("scene.talvek") });
        }
        const auto r = runHost(args);
        // An EXPECT, because gtest's ASSERT macros return without a value and cannot be used in a
        // function that returns one. After a failure the files are still read, and one that is
        // missing leaves its part of the result empty.
        EXPECT_EQ(r.exitCode, 0) << r.output << "\n" << script;
        Heard h;
        dir.file(name + ".wav").loadFileAsData(h.audio);
        h.midi = dir.file(name + ".midi").loadFileAsString();
        return h;
    }

    const Heard& base(const std::string& sceneName)
    {
        // Renders on the first request and serves the stored result after that. A std::map does
        // not move its entries when others are added, so a reference handed out earlier stays
        // good.
        auto it = bases.find(sceneName);
        if (it == bases.end())
            it = bases.emplace(sceneName, render(sceneName)).first;
        return it->second;
    }

private:
    talvek::test::TempDir dir { "talvek-reach" };
    std::map<std::string, Heard> bases;
};

// Both the number of test instances and the stride through the table. With 159 rows, chunk 0 takes
// rows 0, 8, ... 152, which is 20 of them, and chunk 7 takes 7, 15, ... 151, which is 19.
constexpr int numChunks = 8; // side by side under ctest -j

// The parameter is the index of the first row a chunk takes.
struct ParamReach : ::testing::TestWithParam<int>
{
};
} // namespace

TEST(ParamReachTable, HoldsEveryHostParameterOnceInLayoutOrder)
{
    const auto r = runHost({ "params" });
    ASSERT_EQ(r.exitCode, 0) << r.output;
    juce::StringArray lines = juce::StringArray::fromLines(r.output.trim());
    lines.removeEmptyStrings();
    // Must stop the test on a mismatch, since the loop reads both lists by the same index.
    ASSERT_EQ(lines.size(), numRows);
    for (int i = 0; i < numRows; ++i)
    {
        // Comparing by index checks the order as well as the names: a missing, doubled or swapped
        // row shows at the first place where the lists part.
        EXPECT_EQ(juce::StringArray::fromTokens(lines[i], "\t", "")[1], juce::String(rows[i].id)) << "row " << i;
        // An inert row has to say why, and any other has to name a scene that exists, or
        // scenes().at() would throw in the render test.
        if (rows[i].scene == inert)
            EXPECT_STRNE(rows[i].reason, "") << rows[i].id;
        else
            EXPECT_TRUE(scenes().count(rows[i].scene) == 1) << rows[i].id << ": no scene " << rows[i].scene;
    }
}

TEST_P(ParamReach, EachParameterChangesTheSoundOrTheMidiOut)
{
    Renderer renderer;
    // Steps by the number of chunks from the chunk's own index, so each row falls to exactly one
    // chunk.
    for (int i = GetParam(); i < numRows; i += numChunks)
    {
        const Row& row = rows[i];
        // An inert row has no scene of its own and is moved in "base".
        const std::string scene = row.scene != inert ? row.scene : "base";
        const Heard& before = renderer.base(scene);
        // Guards the comparison below: two failed renders would both be empty and so equal, and an
        // inert row would pass without having been heard.
        ASSERT_GT(before.audio.getSize(), 1000u);
        const Heard after = renderer.render(scene, row.id, row.value);
        // The expectation turns round for inert rows, which must leave both outputs identical. As
        // EXPECT does not stop the test, one failing row does not hide the chunk's others.
        if (row.scene != inert)
            EXPECT_FALSE(after == before) << row.id << " moved to " << row.value << " in scene " << scene
                                          << " changed neither the audio nor the MIDI out";
        else
            EXPECT_TRUE(after == before) << row.id << " is listed as inert (" << row.reason << ") but changed the output";
    }
}

// Range leaves out its end, so the instances get 0 to 7. It has to use the same constant as the
// stride above, or rows would be skipped or rendered twice.
INSTANTIATE_TEST_SUITE_P(Chunks, ParamReach, ::testing::Range(0, numChunks));
