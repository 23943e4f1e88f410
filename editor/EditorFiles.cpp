// The editor's parts that belong to the files: slot files and recording. Each is a named place
// the page's events and the editor's life already reach; until those parts arrive they do
// nothing. The project files are in EditorProjects.cpp, the library in EditorLibrary.cpp, MIDI
// files in EditorMidi.cpp, the standalone window in EditorWindow.cpp.
#include "editor/TalvekEditor.h"

void TalvekEditor::onProjectEvent(juce::var payload)
{
    onProject(payload);
}

void TalvekEditor::onRecordEvent(juce::var) {}

// The recording time for the page.
void TalvekEditor::sendRecord() {}

void TalvekEditor::finishRecording(bool) {}

// "slotExport" and "slotImport": the slot-file dialogs.
void TalvekEditor::onSlotFile(const juce::String&, const juce::var&) {}
