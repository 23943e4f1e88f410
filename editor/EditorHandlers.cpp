// The page's nine events. Everything in a payload comes from the page and is read defensively:
// numbers through the instrument's readers (no undefined narrowing), texts as texts, and a key
// or id that names nothing does nothing.
#include "editor/TalvekEditor.h"

#include "editor/FeedbackLink.h"
#include "editor/UrlPolicy.h"
#include "editor/WindowSize.h"
#include "processor/TalvekProcessor.h"
#include "state/VarRead.h"

const std::array<const char*, 9>& TalvekEditor::pageEventNames()
{
    static const std::array<const char*, 9> names { "param", "gesture", "store", "window", "action",
                                                    "learn", "midi", "project", "record" };
    return names;
}

bool TalvekEditor::handlePageEvent(const juce::String& name, const juce::var& payload)
{
    using Handler = void (TalvekEditor::*)(juce::var);
    static const std::array<Handler, 9> handlers { &TalvekEditor::onParamEvent,   &TalvekEditor::onGestureEvent,
                                                   &TalvekEditor::onStoreEvent,   &TalvekEditor::onWindowEvent,
                                                   &TalvekEditor::onActionEvent,  &TalvekEditor::onLearnEvent,
                                                   &TalvekEditor::onMidiEvent,    &TalvekEditor::onProjectEvent,
                                                   &TalvekEditor::onRecordEvent };
    const auto& names = pageEventNames();
    for (size_t i = 0; i < names.size(); ++i)
        if (name == names[i])
        {
            if (pageEventHook)
                pageEventHook(name, payload);
            (this->*handlers[i])(payload);
            return true;
        }
    return false;
}

// The page's own change: set with host notification when it moves the parameter at all, and
// recorded so the next tick does not echo it back. A value beyond the range sets the range's end
// (narrowing such a double to float would be undefined); one that is no number reads as 0, as a
// missing key does.
void TalvekEditor::onParamEvent(juce::var payload)
{
    const auto id = payload.getProperty("id", {}).toString();
    for (size_t i = 0; i < hostParams.size(); ++i)
    {
        auto* p = hostParams[i];
        if (p->getParameterID() != id)
            continue;
        const auto& range = p->getNormalisableRange();
        const double plain = juce::jlimit(double(range.start), double(range.end),
                                          talvek::finiteNumber(payload.getProperty("value", {})).value_or(0.0));
        const float target = p->convertTo0to1(float(plain));
        if (std::abs(target - p->getValue()) > 0.000001f)
            p->setValueNotifyingHost(target);
        if (i < lastPlainValues.size())
            lastPlainValues[i] = p->convertFrom0to1(p->getValue());
        return;
    }
}

void TalvekEditor::onGestureEvent(juce::var payload)
{
    if (auto* p = processor.parameters.getParameter(payload.getProperty("id", {}).toString()))
        gestures.set(*p, bool(payload.getProperty("on", {})));
}

void TalvekEditor::onStoreEvent(juce::var payload)
{
    const auto key = payload.getProperty("key", {}).toString();
    if (key.isEmpty()) // no identifier can be empty: there is nothing to store it under
        return;
    const auto value = payload.getProperty("value", {}).toString();
    {
        const juce::ScopedLock lock(processor.uiState.uiStoreLock);
        processor.uiState.uiStore->setProperty(key, value);
    }
    if (key == "talv.acid2" || key == "talv.perc")
        processor.refreshExtras();
}

void TalvekEditor::onWindowEvent(juce::var payload)
{
    const auto op = payload.getProperty("op", {}).toString();
    if (op != "size")
    {
        onWindowOp(op, payload);
        return;
    }
    viewMode = payload.getProperty("view", {}).toString();
    if (maximized)
        return; // the height applies when the window is restored
    const int height = talvek::editorHeightFor(viewMode);
    if (height == getHeight())
        return;
    setSize(talvek::editorWidth, height);
    if (isStandalone)
        refreshShadowSoon();
}

void TalvekEditor::onActionEvent(juce::var payload)
{
    const auto op = payload.getProperty("op", {}).toString();
    if (op == "slotExport" || op == "slotImport")
        onSlotFile(op, payload);
    else if (op == "feedback")
    {
        const auto link = talvek::makeFeedbackLink(feedbackAddress, talvek::wrapperName(processor.wrapperType),
                                                   talvek::kernelRelease());
        if (link.isNotEmpty())
            launcher->open(link);
    }
    else if (op == "openUpdate")
    {
        // Only the address the update check brought, and only under the site root: the page
        // names no address here.
        const auto url = processor.getUpdateInfo().getProperty("url", {}).toString();
        if (talvek::isUpdateUrlUnderRoot(url, updateSiteRoot))
            launcher->open(url);
    }
    else
        processor.handleAction(payload);
    sendEngine();
}

void TalvekEditor::onLearnEvent(juce::var payload)
{
    processor.learnEvent(payload.getProperty("op", {}).toString(), payload.getProperty("target", {}).toString());
    sendMap();
}
