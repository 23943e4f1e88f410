// The "project" event's entry. The project files are in EditorProjects.cpp, the library in
// EditorLibrary.cpp, MIDI files in EditorMidi.cpp, slot files in EditorSlots.cpp, recording in
// EditorRecording.cpp, the standalone window in EditorWindow.cpp.
#include "editor/TalvekEditor.h"

void TalvekEditor::onProjectEvent(juce::var payload)
{
    onProject(payload);
}
