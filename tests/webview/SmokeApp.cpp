// The plug-in window in a real web view: an application made the way the standalone app is (its
// web view's child is this program rerun, and JUCE's X error handlers are in place, which a bare
// X server without a window manager needs), showing the editor of a processor made as the
// standalone in a desktop window, with HOME in a fresh folder so nothing of the user's is read
// or written. The editor's hook records each event the page sends, as it arrives. Prints one
// JSON line of checks and the load time, and leaves a screenshot of the window with the page
// tests' stills; exit code 0 only when all hold.
#include "editor/TalvekEditor.h"
#include "processor/TalvekProcessor.h"
#include "webview/PageProbe.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <cstdlib>
#include <iostream>

namespace
{
constexpr double loadTimeoutSeconds = 60.0;

class SmokeWindow : public juce::DocumentWindow
{
public:
    explicit SmokeWindow(juce::AudioProcessorEditor* editor)
        : juce::DocumentWindow("TALVEK", juce::Colours::black, juce::DocumentWindow::closeButton)
    {
        setUsingNativeTitleBar(true);
        setContentOwned(editor, true);
        centreWithSize(getWidth(), getHeight());
        setVisible(true);
    }

    void closeButtonPressed() override { juce::JUCEApplicationBase::quit(); }
};

class SmokeApp : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "TALVEK web view smoke"; }
    const juce::String getApplicationVersion() override { return TALVEK_VERSION; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise(const juce::String&) override
    {
        // Before anything reads HOME: the web view's caches and the standalone's own folders
        // go here, and so does everything the child process writes (it inherits the variable).
        home = juce::File::getSpecialLocation(juce::File::tempDirectory).getNonexistentChildFile("talvek-smoke-home", "");
        home.createDirectory();
        setenv("HOME", home.getFullPathName().toRawUTF8(), 1);

        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        {
            report({ false, -1.0, -1.0, {}, "no display (run it under xvfb-run -a)" });
            return;
        }
        juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Standalone);
        processor = std::make_unique<TalvekProcessor>();
        juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);

        auto* editor = processor->createEditorAndMakeActive();
        if (editor == nullptr)
        {
            report({ false, -1.0, -1.0, {}, "the processor made no editor" });
            return;
        }
        auto* pageEditor = dynamic_cast<TalvekEditor*>(editor);
        if (pageEditor == nullptr)
        {
            delete editor;
            report({ false, -1.0, -1.0, {}, "the processor's editor is not the page's" });
            return;
        }
        // Before the window shows, which starts the web view: the page's first event is seen.
        auto events = std::make_shared<talvek::smoke::PageEventLog>();
        pageEditor->pageEventHook = [events](const juce::String& name, const juce::var& payload) {
            events->push_back({ name, payload, juce::Time::getMillisecondCounterHiRes() });
        };
        window = std::make_unique<SmokeWindow>(editor);
        probe = std::make_unique<talvek::smoke::PageProbe>(
            *editor, events, juce::File(TALVEK_STUDIO_LAYOUT), juce::File(TALVEK_SHOTS_DIR).getChildFile("webview-smoke.png"),
            loadTimeoutSeconds, [this](const talvek::smoke::Verdict& v) { report(v); });
    }

    void shutdown() override
    {
        probe.reset();
        window.reset(); // the editor goes with its window, before the processor
        processor.reset();
        home.deleteRecursively();
    }

    void systemRequestedQuit() override { quit(); }
    void anotherInstanceStarted(const juce::String&) override {}

private:
    void report(const talvek::smoke::Verdict& v)
    {
        std::cout << v.toJsonLine() << std::endl;
        setApplicationReturnValue(v.allHold() ? 0 : 1);
        // Quit from a fresh call: the probe that reported is still on the stack.
        juce::MessageManager::callAsync([] { juce::JUCEApplicationBase::quit(); });
    }

    juce::File home;
    std::unique_ptr<TalvekProcessor> processor;
    std::unique_ptr<SmokeWindow> window;
    std::unique_ptr<talvek::smoke::PageProbe> probe;
};

juce::JUCEApplicationBase* createSmokeApp()
{
    return new SmokeApp();
}
} // namespace

// What START_JUCE_APPLICATION expands to. The macro itself refuses to be used where the plug-in
// library's settings are in force (they build a standalone of their own); this program is one.
int main(int argc, char* argv[])
{
    juce::JUCEApplicationBase::createInstance = &createSmokeApp;
    return juce::JUCEApplicationBase::main(argc, const_cast<const char**>(argv));
}
