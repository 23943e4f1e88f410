#pragma once
// Where the standalone app keeps its files and how a page's name becomes a file name.

#include <juce_core/juce_core.h>

namespace talvek
{
inline constexpr const char* projectExtension = ".talvek";

// The user's music folder (XDG_MUSIC_DIR, else ~/Music), child "TALVEK": the project library,
// the dialogs' start and the home of exported files.
juce::File productFolder();

// A library name from the page's text: trimmed, made a legal file name, without a final
// ".talvek" in any letter case, at most 60 characters (not bytes). May be empty.
juce::String cleanProjectName(const juce::String& name);

// The name a save dialog proposes: the legal form of name, "TALVEK project" when that is empty,
// with ".talvek" unless it already ends so in any letter case.
juce::String suggestedProjectFileName(const juce::String& name);

// file with extension (".talvek", ".talvekslot") in place of its own unless it has it in any
// letter case.
juce::File withExtension(const juce::File& file, const char* extension);

// The question asked before a file the dialog did not warn about is replaced:
// "“song.talvek” already exists. Replace it?"
juce::String replaceQuestion(const juce::File& file);

// Whether a and b are the same file on disk (one inode), as two names can be on a folder that
// ignores letter case.
bool sameFileOnDisk(const juce::File& a, const juce::File& b);

// The folder's real path (links resolved); the path as given when it cannot be resolved.
juce::String realPath(const juce::File& file);
} // namespace talvek
