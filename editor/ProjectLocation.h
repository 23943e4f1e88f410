#pragma once
// What a file dialog hands back, read as a project: a file's bytes, or another location's
// stream, at most as much as a project may hold. A FIFO or a device is never opened and reads as
// nothing, as an unreadable file does.

#include <juce_core/juce_core.h>

namespace talvek
{
struct ProjectLocation
{
    juce::String text;        // the content as UTF-8 text; empty when unreadable
    juce::var project;        // the parsed text; void when it is no JSON
    juce::String displayName; // the file name, or the location's last part, unescaped
};

ProjectLocation readProjectLocation(const juce::URL& location);
} // namespace talvek
