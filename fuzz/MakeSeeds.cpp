// Writes the fuzzers' seed corpora: small forms of a few hundred bytes that each carry one thing
// (fuzz/SmallForms.h), from which the fuzzers mutate, and beside them real states: the state
// chunk of a fresh instrument and of a busy one (slots saved, every parameter moved), its slot
// objects, engine state object and project text. A mutant of a real state takes most of a
// second to load and check, a hundred times a small one, and finds no more in the same time, so
// the real ones are run as they are (scripts/fuzz.sh) rather than mutated.
// usage: talvek_fuzz_seeds DIR (makes DIR/state, slot, project, midi, pattern and engine, and
// DIR/real/state, slot and project)
#include "fuzz/ProcessorFuzz.h"
#include "fuzz/SmallForms.h"
#include "state/EngineJson.h"
#include "state/JsonText.h"
#include "tests/support/PageActions.h"

#include <iostream>

namespace
{
// A state chunk of the given root attributes and parameter values, in the container the
// processor reads.
juce::MemoryBlock chunk(std::initializer_list<std::pair<const char*, juce::String>> attributes,
                        std::initializer_list<std::pair<const char*, const char*>> params)
{
    juce::XmlElement root("TALVEK");
    for (const auto& [name, value] : attributes)
        root.setAttribute(name, value);
    for (const auto& [id, value] : params)
    {
        auto* p = root.createNewChildElement("PARAM");
        p->setAttribute("id", id);
        p->setAttribute("value", value);
    }
    juce::MemoryBlock out;
    juce::AudioProcessor::copyXmlToBinary(root, out);
    return out;
}
} // namespace

