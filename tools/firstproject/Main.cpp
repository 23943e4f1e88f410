// The build's default-project writer:
//     talvek-firstproject PRESET.json OUT.talvek
// reads a factory preset in page form (tools/firstproject/PresetForm.h), applies it to a fresh
// processor as the page loads a preset, and writes that instance's project file as the program
// itself saves projects. The same input gives the same bytes on every run.
// Exit codes: 0 written, 1 the output could not be written, 2 bad arguments or a bad preset file.

#include "state/JsonText.h"
#include "state/ProjectFile.h"
#include "tools/firstproject/DefaultProject.h"

#include <juce_events/juce_events.h>

#include <iostream>

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: talvek-firstproject PRESET.json OUT.talvek\n";
        return 2;
    }
    // Run from the build folder or anywhere: relative paths are the caller's.
    const auto here = juce::File::getCurrentWorkingDirectory();
    const juce::File in = here.getChildFile(juce::String::fromUTF8(argv[1]));
    const juce::File out = here.getChildFile(juce::String::fromUTF8(argv[2]));

    // The processor's timers and parameter tree need a message manager; no display is opened.
    const juce::ScopedJuceInitialiser_GUI juce;

    if (!in.existsAsFile())
    {
        std::cerr << "talvek-firstproject: cannot read " << in.getFullPathName() << "\n";
        return 2;
    }
    talvek::PresetForm preset;
    if (const auto r = talvek::presetFormFromVar(talvek::parseJson(in.loadFileAsString()), preset); r.failed())
    {
        std::cerr << "talvek-firstproject: " << in.getFullPathName() << ": " << r.getErrorMessage() << "\n";
        return 2;
    }
    juce::var project;
    if (const auto r = talvek::makeDefaultProject(preset, project); r.failed())
    {
        std::cerr << "talvek-firstproject: " << in.getFullPathName() << ": " << r.getErrorMessage() << "\n";
        return 2;
    }
    if (const auto r = talvek::writeProjectFile(out, project); r.failed())
    {
        std::cerr << "talvek-firstproject: cannot write " << out.getFullPathName() << ": " << r.getErrorMessage() << "\n";
        return 1;
    }
    return 0;
}
