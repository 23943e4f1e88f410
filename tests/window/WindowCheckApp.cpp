// The standalone window on a real X server (Xvfb): JUCE's standalone window and holder as the app
// makes them, with the editor and its web view inside. Checks that the window set-up keeps the
// X11 window the web view lives in, that "maximize" fills the display and a second one restores
// the window, that "drag" moves it, that each real dialog (JUCE's own file chooser for saving and
// for opening, the replace question, the audio settings) opens and is cancelled through the
// modal manager, and that "close" asks the app to quit. HOME is a fresh folder. Prints one JSON
// line of checks; exit code 0 only when all hold.
#include "app/StandaloneWindow.h"
#include "editor/JuceDesktop.h"
#include "editor/TalvekEditor.h"

#include <cstdlib>
#include <iostream>

namespace
{
// The longest wait for one step's condition, counted from the timer's first look at that step; the
// whole run may last longer.
constexpr double stepTimeoutMs = 30000.0;

juce::var obj(std::initializer_list<std::pair<const char*, juce::var>> entries)
{
    // The Ptr owns the object while it is filled, and the returned var takes its own share, so the
    // object outlives this function.
    juce::DynamicObject::Ptr o(new juce::DynamicObject());
    for (const auto& [k, v] : entries)
        o->setProperty(k, v);
    return juce::var(o.get());
}

juce::String text(juce::Rectangle<int> r)
{
    return r.toString();
}

// Runs a fixed list of steps from a timer on the message thread, so the window, the dialogs and
// the web view get their own messages between ticks. initialise builds the window and queues the
// steps, timerCallback works through them, check collects the results, and finish prints them and
// quits on success, failure and timeout alike.
class WindowCheckApp final : public juce::JUCEApplication, private juce::Timer
{
public:
    const juce::String getApplicationName() override { return "TALVEK window check"; }
    const juce::String getApplicationVersion() override { return TALVEK_VERSION; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted(const juce::String&) override {}

    void initialise(const juce::String&) override
    {
        // The environment has to change before the window and its holder are made, so that paths
        // they derive from HOME fall inside the fresh folder.
        home = juce::File::getSpecialLocation(juce::File::tempDirectory).getNonexistentChildFile("talvek-window-home", "");
        home.createDirectory();
        setenv("HOME", home.getFullPathName().toRawUTF8(), 1);
        setenv("XDG_CONFIG_HOME", home.getChildFile(".config").getFullPathName().toRawUTF8(), 1);
        setenv("XDG_DATA_HOME", home.getChildFile(".local/share").getFullPathName().toRawUTF8(), 1);
        // Inherited values may point outside the fresh folder, so they are removed, not replaced.
        unsetenv("XDG_MUSIC_DIR");
        unsetenv("XDG_RUNTIME_DIR");
        if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        {
            // A non-empty problem makes the result fail even though no check has run.
            problem = "no display (run it under xvfb-run -a)";
            finish();
            return;
        }
        talvek::JuceDesktop::audioSettingsHandler() = talvek::showStandaloneAudioSettings;
        window = std::make_unique<talvek::StandaloneWindow>("TALVEK", talvek::makeStandaloneHolder(nullptr));
        window->setVisible(true);
        // Taken straight after the window is shown, before the set-up that the first step waits
        // for, so a peer replaced during that set-up is noticed by windowKept.
        peerAtShow = window->getPeer();
        idAtShow = peerAtShow != nullptr ? peerAtShow->getNativeHandle() : nullptr;
        // A borrowed pointer: the editor belongs to the window's content and must not be used once
        // the window is gone.
        editor = dynamic_cast<TalvekEditor*>(window->getAudioProcessor()->getActiveEditor());
        if (editor == nullptr || peerAtShow == nullptr)
        {
            problem = "no editor or no native window";
            finish();
            return;
        }
        addSteps();
        startTimer(50);
    }

    void shutdown() override
    {
        // The timer stops first, because its steps use the window and the editor. The home folder
        // goes last, after the window that may still have files there.
        stopTimer();
        talvek::JuceDesktop::audioSettingsHandler() = {};
        window = nullptr;
        home.deleteRecursively();
    }

    // The page's "close" ends here, through the desktop's quit.
    void systemRequestedQuit() override
    {
        // JUCE's own version quits at once. This one only notes the request, so the last step can
        // see it and finish can print the result before the real quit.
        quitAsked = true;
    }

private:
    // One stage of the run. The name is used only in the timeout message, so several steps may
    // share it.
    struct Step
    {
        juce::String name;
        std::function<bool()> ready; // waited for before act; null: at once
        std::function<void()> act;
    };

    void check(const juce::String& name, bool ok, const juce::String& seen = {})
    {
        auto entry = obj({ { "ok", ok }, { "seen", seen } });
        // Results are keyed by name, so a repeated name would replace the earlier entry; allHold
        // would still remember its failure.
        checks->setProperty(name, entry);
        allHold = allHold && ok;
    }

    // The peer is compared first, so the remembered pointer is followed only while it is still the
    // window's current peer. JUCE may make a new peer when a window's style changes, and the web
    // view's parent would then be gone.
    bool windowKept() const { return window->getPeer() == peerAtShow && peerAtShow->getNativeHandle() == idAtShow; }
    int modalCount() const { return juce::ModalComponentManager::getInstance()->getNumModalComponents(); }
    juce::String modalName() const
    {
        // Index 0 is the topmost modal component; with none open the pointer is null and the name
        // is empty.
        auto* c = juce::ModalComponentManager::getInstance()->getModalComponent(0);
        return c == nullptr ? juce::String() : c->getName();
    }
    juce::Rectangle<int> displayArea() const
    {
        // userBounds leaves out areas reserved by panels, so this is the space a maximised window
        // should take. Without a primary display it is empty.
        const auto* d = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
        return d == nullptr ? juce::Rectangle<int>() : d->userBounds.toNearestInt();
    }
    // Queues a pause without blocking the message thread. The first step sets the deadline when it
    // is reached, not when it is queued, and the second waits for it; both share the number
    // through the pointer. Keep ms below stepTimeoutMs, or the waiting step times out.
    void afterMs(const juce::String& name, double ms)
    {
        auto until = std::make_shared<double>(0.0);
        steps.push_back({ name, nullptr, [until, ms] { *until = juce::Time::getMillisecondCounterHiRes() + ms; } });
        steps.push_back({ name, [until] { return juce::Time::getMillisecondCounterHiRes() >= *until; }, [] {} });
    }
    // Calls the editor's handler directly, so these steps do not depend on the page's scripts
    // sending anything.
    void page(const char* event, const juce::var& payload) { editor->handlePageEvent(event, payload); }

    // One real dialog: opened by open, seen on the modal manager, cancelled through it; the
    // modal manager delivers the cancel later, so afterCancel waits for settled.
    void dialog(const juce::String& name, std::function<void()> open, std::function<void()> afterCancel,
                std::function<bool()> settled = nullptr)
    {
        steps.push_back({ name, nullptr, std::move(open) });
        steps.push_back({ name, [this] { return modalCount() > 0; },
                          [this, name] {
                              // The name is noted before the cancel, as the component is no longer
                              // on the modal manager afterwards.
                              dialogs.add(name + ": " + modalName());
                              juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
                          } });
        // settled is optional. Where it is given, an empty modal stack alone is not enough,
        // because the answer may arrive after the component has left it.
        steps.push_back({ name, [this, settled] { return modalCount() == 0 && (!settled || settled()); },
                          [this, name, afterCancel] {
                              // The dialogs run one after another and each adds one entry, so the
                              // last entry belongs to this one.
                              check(name + " opens and is cancelled", windowKept(), dialogs[dialogs.size() - 1]);
                              if (afterCancel)
                                  afterCancel();
                          } });
    }

    void addSteps()
    {
        // Waits until the web view has either started or given up, so a failed start shows as a
        // failed check and not as a timeout.
        steps.push_back({ "set-up", [this] { return window->getTitleBarHeight() == 0 && (editor->hasWebView() || editor->viewCouldNotStart()); },
                          [] {} });
        afterMs("the page loading", 3000.0);
        steps.push_back({ "set-up", nullptr, [this] {
                             check("the web view started", editor->hasWebView());
                             check("the set-up keeps the X11 window", windowKept(),
                                   juce::String::toHexString((juce::pointer_sized_int) idAtShow));
                             int visibleButtons = 0;
                             // Each visible button adds 1, since the bool converts to an int;
                             // other children fail the cast and add 0.
                             for (auto* c : window->getChildren())
                                 visibleButtons += dynamic_cast<juce::Button*>(c) != nullptr && c->isVisible();
                             check("no title bar and no buttons", window->getTitleBarHeight() == 0 && visibleButtons == 0,
                                   juce::String(visibleButtons) + " buttons");
                             check("fixed, opaque, borderless, dark", !window->isResizable() && window->isOpaque()
                                       && window->getBorderThickness().getTopAndBottom() == 0
                                       && window->findColour(juce::ResizableWindow::backgroundColourId) == juce::Colour(0xff0f1514));
                             check("the window is the page's size", window->getWidth() == 1120 && window->getHeight() == 700,
                                   text(window->getBounds()));
                             // The reference for both the restore and the drag checks, so it must
                             // be taken before the first maximize.
                             beforeMaximise = window->getBounds();
                         } });
        steps.push_back({ "maximize", nullptr, [this] { page("window", obj({ { "op", "maximize" } })); } });
        afterMs("maximize", 500.0);
        steps.push_back({ "maximize", nullptr, [this] {
                             check("maximize fills the display", editor->isMaximised() && window->getBounds() == displayArea(),
                                   text(window->getBounds()) + " on " + text(displayArea()));
                             check("maximize keeps the X11 window", windowKept());
                             // A travel of 100 by 100 that must have no effect. It has to come
                             // before the second maximize below, which ends the maximised state.
                             page("window", obj({ { "op", "drag-start" }, { "x", 10 }, { "y", 10 } }));
                             page("window", obj({ { "op", "drag" }, { "x", 110 }, { "y", 110 } }));
                             check("no drag while maximised", window->getBounds() == displayArea(), text(window->getBounds()));
                             page("window", obj({ { "op", "maximize" } }));
                         } });
        afterMs("restore", 500.0);
        steps.push_back({ "restore", nullptr, [this] {
                             check("a second maximize restores", !editor->isMaximised() && window->getBounds() == beforeMaximise,
                                   text(window->getBounds()) + ", was " + text(beforeMaximise));
                             // The travel is 430 - 400 = 30 across and 290 - 300 = -10 down. A
                             // window restored to (80, 40) must end at (110, 30).
                             page("window", obj({ { "op", "drag-start" }, { "x", 400 }, { "y", 300 } }));
                             page("window", obj({ { "op", "drag" }, { "x", 430 }, { "y", 290 } }));
                         } });
        afterMs("drag", 300.0);
        steps.push_back({ "drag", nullptr, [this] {
                             check("drag moves by the pointer's travel",
                                   window->getPosition() == beforeMaximise.getPosition() + juce::Point<int>(30, -10),
                                   window->getPosition().toString());
                             // zenity and kdialog run as separate processes, which the dialog
                             // steps below could not cancel through the modal manager.
                             check("the dialogs are JUCE's own", !juce::FileChooser::isPlatformDialogAvailable(),
                                   juce::FileChooser::isPlatformDialogAvailable() ? "zenity or kdialog" : "no zenity, no kdialog");
                         } });
        dialog("the save dialog", [this] { page("project", obj({ { "op", "save" }, { "name", "check" } })); },
               [this] {
                   // The file name comes from the "name" sent with the save, and the folder is
                   // looked for under the fresh home.
                   check("a cancelled save writes nothing",
                         !home.getChildFile("Music/TALVEK/check.talvek").exists(), "");
               });
        dialog("the open dialog", [this] { page("project", obj({ { "op", "open" } })); }, nullptr);
        dialog("the replace question",
               [this] { editor->getDesktop().askReplace("check", [this](bool replace) { replaceAnswer = replace ? 1 : 0; }); },
               [this] { check("a cancelled question answers Cancel", replaceAnswer == 0, juce::String(replaceAnswer)); },
               [this] { return replaceAnswer != -1; });
        dialog("the audio settings", [this] { page("window", obj({ { "op", "audio" } })); }, nullptr);
        // A figure, not a check: whether JUCE's X11 drag takes the pointer here. With no button
        // held and no other client grabbing it, it does; on a desktop the web view's process
        // holds the grab during the page's own drag.
        steps.push_back({ "external drag", nullptr, [this] {
                             const auto file = home.getChildFile("drag me.mid");
                             file.replaceWithText("x");
                             // Goes into the printed line only; neither word changes the exit
                             // code.
                             externalDrag = editor->getDesktop().dragOut(file) ? "started" : "refused";
                         } });
        steps.push_back({ "close", nullptr, [this] { page("window", obj({ { "op", "close" } })); } });
        // The check runs only once the flag is set. A request that never comes ends the run as a
        // timeout, named in problem.
        steps.push_back({ "close", [this] { return quitAsked; }, [this] { check("close asks the app to quit", quitAsked); } });
    }

    void timerCallback() override
    {
        // Steps that are ready run in one go within a tick; the first that is not ready ends the
        // tick and is asked again at the next.
        while (next < steps.size())
        {
            // A reference into the vector, so no step may add further steps while it runs.
            auto& step = steps[next];
            // Zero means this step has not been looked at yet.
            if (stepStartMs == 0.0)
                stepStartMs = juce::Time::getMillisecondCounterHiRes();
            if (step.ready && !step.ready())
            {
                if (juce::Time::getMillisecondCounterHiRes() - stepStartMs > stepTimeoutMs)
                {
                    problem = "timed out at: " + step.name + (modalCount() > 0 ? " (a modal: " + modalName() + ")" : "");
                    finish();
                }
                return;
            }
            // The position moves on before act runs, so a timer callback arriving inside a nested
            // message loop would not start the same step again.
            ++next;
            stepStartMs = 0.0;
            step.act();
        }
        finish();
    }

    void finish()
    {
        stopTimer();
        // A run with no checks at all counts as failed, so an early exit cannot look like success.
        const bool ok = allHold && problem.isEmpty() && checks->getProperties().size() > 0;
        auto line = obj({ { "ok", ok }, { "checks", juce::var(checks.get()) }, { "dialogs", dialogs }, { "externalDrag", externalDrag },
                          { "problem", problem } });
        std::cout << juce::JSON::toString(line, true) << std::endl;
        setApplicationReturnValue(ok ? 0 : 1);
        // The quit is posted as a message, so the initialise or timer call that led here returns
        // first.
        juce::MessageManager::callAsync([] { juce::JUCEApplicationBase::quit(); });
    }

    juce::File home;
    std::unique_ptr<talvek::StandaloneWindow> window;
    TalvekEditor* editor = nullptr;
    juce::ComponentPeer* peerAtShow = nullptr;
    void* idAtShow = nullptr;
    juce::Rectangle<int> beforeMaximise;
    std::vector<Step> steps;
    size_t next = 0;
    double stepStartMs = 0.0;
    juce::DynamicObject::Ptr checks { new juce::DynamicObject() };
    bool allHold = true, quitAsked = false;
    // -1 while the question is open, 0 for Cancel, 1 for replace; the dialog's settled test waits
    // for it to leave -1.
    int replaceAnswer = -1;
    juce::StringArray dialogs;
    juce::String problem, externalDrag;
};

juce::JUCEApplicationBase* createWindowCheckApp()
{
    // JUCE's main takes ownership and deletes the application after shutdown.
    return new WindowCheckApp();
}
} // namespace

// What START_JUCE_APPLICATION expands to; the plug-in library's settings refuse the macro.
int main(int argc, char* argv[])
{
    // Must be set before JUCE's main runs, which calls it to make the application.
    juce::JUCEApplicationBase::createInstance = &createWindowCheckApp;
    return juce::JUCEApplicationBase::main(argc, const_cast<const char**>(argv));
}