int main(int argc, char** argv)
{
    using namespace talvek::fuzz;
    using talvek::toJsonLine;
    if (argc != 2)
    {
        std::cerr << "usage: talvek_fuzz_seeds DIR\n";
        return 2;
    }
    const juce::File dir = juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]);
    auto& proc = fuzzProcessor();
    const auto write = [&dir](const char* sub, const juce::String& name, const void* data, size_t size) {
        const auto d = dir.getChildFile(sub);
        d.createDirectory();
        d.getChildFile(name).replaceWithData(data, size);
    };
    const auto writeBlock = [&write](const char* sub, const juce::String& name, const juce::MemoryBlock& block) {
        write(sub, name, block.getData(), block.getSize());
    };
    const auto writeText = [&write](const char* sub, const juce::String& name, const juce::String& text) {
        write(sub, name, text.toRawUTF8(), text.getNumBytesAsUTF8());
    };

    juce::MemoryBlock real;
    proc.getStateInformation(real);
    writeBlock("real/state", "fresh.bin", real);

    juce::Random rng(20951);
    for (int slot = 0; slot < 3; ++slot)
    {
        proc.doAction(actRegen);
        proc.doSlot(slot, TalvekProcessor::slotSave);
    }
    for (auto* p : proc.getParameters())
        p->setValueNotifyingHost(rng.nextFloat());
    real.reset();
    proc.getStateInformation(real);
    writeBlock("real/state", "busy.bin", real);

    talvek::Engine copy;
    {
        const juce::SpinLock::ScopedLockType lock(proc.engineLock);
        copy = proc.engine;
    }
    for (int slot = 0; slot < 3; ++slot)
        writeText("real/slot", "slot" + juce::String(slot) + ".json", toJsonLine(talvek::slotToVar(copy.slots[size_t(slot)])));
    writeText("real/slot", "engine.json", toJsonLine(talvek::engineStateToVar(copy, 126.0f)));

    writeText("real/project", "busy.json", talvek::toJsonText(proc.getProject()));

    // The small forms.
    writeBlock("state", "params.bin", chunk({}, { { "density", "0.8" }, { "root", "3" }, { "steps", "12" } }));
    writeBlock("state", "one-slot.bin",
               chunk({ { "ui", toJsonLine(talvek::jsonObject({ { "talv.acid2", "1" } })) }, { "engine", toJsonLine(smallEngine()) } },
                     { { "density", "0.3" }, { "chainOn", "1" } }));
    writeBlock("state", "midi.bin",
               chunk({ { "midimap", toJsonLine(smallMidiMap()) },
                       { "clockport", "Port 2" },
                       { "voiceports", toJsonLine(list(2, [](int i) { return juce::String("Synth ") + juce::String(i); })) },
                       { "midisetup", toJsonLine(smallMidiSetup()) } },
                     {}));
    writeBlock("state", "lfo.bin",
               chunk({ { "lfodraw", toJsonLine(smallLfoDraw()) }, { "rootseq", toJsonLine(smallRootSeq()) } },
                     { { "lfo1Depth", "0.5" }, { "rootSeqOn", "1" } }));
    writeBlock("state", "beat.bin", chunk({ { "beat", toJsonLine(smallBeat()) } }, { { "beatOn", "1" } }));
    writeBlock("state", "old-ui-store.bin", chunk({ { "ui", toJsonLine(oldUiStore()) } }, {}));

    writeText("project", "minimal.json", toJsonLine(talvek::jsonObject({ { "format", "talvek" } })));
    writeText("project", "small.json",
              talvek::toJsonText(talvek::jsonObject({
                  { "format", "talvek" },
                  { "params", talvek::jsonObject({ { "density", 0.9 }, { "sound", 1 }, { "noSuchKnob", 3 }, { "cutoff", 99 } }) },
                  { "engine", smallEngine() },
                  { "midimap", smallMidiMap() },
                  { "lfodraw", smallLfoDraw() },
                  { "rootseq", smallRootSeq() },
                  { "beat", smallBeat() },
                  { "ui", talvek::jsonObject({ { "talv.acid2", "1" }, { "talv.theme", "paper" }, { "talv.lfo", 1 } }) },
              })));
    writeText("project", "old-store.json", toJsonLine(talvek::jsonObject({ { "format", "talvek" }, { "store", oldUiStore() } })));

    writeText("slot", "small-slot.json", toJsonLine(smallSlot(42)));
    writeText("slot", "small-engine.json", toJsonLine(smallEngine()));

    // MIDI: a note, a controller, clock start/tick/stop and a SysEx, as raw bytes the fuzzer
    // mutates (the reader's framing is its own).
    const uint8_t midi[] = { 0x90, 0x24, 0x64, 0xB0, 0x4A, 0x40, 0xFA, 0xF8, 0xF8, 0xFC, 0xF0, 0x7E, 0x7F, 0xF7, 0x80, 0x24, 0 };
    write("midi", "basic.bin", midi, sizeof midi);
    const uint8_t pattern[64] = { 1, 2, 3, 4, 5, 6, 7, 8 };
    write("pattern", "plain.bin", pattern, sizeof pattern);
    write("engine", "plain.bin", pattern, sizeof pattern);
    // Page actions: each op alone, stopped and running, and all of them in one run.
    juce::String all;
    int n = 0;
    for (const char* a : talvek::test::pageActions)
    {
        writeText("action", "op" + juce::String(n) + ".txt", a);
        writeText("action", "op" + juce::String(n++) + "-running.txt", juce::String("run\n") + a);
        all << a << "\n";
    }
    writeText("action", "all.txt", all + "run\n" + all);
    // Page events: each of the nine as the page sends it, between ticks, and the actions through
    // the action event.
    const char* const pageEvents[] = {
        R"(0 {"id":"density","value":0.8})",
        R"(1 {"id":"density","on":true})",
        R"(2 {"key":"talv.view","value":"midi"})",
        R"(3 {"op":"size","view":"mini"})",
        R"(4 {"op":"regen"})",
        R"(5 {"op":"target","target":"density"})",
        R"(6 {"op":"save","name":"a.mid","data":""})",
        R"(7 {"op":"list"})",
        R"(8 {"op":"toggle"})",
    };
    juce::String events;
    n = 0;
    for (const char* e : pageEvents)
    {
        writeText("bridge", "event" + juce::String(n++) + ".txt", juce::String(e) + "\ntick 2");
        events << e << "\ntick\n";
    }
    writeText("bridge", "all-events.txt", events + "run\n" + events);
    juce::String actions;
    for (const char* a : talvek::test::pageActions)
        actions << "4 " << a << "\n";
    writeText("bridge", "actions.txt", actions + "tick 3\nrun\n" + actions + "tick 3");
    std::cout << "seeds in " << dir.getFullPathName() << "\n";
    return 0;
}
