// The standalone window: the page is the whole window (its header is the title bar, with its own
// maximize button and drag area), so the editor takes JUCE's title bar, buttons and borders away
// and answers the page's "maximize", "drag-start", "drag", "close" and "audio". In a plug-in host
// none of this runs: the host owns the window.
//
// On X11 the window stays opaque and keeps JUCE's shadowless frame: a transparent background,
// setOpaque(false) or a drop shadow each make JUCE recreate the X11 window, and the web view's
// own window, embedded in the old one, would be left behind.
#include "editor/DisplayChoice.h"
#include "editor/TalvekEditor.h"
#include "editor/WindowSize.h"
#include "state/JsonText.h"
#include "state/VarRead.h"

namespace
{
const juce::Colour windowBackground { 0xff0f1514 };

// The window itself on X11, JUCE's content component on top of the web view's.
juce::DocumentWindow* documentWindowOf(juce::Component& c)
{
    return c.findParentComponentOfClass<juce::DocumentWindow>();
}
} // namespace

// Runs once the editor sits in a document window; a hierarchy change before that (the window
// not yet built) tries again at the next one.
void TalvekEditor::setUpStandaloneWindow()
{
    juce::MessageManager::callAsync([safe = juce::Component::SafePointer<TalvekEditor>(this)] {
        if (safe == nullptr)
            return;
        auto* window = documentWindowOf(*safe);
        if (window == nullptr || safe->framelessDone)
            return;
        safe->framelessDone = true;
        window->setTitleBarHeight(0);
        // setResizable recreates the native window whatever it is given, so only a window that
        // still is resizable is told (JUCE's standalone window already follows its fixed editor).
        if (window->isResizable())
            window->setResizable(false, false);
        if (window->findColour(juce::ResizableWindow::backgroundColourId) != windowBackground)
            window->setBackgroundColour(windowBackground);
        window->repaint();
        for (auto* child : window->getChildren())
            if (dynamic_cast<juce::Button*>(child) != nullptr)
                child->setVisible(false);
        safe->refreshShadowSoon();
    });
}

// X11 windows here have no shadow of their own to recompute.
void TalvekEditor::refreshShadowSoon() {}

void TalvekEditor::onWindowOp(const juce::String& op, const juce::var& payload)
{
    if (!isStandalone)
        return;
    if (op == "maximize")
        toggleMaximised();
    else if (op == "drag-start" || op == "drag")
    {
        auto* top = getTopLevelComponent();
        if (maximized || top == nullptr || top == this)
            return;
        const juce::Point<int> mouse { talvek::varInt(payload.getProperty("x", {})),
                                       talvek::varInt(payload.getProperty("y", {})) };
        if (op == "drag-start")
        {
            dragStartPos = top->getPosition();
            dragStartMouse = mouse;
        }
        else
            top->setTopLeftPosition(dragStartPos + mouse - dragStartMouse);
    }
    else if (op == "close")
        desktop->quit(); // the app's quit: the last save runs as the window closes
    else if (op == "audio")
        desktop->showAudioSettings();
}

void TalvekEditor::toggleMaximised()
{
    auto* window = documentWindowOf(*this);
    if (window == nullptr)
        return;
    if (maximized)
    {
        maximized = false;
        setSize(talvek::editorWidth, talvek::editorHeightFor(viewMode));
        window->setTopLeftPosition(restoreBounds.getTopLeft());
    }
    else
    {
        const auto& displays = juce::Desktop::getInstance().getDisplays().displays;
        std::vector<juce::Rectangle<double>> areas;
        for (const auto& d : displays)
            areas.push_back(d.logicalBounds.toDouble());
        const int chosen = talvek::chooseDisplay(window->getScreenBounds(), areas);
        if (chosen < 0)
            return;
        restoreBounds = window->getBounds();
        maximized = true;
        const auto user = displays.getReference(chosen).userBounds.toNearestInt();
        // The window follows its content: the editor's size makes the window's.
        setSize(user.getWidth(), user.getHeight());
        window->setTopLeftPosition(user.getTopLeft());
    }
    send("window", talvek::jsonObject({ { "maximized", maximized } }));
    refreshShadowSoon();
}
