#pragma once
// The plug-in window: the page in a web view, the page's nine events and the pushes back at
// 30 Hz. It holds a reference to the processor and owns nothing of it.
//
// The jobs live in files of their own: construction, the view and the window here
// (TalvekEditor.cpp), the initialisation data (InitData.cpp), the pushes (EditorPushes.cpp), the
// page's events (EditorHandlers.cpp), the standalone window (EditorWindow.cpp) and the files
// (EditorProjects.cpp, EditorLibrary.cpp, EditorMidi.cpp, EditorFiles.cpp).

#include "editor/Clock.h"
#include "editor/Desktop.h"
#include "editor/GestureGuard.h"
#include "editor/Launcher.h"
#include "editor/PageEmitter.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TalvekProcessor;

namespace talvek
{
class PageView;
}

class TalvekEditor : public juce::AudioProcessorEditor, public juce::Timer, public juce::ChangeListener
{
public:
    // The window a host shows. The web view is made when the window first shows on a display
    // (hosts and build steps make editors with none), in a process that can start one.
    explicit TalvekEditor(TalvekProcessor& processor);
    // The same editor talking to emitter, which stands for a loaded page; it never makes a view.
    TalvekEditor(TalvekProcessor& processor, talvek::PageEmitter& emitter);
    ~TalvekEditor() override;

    void parentHierarchyChanged() override;
    void visibilityChanged() override;
    void resized() override;
    void paint(juce::Graphics& g) override;
    // The 30 Hz push: engine view, map, levels, recording time, library check, parameters.
    void timerCallback() override;
    // After a state or project load: the whole picture again, as "state".
    void changeListenerCallback(juce::ChangeBroadcaster*) override;

    // The page's initialisation data ("params", "store", "standalone", "library", "build",
    // "engine", "midimap"); it also records what the page now holds, so the next tick sends only
    // what changes after it.
    juce::var makeInitData();
    // The data handed to the page when it was made (for an editor with an emitter, at
    // construction); void before that.
    const juce::var& initialisationData() const noexcept { return initData; }

    // The embedded file a request path names (the view's resource provider).
    static std::optional<juce::WebBrowserComponent::Resource> provideResource(const juce::String& path);

    // The page's events, as the view's listeners deliver them (message thread).
    void onParamEvent(juce::var payload);
    void onGestureEvent(juce::var payload);
    void onStoreEvent(juce::var payload);
    void onWindowEvent(juce::var payload);
    void onActionEvent(juce::var payload);
    void onLearnEvent(juce::var payload);
    void onMidiEvent(juce::var payload);
    void onProjectEvent(juce::var payload);
    void onRecordEvent(juce::var payload);

    // The nine event names in the order the view registers them.
    static const std::array<const char*, 9>& pageEventNames();
    // Runs the handler of name after pageEventHook; false, doing nothing, for a name that is
    // none of the nine.
    bool handlePageEvent(const juce::String& name, const juce::var& payload);
    // Sees every page event before its handler (tests and tools watch the bridge with it).
    std::function<void(const juce::String& name, const juce::var& payload)> pageEventHook;

    // A project file the desktop asks the standalone app to open. The hook that calls it holds
    // the editor weakly and does nothing once the editor is gone.
    void onOpenFile(const juce::File& file);

    // Pushes: each sends only what changed since the page last saw it.
    void sendEngine();
    void sendMap();
    void sendRecord();

    // Where addresses go (the desktop's xdg-open unless replaced); never null.
    void setLauncher(std::unique_ptr<talvek::Launcher> launcher);
    talvek::Launcher& getLauncher() noexcept { return *launcher; }
    // The desktop's dialogs, trash and reveal (JUCE's unless replaced); never null.
    void setDesktop(std::unique_ptr<talvek::Desktop> desktop);
    talvek::Desktop& getDesktop() noexcept { return *desktop; }
    // The time the autosave waits by and file names are stamped with (the system's unless
    // replaced); never null.
    void setClock(std::unique_ptr<talvek::Clock> clock);
    // The feedback mail's address and the update's site root; the build's settings unless set.
    void setFeedbackAddress(const juce::String& address) { feedbackAddress = address; }
    void setUpdateSiteRoot(const juce::String& root) { updateSiteRoot = root; }

    // The window's state as the window ops change it. While maximised the view mode's height
    // waits; leaving it applies the height of the current view mode.
    bool isMaximised() const noexcept { return maximized; }
    void setMaximised(bool on);
    const juce::String& getViewMode() const noexcept { return viewMode; }

