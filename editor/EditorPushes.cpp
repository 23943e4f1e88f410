// What the editor sends the page on its own: the 30 Hz tick and the pushes it runs. Each push
// compares with what the page last saw and builds an event only for a change. While the page is
// hidden the event is dropped but the comparison moves on; while it is still loading nothing
// runs, so the page gets what changed since its initialisation data once it can listen.
#include "editor/TalvekEditor.h"
#include "state/JsonText.h"

#include "processor/TalvekProcessor.h"

#include <cmath>

namespace
{
// Levels move the meters only when a step shows; a NaN always counts as a move.
bool levelMoved(float now, float last)
{
    return std::isnan(now) || std::isnan(last) || std::abs(now - last) >= 0.0005f;
}

} // namespace

void TalvekEditor::timerCallback()
{
    startViewWhenShown();
    launcher->reap();
    desktop->reap();
    if (!pageLoaded())
        return;
    sendEngine();
    sendMap();
    sendLevels();
    sendRecord();
    if (libraryMode && ++autosaveTicks >= 30)
    {
        autosaveTicks = 0;
        checkAutosave();
    }
    sendParamChanges();
}

void TalvekEditor::sendEngine()
{
    if (!pageLoaded())
        return;
    const auto view = processor.getEngineView();
    auto text = juce::JSON::toString(view, true);
    if (text == lastEngineText)
        return;
    lastEngineText = std::move(text);
    send("engine", view);
}

void TalvekEditor::sendMap()
{
    if (!pageLoaded())
        return;
    // The counter first: a learn bumps it before the revision, so a new revision read after an
    // old counter sends "" now and the learned text never goes with a map that lacks it.
    const auto counter = processor.mapState.learnCounter.load();
    const auto revision = processor.mapState.mapRevision.load();
    if (revision == lastMapRevision)
        return;
    lastMapRevision = revision;
    const juce::String learned = counter != lastLearnCounter ? processor.mapState.lastLearned : juce::String();
    lastLearnCounter = counter;
    send("map", talvek::jsonObject({ { "map", processor.getMidiMap() }, { "learned", learned } }));
}

void TalvekEditor::sendLevels()
{
    const float lo = processor.bandLow.load(), hi = processor.bandHigh.load();
    if (!levelMoved(lo, lastLevelLo) && !levelMoved(hi, lastLevelHi))
        return;
    lastLevelLo = lo;
    lastLevelHi = hi;
    send("levels", talvek::jsonObject({ { "lo", double(lo) }, { "hi", double(hi) } }));
}

// Host automation, MIDI learn and the processor's own moves reach the page here. Floats are
// compared before anything is built; a NaN never equals itself, so it goes out on every tick.
void TalvekEditor::sendParamChanges()
{
    const size_t n = std::min(hostParams.size(), lastPlainValues.size());
    for (size_t i = 0; i < n; ++i)
    {
        const auto* p = hostParams[i];
        const float plain = p->convertFrom0to1(p->getValue());
        if (plain == lastPlainValues[i])
            continue;
        lastPlainValues[i] = plain;
        send("param", talvek::jsonObject({ { "id", p->getParameterID() }, { "value", double(plain) } }));
    }
}
