#pragma once
// The files a launch of the standalone app names on its command line.

#include <juce_core/juce_core.h>

#include <vector>

namespace talvek
{
// Each argument that is not an option ("-x", "--x"; after "--" every argument is a file), in
// order: a path relative to launchFolder, or an absolute one, or a "file://" URI read as the
// path it names. Empty arguments and other URIs name no file.
std::vector<juce::File> launchFiles(const juce::StringArray& arguments, const juce::File& launchFolder);
} // namespace talvek