    // Project files and the standalone library. The folder is the user's music folder's
    // "TALVEK"; a project's file is its name + ".talvek" there.
    static juce::File projectDir();
    static juce::File projectFile(const juce::String& name);
    // Where recordings go: the product folder's "Recordings".
    static juce::File recordingsFolder();
    // The cleaned name, "Untitled" when empty, with " 2", " 3" ... until no file has its name.
    juce::String uniqueProjectName(const juce::String& name);
    // The open library project's name; empty outside the library.
    const juce::String& getCurrentProject() const noexcept { return currentProject; }
    // The one-line outcome of a project operation, as the page's "project" event.
    void projectStatus(const juce::String& text, bool ok);
    void sendProjects();

    // Whether a web view was made, and whether one was tried and could not start (the window
    // then says so).
    bool hasWebView() const noexcept { return webView != nullptr; }
    bool viewCouldNotStart() const noexcept { return viewFailed; }

private:
    TalvekEditor(TalvekProcessor& processor, talvek::PageEmitter* emitter);

    // Sends through the emitter while the page is loaded and shown; otherwise drops it.
    void send(const char* name, const juce::var& payload);
    bool pageLoaded() const;
    void rootLoaded();
    void startViewWhenShown();
    void applyViewHeight();
    void sendLevels();
    void sendParamChanges();

    // What the project files, the library and the standalone window fill in later.
    void startLibrary();
    void stopLibrary();
    void installFileOpenHook();
    void releaseFileOpenHook();
    void setUpStandaloneWindow();
    void finishRecording(bool report);
    void checkAutosave();
    void refreshShadowSoon();
    void onWindowOp(const juce::String& op, const juce::var& payload);
    void toggleMaximised();
    void onSlotFile(const juce::String& op, const juce::var& payload);
    void exportSlot(const juce::var& payload);
    void importSlot(const juce::var& payload);
    void writeSlotTo(const juce::File& file, const juce::String& text);
    void slotStatus(const juce::String& text, bool ok);
    void startRecording();
    void onProject(const juce::var& payload);
    void saveProjectAs(const juce::var& request);
    void openProjectFile();
    void writeProjectTo(const juce::File& file, const juce::String& text);
    void onLibraryOp(const juce::String& op, const juce::var& request);
    bool saveCurrentProject();
    bool saveBeforeLeaving(const juce::String& failure);
    bool loadLibraryProject(const juce::String& name, bool saveFirst);
    void newProject();
    bool loadFirstProject();
    void importProjectText(const juce::String& text, const juce::String& fileName);
    void duplicateProject();
    void renameProject(const juce::String& to);
    void deleteProject();
    void importProject();
    juce::String currentProjectText();
    void openFromDesktop(const juce::File& file);
    std::optional<juce::File> storeMidiFile(const juce::var& payload);
    // Opens a file dialog held in holder (replacing, and so dropping, the one it held); done
    // runs only while this editor and that dialog are both still there.
    void launchDialog(std::unique_ptr<juce::FileChooser>& holder, const talvek::DialogRequest& request,
                      std::function<void(const juce::URL&)> done);
    // A save dialog's answer: the chosen local file with its extension fixed, handed to write.
    // The dialog asked about the name it was given; a fixed name that exists is asked about here,
    // and Cancel writes nothing.
    void writeChosenFile(const juce::URL& location, const char* extension,
                         std::function<void(const juce::File&)> write);

    juce::int32 lastRecordSecond = -2;
    TalvekProcessor& processor;
    std::vector<juce::RangedAudioParameter*> hostParams;
    std::vector<float> lastPlainValues;
    bool isStandalone = false;
    bool framelessDone = false;
    juce::Point<int> dragStartPos, dragStartMouse;
    bool maximized = false;
    juce::Rectangle<int> restoreBounds;
    juce::String viewMode { "full" };
    float lastLevelLo = -1.0f, lastLevelHi = -1.0f;
    juce::String lastEngineText;
    bool libraryMode = false;
    juce::String currentProject, lastSavedText, observedText;
    juce::int64 lastChangeMs = 0, dirtySinceMs = 0;
    juce::int32 autosaveTicks = 0;
    bool autosaveFailing = false; // the last autosave failed and was reported
    juce::int32 lastMapRevision = -1, lastLearnCounter = 0;

    juce::var initData;
    bool stateDue = false; // a change message came before the page had loaded
    juce::String feedbackAddress, updateSiteRoot;
    std::unique_ptr<talvek::Launcher> launcher;
    std::unique_ptr<talvek::Desktop> desktop;
    std::unique_ptr<talvek::Clock> clock;
    talvek::GestureGuard gestures;

    talvek::PageEmitter* emitter = nullptr; // the view's, or the one given
    const bool ownView;                     // false: an emitter was given, no view is made
    bool viewTried = false, viewFailed = false;
    std::unique_ptr<juce::FileChooser> projectChooser, slotChooser;
    std::unique_ptr<talvek::PageView> webView;
    std::unique_ptr<talvek::PageEmitter> viewEmitter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TalvekEditor)
};
