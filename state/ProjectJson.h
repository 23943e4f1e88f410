#pragma once
// The project object: the musical state without the settings of the user's machine or taste.
// Keys in order: "format" ("talvek", the only key a reader checks), "version", "app",
// "params", "engine", "midimap", "lfodraw", "rootseq", "beat", "ui".

#include <juce_core/juce_core.h>

#include <vector>

namespace talvek
{
// Entries of "params" beyond this many are not read.
constexpr int maxProjectParams = 4096;

// "launchpad", "midiPlay", "clockMode", "clockOffset" and "sound": the machine's setup, never
// written into projects nor taken from them.
bool isSetupParam(const juce::String& id);

// A parameter's plain (denormalised) value as a project carries it.
struct ProjectParam
{
    juce::String id;
    float plain = 0.0f;

    bool operator==(const ProjectParam&) const = default;
};
using ProjectParams = std::vector<ProjectParam>;

// id -> plain value, in the given order, setup parameters left out.
juce::var projectParamsToVar(const ProjectParams& params);
// The entries of a "params" object in order, without the setup parameters and without values
// that are no finite number; a finite value beyond the float range is limited to it. Nothing
// for a value that is no object. Whether an id names a parameter is the caller's to check.
ProjectParams projectParamsFromVar(const juce::var& params);

// The parts of a project, each already in its JSON form.
struct ProjectForms
{
    juce::var params, engine, midimap, lfodraw, rootseq, beat, ui;
};
juce::var projectToVar(const ProjectForms& forms);

// True when "format" reads "talvek".
bool isProject(const juce::var& project);
} // namespace talvek
