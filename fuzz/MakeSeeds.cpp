// Writes the fuzzers' seed corpora from real states: the state chunk of a fresh instrument and
// of a busy one (slots saved, every parameter moved), its slot objects, engine state object and
// project text.
// usage: talvek_fuzz_seeds DIR (makes DIR/state, slot, project, midi, pattern and engine)
#include "fuzz/ProcessorFuzz.h"
#include "state/EngineJson.h"
#include "state/JsonText.h"

#include <iostream>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: talvek_fuzz_seeds DIR\n";
        return 2;
    }
    const juce::File dir = juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]);
    auto& proc = talvek::fuzz::fuzzProcessor();
    const auto write = [&dir](const char* sub, const juce::String& name, const void* data, size_t size) {
        const auto d = dir.getChildFile(sub);
        d.createDirectory();
        d.getChildFile(name).replaceWithData(data, size);
    };
    const auto writeText = [&write](const char* sub, const juce::String& name, const juce::String& text) {
        write(sub, name, text.toRawUTF8(), text.getNumBytesAsUTF8());
    };

    juce::MemoryBlock chunk;
    proc.getStateInformation(chunk);
    write("state", "fresh.bin", chunk.getData(), chunk.getSize());

    juce::Random rng(20951);
    for (int slot = 0; slot < 3; ++slot)
    {
        proc.doAction(actRegen);
        proc.doSlot(slot, TalvekProcessor::slotSave);
    }
    for (auto* p : proc.getParameters())
        p->setValueNotifyingHost(rng.nextFloat());
    chunk.reset();
    proc.getStateInformation(chunk);
    write("state", "busy.bin", chunk.getData(), chunk.getSize());

    talvek::Engine copy;
    {
        const juce::SpinLock::ScopedLockType lock(proc.engineLock);
        copy = proc.engine;
    }
    for (int slot = 0; slot < 3; ++slot)
        writeText("slot", "slot" + juce::String(slot) + ".json", talvek::toJsonLine(talvek::slotToVar(copy.slots[size_t(slot)])));
    writeText("slot", "engine.json", talvek::toJsonLine(talvek::engineStateToVar(copy, 126.0f)));

    writeText("project", "busy.json", talvek::toJsonText(proc.getProject()));

    // MIDI: a note, a controller, clock start/tick/stop and a SysEx, as raw bytes the fuzzer
    // mutates (the reader's framing is its own).
    const uint8_t midi[] = { 0x90, 0x24, 0x64, 0xB0, 0x4A, 0x40, 0xFA, 0xF8, 0xF8, 0xFC, 0xF0, 0x7E, 0x7F, 0xF7, 0x80, 0x24, 0 };
    write("midi", "basic.bin", midi, sizeof midi);
    const uint8_t pattern[64] = { 1, 2, 3, 4, 5, 6, 7, 8 };
    write("pattern", "plain.bin", pattern, sizeof pattern);
    write("engine", "plain.bin", pattern, sizeof pattern);
    std::cout << "seeds in " << dir.getFullPathName() << "\n";
    return 0;
}
