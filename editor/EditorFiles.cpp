// The editor's parts that belong to the files and the standalone window: slot files,
// recording, and the standalone window's ops. Each is a named place the page's events
// and the editor's life already reach; until those parts arrive they do nothing. The project
// files are in EditorProjects.cpp, the library in EditorLibrary.cpp, MIDI files in
// EditorMidi.cpp.
#include "editor/TalvekEditor.h"

void TalvekEditor::onProjectEvent(juce::var payload)
{
    onProject(payload);
}

void TalvekEditor::onRecordEvent(juce::var) {}

// The recording time for the page.
void TalvekEditor::sendRecord() {}

void TalvekEditor::finishRecording(bool) {}

// Standalone window: "maximize", "drag-start" and "drag", and the shadow after a resize. The
// page's "audio" and "close" have no receiver.
void TalvekEditor::onWindowOp(const juce::String&, const juce::var&) {}
// The frameless window, once the editor sits in the app's window.
void TalvekEditor::setUpStandaloneWindow() {}
void TalvekEditor::refreshShadowSoon() {}

// "slotExport" and "slotImport": the slot-file dialogs.
void TalvekEditor::onSlotFile(const juce::String&, const juce::var&) {}
