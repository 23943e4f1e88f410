#pragma once
// The default project, the one a new project starts from: a fresh instance with a factory
// preset loaded as the page loads it, on the tempo, MIDI map, root sequence and UI store a new
// project starts with, written by the processor's own project writer, so that it holds every
// parameter a project holds. Made at build time; message thread.

#include "tools/firstproject/PresetForm.h"

namespace talvek
{
constexpr float defaultProjectTempo = 124.0f;

// The project object of a fresh processor with the preset applied, or why the preset could not
// be applied.
juce::Result makeDefaultProject(const PresetForm& preset, juce::var& project);
} // namespace talvek
