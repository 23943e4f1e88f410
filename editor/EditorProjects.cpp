// Project files through the desktop's dialogs, in every mode: "save" writes the instrument's
// project where the user chooses, "open" loads one from wherever it comes. The library's own
// ops (standalone) are in EditorLibrary.cpp.
#include "editor/TalvekEditor.h"
#include "state/JsonText.h"

#include "editor/ProjectLocation.h"
#include "editor/ProjectNames.h"
#include "processor/TalvekProcessor.h"
#include "state/ProjectFile.h"

juce::File TalvekEditor::projectDir()
{
    return talvek::productFolder();
}

juce::File TalvekEditor::projectFile(const juce::String& name)
{
    return projectDir().getChildFile(name + talvek::projectExtension);
}

void TalvekEditor::projectStatus(const juce::String& text, bool ok)
{
    send("project", talvek::jsonObject({ { "text", text }, { "ok", ok } }));
}

// Asks the processor for the project at the moment of the call, so a caller that needs a fixed
// state has to keep the returned text.
juce::String TalvekEditor::currentProjectText()
{
    return talvek::projectToText(processor.getProject());
}

// Save and open work in either mode. Any other op goes to onLibraryOp in library mode and is
// otherwise dropped without an answer.
void TalvekEditor::onProject(const juce::var& request)
{
    const auto op = request.getProperty("op", {}).toString();
    if (op == "save")
        saveProjectAs(request);
    else if (op == "open")
        openProjectFile();
    else if (libraryMode)
        onLibraryOp(op, request);
}

// The holder owns the chooser and is captured by reference, so it has to live as long as the
// editor. The callback tests the editor first because the holder may be gone with it, then uses
// the raw chooser pointer only to compare identity.
void TalvekEditor::launchDialog(std::unique_ptr<juce::FileChooser>& holder, const talvek::DialogRequest& request,
                                std::function<void(const juce::URL&)> done)
{
    holder = std::make_unique<juce::FileChooser>(request.title, request.start, request.patterns);
    auto* chooser = holder.get();
    desktop->showDialog(*chooser, request,
                        [editor = juce::Component::SafePointer<TalvekEditor>(this), &holder, chooser,
                         done = std::move(done)](const juce::URL& location) {
                            // A dialog replaced by a newer one, or an editor gone, ends quietly.
                            if (editor == nullptr || holder.get() != chooser)
                                return;
                            done(location);
                        });
}

// The text is taken before the dialog opens: what is saved is the project as it was when asked.
void TalvekEditor::saveProjectAs(const juce::var& request)
{
    const auto name = talvek::suggestedProjectFileName(request.getProperty("name", {}).toString());
    const auto text = currentProjectText();
    projectDir().createDirectory();
    // The plain this captured here is enough: launchDialog and writeChosenFile both check that the
    // editor still exists before they run a callback that had to wait for an answer.
    launchDialog(projectChooser,
                 { true, "Save TALVEK project", projectDir().getChildFile(name), "*.talvek", true },
                 [this, text](const juce::URL& location) {
                     writeChosenFile(location, talvek::projectExtension,
                                     [this, text](const juce::File& file) { writeProjectTo(file, text); });
                 });
}

void TalvekEditor::writeChosenFile(const juce::URL& location, const char* extension,
                                   std::function<void(const juce::File&)> write)
{
    // An empty location, or one that is not a local file, ends here with nothing written and no
    // status sent.
    if (location.isEmpty() || !location.isLocalFile())
        return;
    const auto chosen = location.getLocalFile();
    const auto file = talvek::withExtension(chosen, extension);
    // Adding the extension can lead to a file the user did not pick. If that one already exists,
    // it is replaced only after a yes; a no leaves it alone and sends no status.
    if (file != chosen && file.exists())
    {
        desktop->askReplace(talvek::replaceQuestion(file),
                            [editor = juce::Component::SafePointer<TalvekEditor>(this), file,
                             write = std::move(write)](bool replace) {
                                if (editor != nullptr && replace)
                                    write(file);
                            });
        // The write now belongs to the question's callback. Going on would write before the
        // answer, through a function that has been moved from.
        return;
    }
    write(file);
}

void TalvekEditor::writeProjectTo(const juce::File& file, const juce::String& text)
{
    if (talvek::writeProjectText(file, text).wasOk())
        projectStatus("Saved " + file.getFileName() + ".", true);
    else
        projectStatus("Could not save " + file.getFileName() + ".", false);
}

// In the library the opened project keeps the current name, so the next save writes it there.
void TalvekEditor::openProjectFile()
{
    launchDialog(projectChooser, { false, "Open TALVEK project", projectDir(), "*.talvek;*.json", false },
                 [this](const juce::URL& location) {
                     if (location.isEmpty())
                         return;
                     const auto read = talvek::readProjectLocation(location);
                     // What was read is handed over unchecked, so loadProject's result alone
                     // decides between the two messages.
                     if (!processor.loadProject(read.project))
                     {
                         projectStatus("Not a TALVEK project: " + read.displayName, false);
                         return;
                     }
                     // Sent now instead of at the next timer tick. Both pushes remember what they
                     // sent, so the tick does not repeat it.
                     sendEngine();
                     sendMap();
                     projectStatus("Opened " + read.displayName + ".", true);
                 });
}
