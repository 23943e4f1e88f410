#pragma once
// Everything the editor asks of the desktop rather than of files: the file dialogs, the replace
// question, showing a file in the file manager, the trash, dragging a file out of the window,
// quitting and the audio settings. The editor talks to this interface only, so tests and
// talvek-host put a recorder where the app shows real dialogs.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace talvek
{
// What a file dialog shows; the editor builds the JUCE chooser from it.
struct DialogRequest
{
    bool save = false;         // a save dialog (else an open dialog)
    juce::String title;
    juce::File start;          // the proposed file (save) or the folder shown first (open)
    juce::String patterns;     // "*.talvek;*.json"
    bool warnOverwrite = false;

    int flags() const
    {
        return (save ? juce::FileBrowserComponent::saveMode : juce::FileBrowserComponent::openMode)
             | juce::FileBrowserComponent::canSelectFiles
             | (warnOverwrite ? juce::FileBrowserComponent::warnAboutOverwriting : 0);
    }
};

class Desktop
{
public:
    virtual ~Desktop() = default;

    // Shows chooser, built from request, and hands done the chosen location later on the message
    // thread (an empty URL when cancelled). The caller owns chooser and keeps it alive; done
    // must not run once the chooser is gone.
    virtual void showDialog(juce::FileChooser& chooser, const DialogRequest& request,
                            std::function<void(const juce::URL&)> done) = 0;
    // Asks whether to replace an existing file; done(true) for "Replace", later.
    virtual void askReplace(const juce::String& question, std::function<void(bool)> done) = 0;
    // Opens the folder holding file in the file manager. A failure reports nothing.
    virtual void reveal(const juce::File& file) = 0;
    // Moves file to the user's trash, never deleting it for good; false when it did not go.
    virtual bool trash(const juce::File& file) = 0;
    // Starts a drag of file out of the window (copied, not moved); false when it did not start.
    virtual bool dragOut(const juce::File& file) = 0;
    // The app's quit, as the window's close button asks it.
    virtual void quit() = 0;
    virtual void showAudioSettings() = 0;

    // Collects what has finished; the editor's timer calls it on the message thread.
    virtual void reap() {}
};
} // namespace talvek
