#pragma once
// Project files: the project object as multi-line JSON (CR LF line ends, UTF-8 without a
// byte-order mark), written through a temporary file that then replaces the target.

#include <juce_core/juce_core.h>

namespace talvek
{
juce::String projectToText(const juce::var& project);
// Written with writeFileSafely (state/FileWrite.h).
juce::Result writeProjectFile(const juce::File& file, const juce::var& project);
// A project text from elsewhere (an imported file) as it is, but with every line ending CR LF.
juce::Result writeProjectText(const juce::File& file, const juce::String& text);

// The parsed text of a file or block: void when it is too large, not UTF-8, nests too deeply
// or is no JSON. A leading byte-order mark is skipped.
juce::var parseProjectText(const void* data, size_t size);
juce::var readProjectFile(const juce::File& file);
} // namespace talvek
