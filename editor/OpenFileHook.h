#pragma once
// Where files the desktop asks the standalone app to open go: a launch's arguments and a second
// launch's paths reach the one handler the editor installs, on the message thread. Without an
// editor (none yet, or its window closed) a file is taken and ignored.

#include <juce_core/juce_core.h>

#include <functional>

namespace talvek
{
// Stores handler (empty: files are ignored from now on).
void setOpenFileHandler(std::function<void(const juce::File&)> handler);
// Hands file to the stored handler, if any. Message thread.
void openFileFromDesktop(const juce::File& file);
} // namespace talvek
