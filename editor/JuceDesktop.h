#pragma once
// The desktop as the app really reaches it: JUCE's file dialogs (zenity or kdialog when one is
// installed, JUCE's own otherwise), JUCE's alert window for the replace question, xdg-open on
// the folder for a reveal, GLib's trash and JUCE's external drag.

#include "editor/Desktop.h"

#include <memory>
#include <vector>

namespace talvek
{
class JuceDesktop final : public Desktop
{
public:
    // dragSource is the component a drag starts from (the editor).
    explicit JuceDesktop(juce::Component* dragSource = nullptr) : source(dragSource) {}
    ~JuceDesktop() override;

    void showDialog(juce::FileChooser& chooser, const DialogRequest& request,
                    std::function<void(const juce::URL&)> done) override;
    void askReplace(const juce::String& question, std::function<void(bool)> done) override;
    void reveal(const juce::File& file) override;
    bool trash(const juce::File& file) override;
    bool dragOut(const juce::File& file) override;
    void quit() override;
    void showAudioSettings() override;
    void reap() override;

    // What "audio" opens: the standalone app's device settings, which only the app's own code
    // can reach; nothing until the app sets it.
    static std::function<void()>& audioSettingsHandler();

private:
    juce::Component* source;
    std::vector<std::unique_ptr<juce::ChildProcess>> children;

    JUCE_DECLARE_NON_COPYABLE(JuceDesktop)
};
} // namespace talvek
