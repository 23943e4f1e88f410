#pragma once
// The web view that shows the page, and the emitter that sends the editor's events through it.
// It loads nothing but the page: a link or a file dropped on the view would otherwise replace the
// page with one that keeps the bridge to the processor.

#include "editor/PageEmitter.h"

#include <juce_gui_extra/juce_gui_extra.h>

namespace talvek
{
// What the view may navigate to: the page's root and the blank page the view starts on.
bool pageMayLoad(const juce::String& url, const juce::String& root);

class PageView final : public juce::WebBrowserComponent
{
public:
    explicit PageView(const Options& options) : juce::WebBrowserComponent(options) {}

    bool pageAboutToLoad(const juce::String& url) override;
    // The view reports the blank page first; only the root counts as the page being loaded.
    void pageFinishedLoading(const juce::String& url) override;
    // Links that ask for a new window open nothing either.
    void newWindowAttemptingToLoad(const juce::String&) override {}

    bool rootLoaded() const noexcept { return loaded; }
    std::function<void()> onRootLoaded;

private:
    bool loaded = false;
};

class PageViewEmitter final : public PageEmitter
{
public:
    explicit PageViewEmitter(PageView& v) : view(v)
    {
        view.onRootLoaded = [this] {
            if (onLoaded)
                onLoaded();
        };
    }
    ~PageViewEmitter() override { view.onRootLoaded = nullptr; }

    void emit(const juce::Identifier& name, const juce::var& payload) override
    {
        view.emitEventIfBrowserIsVisible(name, payload);
    }
    bool isVisible() const override { return view.isVisible(); }
    bool isLoaded() const override { return view.rootLoaded(); }

private:
    PageView& view;
};
} // namespace talvek
