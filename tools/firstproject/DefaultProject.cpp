#include "tools/firstproject/DefaultProject.h"

#include "processor/TalvekProcessor.h"
#include "state/RootSeqJson.h"

#include <memory>

namespace talvek
{
namespace
{
juce::var object()
{
    return juce::var(new juce::DynamicObject());
}

juce::var bpmAction(float bpm)
{
    auto* a = new juce::DynamicObject();
    a->setProperty("op", "bpm");
    a->setProperty("value", double(bpm));
    return juce::var(a);
}

// What the 60 Hz timer does after a preset has landed: the knobs the engine decided, then the
// other parameter values the preset left pending, each handed to the parameters. The build runs
// no message loop, so the timer never fires by itself.
void landPresetValues(TalvekProcessor& p)
{
    p.housekeeping.publishKnobs();
    p.housekeeping.applyPendingValues();
}
} // namespace

juce::Result makeDefaultProject(const PresetForm& preset, juce::var& project)
{
    juce::var action;
    if (const auto r = presetAction(preset, action); r.failed())
        return r;

    // A plug-in's processor (not the standalone's): what every host and new project starts from.
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);
    auto p = std::make_unique<TalvekProcessor>();
    {
        // A fresh instance seeds the engine's generator from the system. The preset sets the
        // pattern's seed itself and nothing here draws from the generator, which no project
        // holds; fixed anyway, so that nothing this run does can depend on the system's draw.
        const juce::SpinLock::ScopedLockType lock(p->engineLock);
        p->engine.rng = preset.seed;
    }

    // The transport is stopped, so the preset lands at once: the pattern regenerated from its
    // seed with its knobs, the drum edits cleared, its other values pending for the timer.
    p->handleAction(action);
    landPresetValues(*p);

    p->handleAction(bpmAction(defaultProjectTempo));
    p->setMapFromVar(object());
    RootSeq noRoots;
    noRoots.fill(-1);
    p->applyRootSeq(noRoots);
    {
        const juce::ScopedLock lock(p->uiState.uiStoreLock);
        p->uiState.uiStore = new juce::DynamicObject();
    }
    p->refreshExtras();

    project = p->getProject();
    return juce::Result::ok();
}
} // namespace talvek
