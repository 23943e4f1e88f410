#include "editor/TalvekEditor.h"

#include "editor/DesktopLauncher.h"
#include "editor/DesktopSettings.h"
#include "editor/JuceDesktop.h"
#include "editor/PageView.h"
#include "editor/ResourceTable.h"
#include "editor/ViewStart.h"
#include "editor/WindowSize.h"
#include "processor/TalvekProcessor.h"

namespace
{
// The dark theme's background, painted where the page is not (yet) shown.
const juce::Colour background { 0xff0f1514 };
} // namespace

TalvekEditor::TalvekEditor(TalvekProcessor& p) : TalvekEditor(p, nullptr) {}

TalvekEditor::TalvekEditor(TalvekProcessor& p, talvek::PageEmitter& e) : TalvekEditor(p, &e) {}

TalvekEditor::TalvekEditor(TalvekProcessor& p, talvek::PageEmitter* given)
    : juce::AudioProcessorEditor(p),
      processor(p),
      isStandalone(p.wrapperType == juce::AudioProcessor::wrapperType_Standalone),
      feedbackAddress(talvek::feedbackAddress()),
      updateSiteRoot(talvek::updateSiteRoot()),
      launcher(std::make_unique<talvek::DesktopLauncher>()),
      desktop(std::make_unique<talvek::JuceDesktop>(this)),
      clock(std::make_unique<talvek::SystemClock>()),
      gestures(p.hostGestures),
      emitter(given),
      ownView(given == nullptr)
{
    for (auto* param : p.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(param))
            hostParams.push_back(ranged);

    // With an emitter the page stands ready now; a view gets its data when it is made.
    if (emitter != nullptr)
    {
        initData = makeInitData();
        emitter->onLoaded = [this] { rootLoaded(); };
    }

    setResizable(false, false);
    viewMode = processor.getUiStore().getProperty("talv.view", {}).toString();
    setSize(talvek::editorWidth, talvek::editorHeightFor(viewMode));

    if (isStandalone)
    {
        libraryMode = true;
        startLibrary();
        installFileOpenHook();
    }
    processor.addChangeListener(this);
    startTimerHz(30);
}

TalvekEditor::~TalvekEditor()
{
    stopTimer();
    finishRecording(false);
    if (libraryMode)
    {
        stopLibrary();
        releaseFileOpenHook();
    }
    processor.removeChangeListener(this);
    // A learn still armed would bind the next controller to a window that is gone.
    processor.learnEvent("off", {});
    // A drag the page never finished ends here, so the host stops recording touch automation.
    gestures.endAll();
    if (emitter != nullptr)
        emitter->onLoaded = nullptr;
    emitter = nullptr;
    projectChooser.reset();
    slotChooser.reset();
    viewEmitter.reset();
    webView.reset();
}

std::optional<juce::WebBrowserComponent::Resource> TalvekEditor::provideResource(const juce::String& path)
{
    return talvek::findPageResource(path);
}

void TalvekEditor::parentHierarchyChanged()
{
    if (isStandalone && !framelessDone)
        setUpStandaloneWindow();
    startViewWhenShown();
}

void TalvekEditor::visibilityChanged()
{
    startViewWhenShown();
}

void TalvekEditor::resized()
{
    if (webView != nullptr)
        webView->setBounds(getLocalBounds());
}

void TalvekEditor::paint(juce::Graphics& g)
{
    g.fillAll(background);
    if (!viewFailed)
        return;
    g.setColour(juce::Colour(0xffc8d2d0));
    g.setFont(juce::FontOptions(15.0f));
    g.drawFittedText("The interface could not start (WebKitGTK).", getLocalBounds().reduced(24), juce::Justification::centred, 2);
}

// The view is made the first time the window shows on a display: a host that scans plug-ins,
// and JUCE's LV2 build step, construct editors with none, and a view started there would have
// nowhere to go. The page's data is built then, so it is as fresh as the window.
void TalvekEditor::startViewWhenShown()
{
    if (!ownView || viewTried || !isShowing() || getPeer() == nullptr)
        return;
    viewTried = true;
    if (!talvek::webViewCanStart())
    {
        viewFailed = true;
        repaint();
        return;
    }

    initData = makeInitData();
    auto options = juce::WebBrowserComponent::Options {}
                       .withNativeIntegrationEnabled()
                       .withKeepPageLoadedWhenBrowserIsHidden()
                       .withResourceProvider([](const juce::String& path) { return provideResource(path); })
                       .withInitialisationData("talv", initData);
    for (const char* name : pageEventNames())
        options = options.withEventListener(name, [this, event = juce::String(name)](const juce::var& payload) {
            handlePageEvent(event, payload);
        });

    webView = std::make_unique<talvek::PageView>(options);
    // Without WebKitGTK, or when its process did not start, the view holds no window of its own
    // and would paint a white rectangle over the message below.
    if (webView->getNumChildComponents() == 0)
    {
        webView.reset();
        viewFailed = true;
        repaint();
        return;
    }
    viewEmitter = std::make_unique<talvek::PageViewEmitter>(*webView);
    emitter = viewEmitter.get();
    emitter->onLoaded = [this] { rootLoaded(); };
    addAndMakeVisible(*webView);
    webView->setBounds(getLocalBounds());
    webView->goToURL(juce::WebBrowserComponent::getResourceProviderRoot());
}

bool TalvekEditor::pageLoaded() const
{
    return emitter != nullptr && emitter->isLoaded();
}

void TalvekEditor::send(const char* name, const juce::var& payload)
{
    if (pageLoaded() && emitter->isVisible())
        emitter->emit(name, payload);
}

// What fell due while the page was loading goes now, once.
void TalvekEditor::rootLoaded()
{
    if (!stateDue)
        return;
    stateDue = false;
    send("state", makeInitData());
}

void TalvekEditor::changeListenerCallback(juce::ChangeBroadcaster*)
{
    if (!pageLoaded())
    {
        stateDue = true;
        return;
    }
    send("state", makeInitData());
}

void TalvekEditor::setLauncher(std::unique_ptr<talvek::Launcher> l)
{
    if (l != nullptr)
        launcher = std::move(l);
}

void TalvekEditor::setDesktop(std::unique_ptr<talvek::Desktop> d)
{
    if (d != nullptr)
        desktop = std::move(d);
}

void TalvekEditor::setClock(std::unique_ptr<talvek::Clock> c)
{
    if (c != nullptr)
        clock = std::move(c);
}

void TalvekEditor::applyViewHeight()
{
    const int height = talvek::editorHeightFor(viewMode);
    if (height != getHeight())
        setSize(talvek::editorWidth, height);
}

void TalvekEditor::setMaximised(bool on)
{
    if (maximized == on)
        return;
    maximized = on;
    if (!maximized)
        applyViewHeight();
}
