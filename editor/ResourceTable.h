#pragma once
// The page's files as the web view asks for them. The files are compiled into the program; the
// lookup lives apart from the editor so that a program that never shows the page (the build's
// default-project writer) links without the page's bytes.

#include <juce_gui_extra/juce_gui_extra.h>

#include <optional>

namespace talvek
{
// The embedded file a request path names (the path as the web view hands it, with its leading
// "/" and any query), with its MIME type; nothing when no embedded file has that name.
std::optional<juce::WebBrowserComponent::Resource> findPageResource(const juce::String& path);

// The MIME type a file is served with, chosen by the ending of its name in any case.
juce::String pageMimeType(const juce::String& fileName);
} // namespace talvek
