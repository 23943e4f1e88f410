// The standalone library's autosave check, the one editor tick a second that serialises the
// whole project: with nothing changed, with a change not yet due, and with a change that is
// written. Full state: eight slots, every drum slot, a regenerated pattern, a MIDI map with
// every one of its 4096 keys bound, both LFO shapes drawn and a root sequence. The time of the
// tick that runs the check, on a clock that moves only when told; HOME is a fresh folder.
#include <benchmark/benchmark.h>

#include "editor/Clock.h"
#include "editor/RecordingDesktop.h"
#include "editor/RecordingEmitter.h"
#include "editor/TalvekEditor.h"
#include "midi/MappedCodes.h"
#include "processor/TalvekProcessor.h"
#include "state/ProjectFile.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
struct Library
{
    std::unique_ptr<TalvekProcessor> proc;
    talvek::RecordingEmitter page;
    std::unique_ptr<TalvekEditor> editor;
    talvek::ManualClock* clock = nullptr;
    int changes = 0;

    Library()
    {
        // Before JUCE starts; removed after it has stopped (statics end in reverse order).
        static const struct Home
        {
            juce::File dir = juce::File::getSpecialLocation(juce::File::tempDirectory)
                                 .getChildFile("talvek-bench-home-" + juce::Uuid().toString());
            Home()
            {
                dir.createDirectory();
                setenv("HOME", dir.getFullPathName().toRawUTF8(), 1);
            }
            ~Home() { dir.deleteRecursively(); }
        } home;
        static const juce::ScopedJuceInitialiser_GUI juceInit;
        juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Standalone);
        proc = std::make_unique<TalvekProcessor>();
        juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);
        proc->stopTimer();
        {
            const juce::SpinLock::ScopedLockType lock(proc->engineLock);
            proc->engine.regen(2024, talvek::defaultKnobs);
            for (int s = 0; s < talvek::numSlots; ++s)
                proc->engine.saveSlot(s, talvek::defaultKnobs);
            for (auto& b : proc->drumSlots.beatSlots)
            {
                b.filled = true;
                b.rat.fill(1);
            }
        }
        fillMidiMap();
        drawLfos();
        proc->applyRootSeq({ 0, 5, 7, 3, 10, -1, 9, 4 });

        page.sink = [](const juce::String&, const juce::var&) {};
        editor = std::make_unique<TalvekEditor>(*proc, page);
        editor->stopTimer();
        editor->setDesktop(std::make_unique<talvek::RecordingDesktop>());
        auto c = std::make_unique<talvek::ManualClock>(1780315200000);
        clock = c.get();
        editor->setClock(std::move(c));
        for (int i = 0; i < 60; ++i)
            editor->timerCallback();
    }

    // Every key bound, the targets taken in turn: each parameter, action and slot.
    void fillMidiMap()
    {
        std::vector<int> targets;
        for (int p = 0; p < juce::jmin(proc->paramList.size(), talvek::actionBase); ++p)
            targets.push_back(p);
        for (int a = 0; a < talvek::numActions; ++a)
            targets.push_back(talvek::actionBase + a);
        for (int s = 0; s < talvek::numMappedSlots; ++s)
            targets.push_back(talvek::slotBase + s);
        for (int key = 0; key < talvek::mapKeys; ++key)
            proc->mapState.midiMap[size_t(key)].store(targets[size_t(key) % targets.size()]);
        proc->mapState.mapRevision.fetch_add(1);
    }

    // Both shapes drawn point by point, LFO 2 in steps.
    void drawLfos()
    {
        juce::Array<juce::var> shapes;
        for (int lfo = 0; lfo < 2; ++lfo)
        {
            juce::Array<juce::var> pts;
            for (int i = 0; i < 16; ++i)
                pts.add(std::sin(0.7 * i + lfo) * 0.9137);
            juce::DynamicObject::Ptr shape(new juce::DynamicObject());
            shape->setProperty("pts", pts);
            shape->setProperty("steps", lfo == 1);
            shapes.add(juce::var(shape.get()));
        }
        proc->setLfoDraw(shapes);
    }

    void change()
    {
        editor->handlePageEvent("param", juce::JSON::parse(R"({"id": "density", "value": )"
                                                           + juce::String(0.2 + 0.001 * (++changes % 500)) + "}"));
    }
};
} // namespace

namespace
{
// Runs 29 ticks untimed, then times the 30th, which runs the check; before it, prepare.
template <typename Prepare>
void checks(benchmark::State& state, Prepare prepare)
{
    static Library library;
    for (auto _ : state)
    {
        state.PauseTiming();
        for (int i = 0; i < 29; ++i)
            library.editor->timerCallback();
        prepare(library);
        state.ResumeTiming();
        library.editor->timerCallback();
    }
    state.counters["projectBytes"] = double(talvek::projectToText(library.proc->getProject()).getNumBytesAsUTF8());
}

void BM_AutosaveCheckNoChange(benchmark::State& state)
{
    checks(state, [](Library&) {});
}
BENCHMARK(BM_AutosaveCheckNoChange)->Unit(benchmark::kMillisecond);

// The clock stands still: the change is never three seconds old.
void BM_AutosaveCheckChangeNotDue(benchmark::State& state)
{
    checks(state, [](Library& l) { l.change(); });
}
BENCHMARK(BM_AutosaveCheckChangeNotDue)->Unit(benchmark::kMillisecond);

// Seen at one check, written at this one, 15 s later.
void BM_AutosaveCheckWrites(benchmark::State& state)
{
    checks(state, [](Library& l) {
        l.change();
        for (int i = 0; i < 30; ++i)
            l.editor->timerCallback();
        l.clock->advance(15000.0);
    });
}
BENCHMARK(BM_AutosaveCheckWrites)->Unit(benchmark::kMillisecond);

// For comparison: the project text alone.
void BM_ProjectTextAlone(benchmark::State& state)
{
    static Library library;
    for (auto _ : state)
        benchmark::DoNotOptimize(talvek::projectToText(library.proc->getProject()));
}
BENCHMARK(BM_ProjectTextAlone)->Unit(benchmark::kMillisecond);

// Where much of the project text's time goes with every key bound: the map object, one
// property per key.
void BM_MidiMapObjectAlone(benchmark::State& state)
{
    static Library library;
    for (auto _ : state)
        benchmark::DoNotOptimize(library.proc->getMidiMap());
}
BENCHMARK(BM_MidiMapObjectAlone)->Unit(benchmark::kMillisecond);
} // namespace
